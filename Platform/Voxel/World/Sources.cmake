list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VoxelCharacter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelCollisionInvokerComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelCollisionMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoxelWorld.cpp)
