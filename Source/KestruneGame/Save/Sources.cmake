list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_GameSaveLoadObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_GameLocalPlayerSaveLoadObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_InventoryComponentSaveLoadHandler.cpp
)
