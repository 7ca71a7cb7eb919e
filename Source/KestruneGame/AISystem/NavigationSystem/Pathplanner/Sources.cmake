list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_PathPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FKestruneMoveRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridPathPlannerTiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGridPathPlannerGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneServerPathPlanning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAITask_MoveTo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_RequestPathTask.cpp)
