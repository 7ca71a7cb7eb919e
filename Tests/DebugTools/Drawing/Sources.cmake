list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DebugDrawerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DebugTextInWorldTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintAidTests.cpp
)
