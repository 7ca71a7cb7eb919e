list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_RevelDeveloperSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneGameplayEffectsSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneTags.cpp
)
