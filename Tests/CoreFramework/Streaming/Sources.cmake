list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PlayerClientCallsTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelStreamingStatusTests.cpp
)
