list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceAnalysisTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceAnalysisSceneTest.cpp)
