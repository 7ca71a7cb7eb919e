list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SceneQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapsuleTriangle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointDistance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CollisionProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldCollisionQueries.cpp
)
