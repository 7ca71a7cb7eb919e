list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WorldLifecycleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SceneComponentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VolumeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineLoopTest.cpp
)
