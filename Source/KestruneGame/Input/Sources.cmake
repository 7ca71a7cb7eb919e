list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneInputConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_AbilityInputAction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneInputComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_InputModifiers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_EnhancedInputLocalPlayerSubsystem.cpp
)
