list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_SaveSessionComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_PlayerSaveComponent.cpp)
