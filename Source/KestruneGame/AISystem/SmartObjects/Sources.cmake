list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_ActivityContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SmartObjectActivityDefinition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SmartObjectComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SmartObjectDefinition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SmartObjectSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_SmartObjectValidationContextData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_ActivityStateTreeSchema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActivityDefinitionContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_UseActivityDefinitionStateTree.cpp
)
