list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DrawDebugHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawDebugTraceHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnScreenDebugMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VisualLogger.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DebugDrawSnapshot.cpp)
