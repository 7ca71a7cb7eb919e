list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAISystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAISubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAIBehaviourTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAIFunctionLibrary.cpp)
