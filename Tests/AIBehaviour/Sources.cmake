list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AIBehaviourTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathFollowingAndSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeComponentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoveTasksTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StateTreeMoveToTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavLinkProxyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmartObjectActivityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIFunctionLibraryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActivityContextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindSlotEntranceLocationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaimSmartObjectSlotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameplayInteractionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GXSmartObjectSubsystemTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActivityReachabilityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UseActivityTest.cpp
)
