list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PrimaryAssetIdTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentClassesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentLoaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentValidationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetRegistryTest.cpp
)
