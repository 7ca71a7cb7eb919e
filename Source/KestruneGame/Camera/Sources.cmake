list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneSpringArmComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneCameraComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_PlayerCameraManager.cpp)
