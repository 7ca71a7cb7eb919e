list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NavMachineryTestTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavigationSubsystemTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldGridControllerTest.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SkarnNavigationComponentTest.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/NavigationServerHostTest.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/NavWorkerShellTest.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestruneWorldSettingsTest.cpp)
