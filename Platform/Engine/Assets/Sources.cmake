list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PrimaryAssetId.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrimaryDataAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentValidation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamableManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetRegistry.cpp
)
