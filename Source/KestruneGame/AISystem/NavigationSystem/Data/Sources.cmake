list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TraceProfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGenerationData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavGenerationDataAsset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNavigationDeveloperSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavDebugData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavDebugDataDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathSegmentData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationComponentDataAsset.cpp)
