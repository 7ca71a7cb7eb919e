list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GX_DebugDrawer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_DebugDrawFunctionLibrary.cpp
)
