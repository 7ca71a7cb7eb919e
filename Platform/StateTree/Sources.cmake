list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeSchema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeTaskBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeExecutionContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeExternalData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeClasses.cpp
)
