/*
 * Touches the static type object of each customization struct and class once, so that each is
 * registered before anything looks it up by name. The function keeps no state and hands nothing
 * back; it has to run before content that names these types is loaded.
 */
#include "KestruneGame/Character/Customization/KestruneCustomizationTypes.h"

#include "KestruneGame/Character/Customization/GX_CharacterCustomizationCollection.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationComponent.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationDummy.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationPreset.h"
#include "KestruneGame/Character/Customization/GX_DeformCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_ParameterCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_PostProcessAnimInstance.h"
#include "KestruneGame/Character/Customization/GX_SkeletalMeshCustomizationAsset.h"

namespace KestruneCustomizationTypes
{
	void RegisterTypes()
	{
		// The returned type objects are dropped on purpose, since the calls matter only for their
		// effect. Structs come first, then the asset bases ahead of the classes derived from them.
		FGX_CustomizationSlotEntry::StaticStruct();
		FGX_CharacterCustomizationCollectionEntry::StaticStruct();
		FGX_CharacterCustomizationCollectionSlotMap::StaticStruct();
		UGX_BaseCustomizationAsset::StaticClass();
		UGX_SkeletalMeshCustomizationAsset::StaticClass();
		UGX_CharacterMeshCustomizationAsset::StaticClass();
		UGX_ClothingPieceCustomizationAsset::StaticClass();
		UGX_HairStyleCustomizationAsset::StaticClass();
		UGX_ParameterCustomizationAsset::StaticClass();
		UGX_DeformCustomizationAsset::StaticClass();
		UGX_CharacterCustomizationCollection::StaticClass();
		UGX_CharacterCustomizationPreset::StaticClass();
		UGX_PostProcessAnimInstance::StaticClass();
		UGX_CharacterCustomizationComponent::StaticClass();
		AGX_CharacterCustomizationDummy::StaticClass();
	}
}
