list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CharacterBaseTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterReplicationTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterComponentTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterAbilityTests.cpp)
