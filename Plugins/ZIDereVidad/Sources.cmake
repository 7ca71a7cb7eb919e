list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_GridQuerySpatialHash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_GridQuerySubsystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_GridQueryManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_GridQueryFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_GridInstanceComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZIDereVidadTypes.cpp)
