list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectDefinition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectEntranceValidation.cpp
)
