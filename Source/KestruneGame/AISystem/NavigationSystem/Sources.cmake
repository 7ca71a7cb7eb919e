list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_WorldGridController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavGridDebug.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldGridControllerDebug.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavGridSystemController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavigationMachineryTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavigationServerHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneSkarnNavigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkarnNavigationDebug.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldGridControllerQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldGridControllerPathRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorldGridControllerRandomTile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavGridClosestTile.cpp)
