list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GX_NavigationFunctionLibraryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavigationFunctionLibraryTest.cpp)
