list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_BaseCustomizationAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SkeletalMeshCustomizationAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterCustomizationCollection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterCustomizationPreset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_PostProcessAnimInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CustomizationSlotEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterCustomizationComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterCustomizationDummy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneCustomizationTypes.cpp)
