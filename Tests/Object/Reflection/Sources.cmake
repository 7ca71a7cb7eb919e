list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PropertyTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyJsonTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyTextTests.cpp)
