# The population managers and subsystem, their saving and their commands, on a hosted game.
list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../../CoreFramework/Session/FrameworkEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopulationTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopulationManagerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopulationSubsystemTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopulationSaveTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PopulationCheatsTests.cpp)
