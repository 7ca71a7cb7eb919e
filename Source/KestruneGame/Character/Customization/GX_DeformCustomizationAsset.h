// UGX_DeformCustomizationAsset: a face deformation: the jaw width transform and morph-target weights
// that the post-process anim instance of a character's mesh applies.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Math/Transform.h"
#include "KestruneGame/Character/Customization/GX_BaseCustomizationAsset.h"

class UGX_DeformCustomizationAsset : public UGX_BaseCustomizationAsset
{
	KCLASS(UGX_DeformCustomizationAsset, UGX_BaseCustomizationAsset,
		KPROPERTY(JawWidth, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(MorphTargetValues, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_DeformCustomizationAsset() = default;

	FTransform JawWidth = FTransform::Identity;
	TMap<FName, float> MorphTargetValues;
};
