// UGX_StaticMeshActorSettings: per-mesh presentation settings ("Static Mesh Actor Settings") that
// UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings copies onto the components using the mesh.
#pragma once

#include "Engine/StaticMesh/AssetUserData.h"

class UGX_StaticMeshActorSettings : public UAssetUserData
{
	KCLASS(UGX_StaticMeshActorSettings, UAssetUserData,
		KCLASS_META("DisplayName", "Static Mesh Actor Settings"),
		KPROPERTY(DrawDistance, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(IsShadowCasting, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(SortTriangles, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(WorldPositionOffsetDisableDistance, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(UseWorldPositionSettingsOnCPD, CPF_Edit | CPF_DisableEditOnInstance))

public:
	float DrawDistance = 60000.f;
	bool IsShadowCasting = true;
	uint8 SortTriangles = 0;
	float WorldPositionOffsetDisableDistance = 1000.f;
	// Also hands the disable distance to the material (custom primitive data 34) and lets the component
	// evaluate world-position offset.
	bool UseWorldPositionSettingsOnCPD = false;
};
