list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AITypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathFollowingTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathFollowingComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrainComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIModuleClasses.cpp
  # The AI controller's header stays with the game framework; it is built here, with its brain.
  ${CMAKE_CURRENT_LIST_DIR}/../GameFramework/AIController.cpp
)
