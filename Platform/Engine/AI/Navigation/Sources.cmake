list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NavigationTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationQueryFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecastNavMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecastNavMeshGeneration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavAreaBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationInvokerComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationSystem.cpp
)
