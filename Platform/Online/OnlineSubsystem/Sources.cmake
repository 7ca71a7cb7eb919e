list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/OnlineSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineSessionSettings.cpp
)
