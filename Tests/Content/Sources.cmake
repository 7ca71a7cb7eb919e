list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ContentLibraryTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefaultContentTests.cpp)
