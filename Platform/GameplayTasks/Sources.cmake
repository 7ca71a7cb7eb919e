list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTaskResource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTasksComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayTasksClasses.cpp
)
