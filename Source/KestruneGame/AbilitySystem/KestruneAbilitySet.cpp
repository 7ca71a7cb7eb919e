#include "KestruneGame/AbilitySystem/KestruneAbilitySet.h"

#include "Core/Logging/Log.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/System/KestruneLogChannels.h"

KCLASS_DEFINE(UKestruneAbilitySet, KPROPERTY(GrantedGameplayAbilities, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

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
		FGameplayAbilitySpec Spec(Entry.Ability, Entry.AbilityLevel, INDEX_NONE, SourceObject);
		Spec.GetDynamicSpecSourceTags().AddTag(Entry.InputTag);
		AbilitySystemComponent->GiveAbility(Spec);
	}
}
