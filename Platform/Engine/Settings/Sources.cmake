list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ConfigValueText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeveloperSettings.cpp
)
