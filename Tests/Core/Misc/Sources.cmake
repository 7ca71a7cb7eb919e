list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AssertionMacrosTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathsAndFilesTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuidTests.cpp)
