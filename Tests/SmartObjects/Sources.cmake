list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectDefinitionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectSubsystemTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectEntranceValidationTest.cpp
)
