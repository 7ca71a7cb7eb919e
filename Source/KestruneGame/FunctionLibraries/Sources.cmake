list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePrimaryAssetFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneFrameworkLibraryTypes.cpp
)
