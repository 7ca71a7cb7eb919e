list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugDrawTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugAirViewsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugOctreeViewsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugConnectionViewsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugViewsSceneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordedViewsTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugPassViewsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugReplayViewsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugDrawingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationRuntimeOverlayTest.cpp)
