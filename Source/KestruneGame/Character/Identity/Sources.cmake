list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_BaseOrvelIdentityData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_OrvelIdentityCollection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_OrvelIdentityComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_OrvelIdentityRuntimeData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_OrvelIdentitySubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneIdentityTypes.cpp)
