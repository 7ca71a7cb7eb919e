list(APPEND KESTRUNE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KestruneNetworkFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePrimaryAssetFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneFrameworkLibraryTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_MathFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneEngineBlueprintFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneActorFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePlayerFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrunePawnFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GX_StaticMeshFunctionLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneBlueprintValidationLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestruneAssetUserDataBlueprintFunctionLibrary.cpp
)
