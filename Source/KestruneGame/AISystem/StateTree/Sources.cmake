list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_StateTreeComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_StateTreeTaskBlueprintBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeGXTaskOwner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTree_GX_ClaimSmartObjectSlot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTree_GX_FindSlotEntranceLocation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTree_GX_MoveTo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTree_GX_SkarnFindPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTree_GX_SkarnMoveTo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTree_GX_UseActivity.cpp
)
