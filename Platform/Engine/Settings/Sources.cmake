list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ConfigProperties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeveloperSettings.cpp
)
