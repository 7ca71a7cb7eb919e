/*
 * Registers the component's reflected properties and implements adding and clearing slots, both of
 * which work directly on the CustomizationSlots map.
 */
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationComponent.h"

#include "Engine/Animation/SkeletalMeshComponent.h"

KCLASS_DEFINE(UGX_CharacterCustomizationComponent, KCLASS_META("ClassGroupNames", "Custom"), KCLASS_META("BlueprintSpawnableComponent", "true"),
	KPROPERTY(MainCustomizationMesh, CPF_Edit | CPF_EditConst | CPF_DisableEditOnTemplate | CPF_BlueprintVisible),
	KPROPERTY(GeneratedCustomizationMeshes, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CustomizationSlots, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

bool UGX_CharacterCustomizationComponent::CreateOrGetSlotEntry(FGameplayTag SlotTag, FGX_CustomizationSlotEntry& Entry)
{
	if (!SlotTag.IsValid())
	{
		return false;
	}
	// Filling in the caller's copy later does not change the map; FindSlotEntry gives the stored
	// entry.
	Entry = CustomizationSlots.FindOrAdd(SlotTag);
	return true;
}

void UGX_CharacterCustomizationComponent::CleanupAllSlots()
{
	// Iterating by reference matters, because a copied pair would leave the stored entry
	// uncleared.
	for (auto& Pair : CustomizationSlots)
	{
		Pair.Value.CleanupSlot();
	}
}
