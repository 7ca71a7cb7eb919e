list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PlayerCameraManagerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderVisibilityTest.cpp
)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpringArmComponentTest.cpp)
