list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PlanningTestGraphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MapTileSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TilePathSearchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TileSearchEquivalenceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridPlannerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathRequestSceneTest.cpp)
