list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterSpawnConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterPopulationSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterPopulationManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterPopulationSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterPopulationSaveLoadHandlers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterPopulationCheats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_CharacterSpawnBlockingVolume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePopulationTypes.cpp
)
