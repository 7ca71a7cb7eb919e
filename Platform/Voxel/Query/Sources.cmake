list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VoxelQueryBlueprintLibrary.cpp
)
