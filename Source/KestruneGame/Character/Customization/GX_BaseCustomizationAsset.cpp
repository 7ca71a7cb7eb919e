/*
 * Restricts a customization asset's tags to their two trees and tells listeners about edits.
 * Validation compares tag names as text and so does not need the root tags to be registered, while
 * the two root getters do look them up. An edit goes through the base class first and is then
 * broadcast.
 */
#include "KestruneGame/Character/Customization/GX_BaseCustomizationAsset.h"

#include "Object/Reflection/PropertyChangedEvent.h"
#include "Object/UObject/DataValidation.h"

namespace
{
	// True when Tag is Root or lies below it.
	bool IsInTree(const FGameplayTag& Tag, const TCHAR* Root)
	{
		const FString Name = Tag.ToString();
		const FString RootName(Root);
		// The added dot keeps out siblings that merely share the prefix: "Customization.Slot.Hat"
		// passes, "Customization.SlotExtra" does not.
		return Name.Equals(RootName, ESearchCase::IgnoreCase) || Name.StartsWith(RootName + TEXT("."), ESearchCase::IgnoreCase);
	}

	bool ValidateTree(const UObject& Asset, const FGameplayTagContainer& Tags, const TCHAR* Root, const TCHAR* PropertyName,
		FDataValidationContext& Context)
	{
		bool bValid = true;
		// Goes on after a bad tag so that one run reports them all; an empty container is valid.
		for (const FGameplayTag& Tag : Tags)
		{
			if (!IsInTree(Tag, Root))
			{
				Context.AddError(FText::FromString(FString::Printf(TEXT("%s: %s lists \"%s\", which is not a \"%s\" tag."), *Asset.GetName(),
					PropertyName, *Tag.ToString(), Root)));
				bValid = false;
			}
		}
		return bValid;
	}
}

UGX_BaseCustomizationAsset::UGX_BaseCustomizationAsset()
{
	AssetName = FName(TEXT("CustomizationAsset"));
}

FGameplayTag UGX_BaseCustomizationAsset::GetSlotRootTag()
{
	// With false, an unregistered tag gives an invalid tag instead of an error.
	return FGameplayTag::RequestGameplayTag(FName(TEXT("Customization.Slot")), false);
}

FGameplayTag UGX_BaseCustomizationAsset::GetCharacterRootTag()
{
	return FGameplayTag::RequestGameplayTag(FName(TEXT("Character")), false);
}

void UGX_BaseCustomizationAsset::OnAssetUpdated()
{
	AssetUpdated.Broadcast();
}

void UGX_BaseCustomizationAsset::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	Super::PostEditChangeProperty(PropertyChangedEvent);
	OnAssetUpdated();
}

EDataValidationResult UGX_BaseCustomizationAsset::IsDataValid(FDataValidationContext& Context) const
{
	// Both results are computed before they are combined, so bad slots do not hide bad character
	// types.
	const bool bSlots = ValidateTree(*this, AllowedSlots, TEXT("Customization.Slot"), TEXT("AllowedSlots"), Context);
	const bool bTypes = ValidateTree(*this, AllowedCharacterTypes, TEXT("Character"), TEXT("AllowedCharacterTypes"), Context);
	return bSlots && bTypes ? EDataValidationResult::Valid : EDataValidationResult::Invalid;
}
