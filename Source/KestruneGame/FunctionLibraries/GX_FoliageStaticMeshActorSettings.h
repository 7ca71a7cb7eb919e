// UGX_FoliageStaticMeshActorSettings: per-mesh foliage material values that
// UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings writes into the custom primitive data of
// the components using the mesh, at the index beside each value (a colour takes four values).
#pragma once

#include "Core/Math/Color.h"
#include "Engine/StaticMesh/AssetUserData.h"

// Pairs each foliage material value with the fixed slot it occupies in a component's custom
// primitive data. The values are edited on the asset, not per instance, and the slots are
// compile-time constants. The writer and the material reading the data must agree on these slots,
// so moving one means changing both sides.
class UGX_FoliageStaticMeshActorSettings : public UAssetUserData
{
	KCLASS(UGX_FoliageStaticMeshActorSettings, UAssetUserData,
		KPROPERTY(StemTint, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(StemGroundTint, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(StremGroundTintHeight, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(InstanceVariationColorA, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(FrostTileX, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(FrostTileY, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(InstanceVariationColorB, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(FrostLocalValue, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(InstanceVariationColorStrength, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(EffectorPushMaxAngle, CPF_Edit | CPF_DisableEditOnInstance))

public:
	// A colour fills its index and the next three: StemTint takes 1 to 4, so StemGroundTint starts
	// at 5 and ends at 8, just before the height at 9. Slots 0, 16 to 18 and 25 to 27 are not
	// assigned here. A new value must not overlap a colour's range.
	static constexpr int32 StemTintIndex = 1;
	static constexpr int32 StemGroundTintIndex = 5;
	static constexpr int32 StemGroundTintHeightIndex = 9;
	static constexpr int32 InstanceVariationColorAIndex = 10;
	static constexpr int32 FrostTileXIndex = 14;
	static constexpr int32 FrostTileYIndex = 15;
	static constexpr int32 FrostLocalValueIndex = 19;
	static constexpr int32 InstanceVariationColorBIndex = 20;
	static constexpr int32 InstanceVariationColorStrengthIndex = 24;
	static constexpr int32 EffectorPushMaxAngleIndex = 28;

	FLinearColor StemTint = FLinearColor(0.f, 0.f, 0.f, 0.f);
	FLinearColor StemGroundTint = FLinearColor(0.f, 0.f, 0.f, 0.f);
	// Written at StemGroundTintHeightIndex; the member's spelling must match its KPROPERTY entry.
	float StremGroundTintHeight = 0.f;
	FLinearColor InstanceVariationColorA = FLinearColor(0.f, 0.f, 0.f, 0.f);
	float FrostTileX = 1.f;
	float FrostTileY = 1.f;
	FLinearColor InstanceVariationColorB = FLinearColor(0.f, 0.f, 0.f, 0.f);
	float FrostLocalValue = 1.f;
	float InstanceVariationColorStrength = 0.f;
	float EffectorPushMaxAngle = 0.f;
};
