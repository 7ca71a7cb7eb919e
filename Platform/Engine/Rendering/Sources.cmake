list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RendererSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LightComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtmosphereComponents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PostProcessSettings.cpp
)
