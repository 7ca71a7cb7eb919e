list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestruneNavigationFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_NavigationFunctionLibrary.cpp)
