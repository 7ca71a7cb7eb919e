list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_RevelMemberComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_RevelMemberDataObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_RevelMemberListComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_RevelSubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_RevelSubsystemActor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneRevelTypes.cpp)
