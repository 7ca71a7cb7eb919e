// UGX_CharacterCustomizationComponent: the customization slots of a character, one per slot tag
// ("Customization.Slot.Body", ".Clothing", ".Hair", ".Hat"), each with the component, mesh and colour
// parameters it shows (FGX_CustomizationSlotEntry). Which slots are filled, and with what, is up to the
// callers; the component keeps them and tears them all down.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/Customization/GX_CustomizationSlotEntry.h"
#include "KestruneGame/Character/GX_CharacterActorComponent.h"

class USkeletalMeshComponent;

class UGX_CharacterCustomizationComponent : public UGX_CharacterActorComponent
{
	KCLASS_DECLARE(UGX_CharacterCustomizationComponent, UGX_CharacterActorComponent)

public:
	UGX_CharacterCustomizationComponent() = default;

	USkeletalMeshComponent* GetMainCustomizationMesh() const { return MainCustomizationMesh; }
	void SetMainCustomizationMesh(USkeletalMeshComponent* Component) { MainCustomizationMesh = Component; }

	// False (Entry untouched) for an invalid tag; otherwise the slot's entry, added empty when missing,
	// copied into Entry (a copy that still refers to the slot's component and material).
	bool CreateOrGetSlotEntry(FGameplayTag SlotTag, FGX_CustomizationSlotEntry& Entry);
	// The stored entry of a slot, for callers that fill it in place; null when there is none.
	FGX_CustomizationSlotEntry* FindSlotEntry(FGameplayTag SlotTag) { return SlotTag.IsValid() ? CustomizationSlots.Find(SlotTag) : nullptr; }
	// Clears every slot in place; the slots stay, empty.
	void CleanupAllSlots();
	// Hook for the content that assembles a character; nothing natively.
	virtual void ApplyCustomization() {}

	const TMap<FGameplayTag, FGX_CustomizationSlotEntry>& GetCustomizationSlots() const { return CustomizationSlots; }
	const TArray<USkeletalMeshComponent*>& GetGeneratedCustomizationMeshes() const { return GeneratedCustomizationMeshes; }

	USkeletalMeshComponent* MainCustomizationMesh = nullptr;

protected:
	TArray<USkeletalMeshComponent*> GeneratedCustomizationMeshes;
	TMap<FGameplayTag, FGX_CustomizationSlotEntry> CustomizationSlots;
};
