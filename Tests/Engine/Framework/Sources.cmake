list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameFrameworkTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameMapContentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterMovementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameUserSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActorLifeSpanTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LevelStreamingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerConsoleTest.cpp
)
