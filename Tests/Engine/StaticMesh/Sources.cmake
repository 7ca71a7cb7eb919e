list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StaticMeshComponentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstancedStaticMeshComponentTest.cpp
)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/StaticMeshAssetTest.cpp)
