list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CameraTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerCameraManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerViews.cpp
)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpringArmComponent.cpp)
