list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterActorComponentInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterPrimaryDataAsset.cpp
)
