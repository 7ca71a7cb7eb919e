list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Interface_AssetUserData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StaticMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StaticMeshComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstancedStaticMeshComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HierarchicalInstancedStaticMeshComponent.cpp
)
