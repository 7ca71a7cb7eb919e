list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_SaveRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SaveLoadObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_LevelSaveLoadObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_LocalPlayerSaveLoadObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SaveLoadHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SaveSubsystem.cpp)
