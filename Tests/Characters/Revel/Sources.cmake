list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RevelTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RevelReplicationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RevelTestSupport.cpp)
