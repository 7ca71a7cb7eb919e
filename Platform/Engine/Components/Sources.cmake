list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ActorComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrushComponent.cpp
)
