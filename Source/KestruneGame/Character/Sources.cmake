list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterActorComponentInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterActorComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_AIMovementTracer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePawns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterPrimaryDataAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterComponentDataAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterDataAssets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_DronePawn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_BaseCharacterMovementComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_VezavGnomeCharacterMovementComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneWalkComponent.cpp
)
