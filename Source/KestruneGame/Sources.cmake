list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneGameModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneGameTypes.cpp)
