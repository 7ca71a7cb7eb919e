/*
 * Registers three properties of the preset for editing and Blueprint access, and adds no behaviour
 * of its own.
 */
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationPreset.h"

#include "KestruneGame/Character/Customization/GX_SkeletalMeshCustomizationAsset.h"

KCLASS_DEFINE(UGX_CharacterCustomizationPreset,
	KPROPERTY(CharacterMesh, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(MainClothing, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(Hat, CPF_Edit | CPF_BlueprintVisible))
