list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagCountContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTagsManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeGameplayTags.cpp)
