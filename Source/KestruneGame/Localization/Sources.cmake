list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_LocalizationDeveloperSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_LocalizationSubsystem.cpp
)
