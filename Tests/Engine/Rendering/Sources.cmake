list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PostProcessSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightComponentTest.cpp
)
