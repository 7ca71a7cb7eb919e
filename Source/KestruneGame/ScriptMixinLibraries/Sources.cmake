list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_GameplayTagMixinLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_UObjectMixinLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_VectorScriptMixinLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_TransformScriptMixinLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_ActorComponentScriptMixinLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_ActorScriptMixinLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_PawnScriptMixinLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_StaticMeshMixinLibrary.cpp
)
