list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridTiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridCosts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugWorld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugDraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugAirViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugOctreeViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugConnectionViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugPassViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugStandingViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridDebugClimbWalkViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnTrace.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridWalkability.cpp)
  list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkarnNavGridGround.cpp)
