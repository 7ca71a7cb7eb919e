list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SpringArmTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraComponentTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DroneTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WalkComponentTests.cpp)
