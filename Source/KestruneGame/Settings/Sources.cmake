list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneDeveloperSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneSettingsShared.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneSettingsLocal.cpp
)
