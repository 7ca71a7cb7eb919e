/*
 * Clears the old morph-target weights before checking the argument, so a null deform removes them
 * and a new one never mixes with its predecessor's.
 */
#include "KestruneGame/Character/Customization/GX_PostProcessAnimInstance.h"

#include "KestruneGame/Character/Customization/GX_DeformCustomizationAsset.h"

void UGX_PostProcessAnimInstance::ApplyDeformAsset(const UGX_DeformCustomizationAsset* Deform)
{
	ClearMorphTargets();
	if (!IsValid(Deform))
	{
		return;
	}
	JawWidth = Deform->JawWidth;
	for (const auto& Pair : Deform->MorphTargetValues)
	{
		SetMorphTarget(Pair.Key, Pair.Value);
	}
}
