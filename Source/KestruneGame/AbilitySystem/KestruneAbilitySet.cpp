/*
 * Gives the three lists of a data asset to an ability system component, one method per list. Each
 * method returns on an invalid component and walks its list by index so that the log can name a
 * bad entry, which costs only itself. Nothing is kept about what was granted, so a second call
 * goes through all entries again: the caller must guard against repeats, as
 * TryGrantDefaultAbilities does with its flag.
 */
#include "KestruneGame/AbilitySystem/KestruneAbilitySet.h"

#include "Core/Logging/Log.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/System/KestruneLogChannels.h"

KCLASS_DEFINE(UKestruneAbilitySet, KPROPERTY(GrantedGameplayAbilities, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(GrantedGameplayEffects, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(GrantedAttributes, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

void UKestruneAbilitySet::GrantGameplayAbilities(UAbilitySystemComponent* AbilitySystemComponent, UObject* SourceObject) const
{
	if (!IsValid(AbilitySystemComponent))
	{
		return;
	}
	for (int32 Index = 0; Index < GrantedGameplayAbilities.Num(); ++Index)
	{
		const FKestruneAbilitySet_GameplayAbility& Entry = GrantedGameplayAbilities[Index];
		UClass* AbilityClass = Entry.Ability.Get();
		if (!AbilityClass || !AbilityClass->IsChildOf(UKestruneGameplayAbility::StaticClass()))
		{
			UE_LOG(LogKestruneAbilitySystem, Error, TEXT("GrantedGameplayAbilities[%d] on ability set [%s] is not valid."), Index, *GetName());
			continue;
		}
		// INDEX_NONE leaves the spec without an input ID, because input finds it by the tag added
		// next.
		FGameplayAbilitySpec Spec(Entry.Ability, Entry.AbilityLevel, INDEX_NONE, SourceObject);
		// Added before GiveAbility so that the grant carries the tag from the start. An entry with
		// an unset tag is still granted, but tag input cannot reach it.
		Spec.GetDynamicSpecSourceTags().AddTag(Entry.InputTag);
		AbilitySystemComponent->GiveAbility(Spec);
	}
}

void UKestruneAbilitySet::GrantGameplayEffects(UAbilitySystemComponent* AbilitySystemComponent) const
{
	if (!IsValid(AbilitySystemComponent))
	{
		return;
	}
	for (int32 Index = 0; Index < GrantedGameplayEffects.Num(); ++Index)
	{
		const FKestruneAbilitySet_GameplayEffect& Entry = GrantedGameplayEffects[Index];
		UClass* EffectClass = Entry.GameplayEffect.Get();
		// The class default object serves as the effect's definition, so no instance is made. An
		// unset class and a class that is no effect both end up null here.
		const UGameplayEffect* Effect = EffectClass ? Cast<UGameplayEffect>(EffectClass->GetDefaultObject()) : nullptr;
		if (!Effect)
		{
			UE_LOG(LogKestruneAbilitySystem, Error, TEXT("GrantedGameplayEffects[%d] on ability set [%s] is not valid"), Index, *GetName());
			continue;
		}
		AbilitySystemComponent->ApplyGameplayEffectToSelf(Effect, Entry.EffectLevel, AbilitySystemComponent->MakeEffectContext());
	}
}

void UKestruneAbilitySet::GrantAttributeSets(UAbilitySystemComponent* AbilitySystemComponent) const
{
	if (!IsValid(AbilitySystemComponent))
	{
		return;
	}
	for (int32 Index = 0; Index < GrantedAttributes.Num(); ++Index)
	{
		UClass* SetClass = GrantedAttributes[Index].AttributeSet.Get();
		// An abstract class cannot be instantiated, so it is refused before NewObject.
		if (!SetClass || SetClass->HasAnyClassFlags(CLASS_Abstract))
		{
			UE_LOG(LogKestruneAbilitySystem, Error, TEXT("GrantedAttributes[%d] on ability set [%s] is not valid"), Index, *GetName());
			continue;
		}
		UAttributeSet* NewSet = NewObject<UAttributeSet>(AbilitySystemComponent->GetOwner(), SetClass);
		// Creating the set is not enough: this call makes its attributes known to the component.
		AbilitySystemComponent->AddSpawnedAttribute(NewSet);
	}
}
