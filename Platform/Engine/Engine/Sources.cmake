list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EngineTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickFunction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TickableGameObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineVersion.cpp
)
