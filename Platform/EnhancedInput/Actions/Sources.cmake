list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/InputActionValue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputTriggers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputModifiers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputAction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputMappingContext.cpp)
