list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestruneWorldSettings.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GX_MutatorSubsystem.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GX_MutatorSyncActor.cpp)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestruneCoreFrameworkTypes.cpp)
list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneGameInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneGameMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneGameState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameState/Components/KestruneGameFlowStateComponent.cpp
)
list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_ActorComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneLevelComponent.cpp
)
list(APPEND KESTRUNE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/KestruneDevelopmentStatics.cpp)
