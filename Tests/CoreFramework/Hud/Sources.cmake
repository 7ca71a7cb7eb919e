list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CharacterBaseTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TeleportTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HudTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIVisibilityTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerComponentsTests.cpp
)
