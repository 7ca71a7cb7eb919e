// UGX_PostProcessAnimInstance: the post-process anim instance of a character's mesh; it applies a
// face deformation (the jaw width its graph reads, and morph-target weights).
// Game thread only.
#pragma once

#include "Core/Math/Transform.h"
#include "Engine/Animation/AnimInstance.h"

class UGX_DeformCustomizationAsset;

class UGX_PostProcessAnimInstance : public UAnimInstance
{
	KCLASS(UGX_PostProcessAnimInstance, UAnimInstance, KPROPERTY(JawWidth, CPF_Edit | CPF_BlueprintVisible))

public:
	UGX_PostProcessAnimInstance() = default;

	FTransform JawWidth = FTransform::Identity;

	// Clears every morph target, then takes the deform's jaw width and morph-target weights; a null or
	// destroyed deform leaves the jaw width as it was.
	void ApplyDeformAsset(const UGX_DeformCustomizationAsset* Deform);
};
