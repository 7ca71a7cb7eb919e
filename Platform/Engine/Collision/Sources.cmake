list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BodyInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BodySetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrimitiveComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CollisionMeshComponent.cpp
)
