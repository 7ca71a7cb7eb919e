list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceAnalysisTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceAnalysisSceneTest.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SurfaceAnalysisDeterminismTest.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SurfaceAnalysisRulesTest.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/WalkabilityTest.cpp)
