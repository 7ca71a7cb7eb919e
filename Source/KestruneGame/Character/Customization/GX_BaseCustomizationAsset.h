// UGX_BaseCustomizationAsset: one selectable customization option (primary asset type
// "CustomizationAsset", named after the asset). It says which slots ("Customization.Slot" tags) and
// which character kinds it is meant for, and raises its asset-updated event whenever it is edited, so
// that previews using it rebuild.
//
// Validation: every allowed slot must lie in the "Customization.Slot" tree and every allowed
// character type in the "Character" tree; an asset that breaks this is refused at load (and reported
// by content validation), so it never reaches a collection or a preview.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"

enum class EGX_CustomizationAssetReleasableState : uint8
{
	Data,
	Testing,
	Releasable,
};
KENUM(EGX_CustomizationAssetReleasableState, EGX_CustomizationAssetReleasableState::Data, EGX_CustomizationAssetReleasableState::Testing,
	EGX_CustomizationAssetReleasableState::Releasable)

enum class EGX_CustomizationAssetType : uint8
{
	Mesh,
	Parameter,
	Deform,
};
KENUM(EGX_CustomizationAssetType, EGX_CustomizationAssetType::Mesh, EGX_CustomizationAssetType::Parameter, EGX_CustomizationAssetType::Deform)

DECLARE_MULTICAST_DELEGATE(FGX_OnCustomizationAssetUpdated);

class UGX_BaseCustomizationAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UGX_BaseCustomizationAsset, UKestrunePrimaryDataAsset, KCLASS_FLAGS(CLASS_Abstract),
		KPROPERTY(ReleasableState, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(AllowedCharacterTypes, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(AllowedSlots, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_BaseCustomizationAsset();

	// Data for content and tools; nothing here reads it.
	EGX_CustomizationAssetReleasableState ReleasableState = EGX_CustomizationAssetReleasableState::Data;
	FGameplayTagContainer AllowedCharacterTypes;
	FGameplayTagContainer AllowedSlots;

	FGX_OnCustomizationAssetUpdated& GetOnAssetUpdated() { return AssetUpdated; }
	// Raises the asset-updated event.
	void OnAssetUpdated();

	// Every edit (a chained one reaches this too) raises the asset-updated event.
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

	// The tag roots that AllowedSlots and AllowedCharacterTypes are limited to.
	static FGameplayTag GetSlotRootTag();
	static FGameplayTag GetCharacterRootTag();

private:
	FGX_OnCustomizationAssetUpdated AssetUpdated;
};
