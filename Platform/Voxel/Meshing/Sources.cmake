list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VoxelChunkMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelChunkRegion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelMesher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelMeshingJob.cpp)
