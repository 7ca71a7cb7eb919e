list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PlayerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerControllerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbilityInputTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalPlayerTests.cpp
)
