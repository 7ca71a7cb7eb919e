list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneConsoleVariables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneLogChannels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePrimaryDataAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneSharedConstants.cpp
)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestruneAssetManager.cpp)
