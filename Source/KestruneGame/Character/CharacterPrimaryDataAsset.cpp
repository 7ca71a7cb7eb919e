/*
 * Finds, hands out and validates the settings of one character kind. Lookup and validation both
 * gather the component assets anew through GetComponentDataAssets, so one override feeds both. The
 * start equipment and the character tag are handed to a live character on request, and those calls
 * quietly do nothing when the loot table, ability system or effect class is not available.
 */
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"

#include "Core/String/Text.h"
#include "Engine/GameFramework/Character.h"
#include "GameplayAbilities/AbilitySystemBlueprintLibrary.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Data/Loot/GX_LootTablePrimaryDataAsset.h"
#include "KestruneGame/Inventory/GX_InventoryComponent.h"
#include "Object/UObject/DataValidation.h"

KCLASS_DEFINE(UCharacterPrimaryDataAsset, KPROPERTY(Character, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(CharacterTag, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(StartEquipment, CPF_Edit))

UCharacterPrimaryDataAsset::UCharacterPrimaryDataAsset()
{
	TagIndentsAsType = 2;
}

UCharacterComponentDataAsset* UCharacterPrimaryDataAsset::GetDataAssetForComponent(TSubclassOf<UCharacterComponentDataAsset> InClassType) const
{
	UClass* Wanted = InClassType.Get();
	// Rejects a null or unrelated class before the script event is asked for its list.
	if (!Wanted || !Wanted->IsChildOf(UCharacterComponentDataAsset::StaticClass()))
	{
		return nullptr;
	}
	TArray<UCharacterComponentDataAsset*> ComponentDataAssets;
	GetComponentDataAssets(ComponentDataAssets);
	for (UCharacterComponentDataAsset* DataAsset : ComponentDataAssets)
	{
		// The supplied order decides when several entries match: asking for
		// UCharacterComponentDataAsset itself returns the first valid entry of whatever kind.
		if (IsValid(DataAsset) && DataAsset->GetClass()->IsChildOf(Wanted))
		{
			return DataAsset;
		}
	}
	return nullptr;
}

void UCharacterPrimaryDataAsset::GiveStartEquipmentToInventories(const TArray<UGX_InventoryComponent*>& Inventories) const
{
	if (IsValid(StartEquipment))
	{
		StartEquipment->GiveTableToInventories(Inventories);
	}
}

void UCharacterPrimaryDataAsset::AddCharacterTagGameplayEffect(AActor* Actor) const
{
	UAbilitySystemComponent* AbilitySystem = UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(Actor);
	if (!IsValid(AbilitySystem) || AbilitySystem->IsBeingDestroyed())
	{
		return;
	}
	// Only a class already in memory: nothing is loaded here.
	UClass* EffectClass = UKestruneGameplayEffectsSettings::GetRef().GECharacterTag.Get();
	if (!EffectClass || !EffectClass->IsChildOf(UGameplayEffect::StaticClass()))
	{
		return;
	}
	const FGameplayEffectContextHandle Context = AbilitySystem->MakeEffectContext();
	const FGameplayEffectSpecHandle Spec = AbilitySystem->MakeOutgoingSpec(EffectClass, 1.f, Context);
	if (!Spec.IsValid())
	{
		return;
	}
	// The tag goes on this spec and not on the effect class, so one effect class can serve
	// different character kinds. It has to be added before the spec is applied.
	Spec.Data->DynamicGrantedTags.AddTag(CharacterTag);
	AbilitySystem->ApplyGameplayEffectSpecToSelf(*Spec.Data);
}

EDataValidationResult UCharacterPrimaryDataAsset::IsDataValid(FDataValidationContext& Context) const
{
	const FString Name = GetName();
	TArray<UCharacterComponentDataAsset*> ComponentDataAssets;
	GetComponentDataAssets(ComponentDataAssets);
	for (const UCharacterComponentDataAsset* DataAsset : ComponentDataAssets)
	{
		if (!IsValid(DataAsset))
		{
			Context.AddError(FText::FromString(TEXT("There are invalid Component Data Assets in ") + Name));
			return EDataValidationResult::Invalid;
		}
	}
	if (GetTagIndents() != 2)
	{
		// Only a warning: Result does not depend on it, so an asset with other indents can still
		// pass.
		Context.AddWarning(FText::FromString(TEXT("TagIndents are not 2, which should be the criteria for characters! ") + Name));
	}
	EDataValidationResult Result = EDataValidationResult::Valid;
	// Tests whether a path is set and loads nothing, so a path to a class that no longer exists
	// passes this check.
	if (Character.IsNull())
	{
		Context.AddError(FText::FromString(TEXT("Character blueprint is nullptr, that's illegal! ") + Name));
		Result = EDataValidationResult::Invalid;
	}
	if (!CharacterTag.IsValid())
	{
		Context.AddError(FText::FromString(TEXT("CharacterTag is not set, that's illegal! ") + Name));
		Result = EDataValidationResult::Invalid;
	}
	// Reached after both checks above, so one run reports a missing class and a missing tag
	// together. The base class is asked only when neither was found.
	return Result == EDataValidationResult::Invalid ? Result : Super::IsDataValid(Context);
}
