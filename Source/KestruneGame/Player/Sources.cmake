list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePlayerController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePlayerState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneMessageComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneLocalPlayer.cpp
)
