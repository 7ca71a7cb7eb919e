list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkeletalMesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkeletalMeshComponent.cpp
)
