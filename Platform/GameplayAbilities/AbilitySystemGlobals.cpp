/*
 * Finds the ability system component that acts for an actor. An actor's own interface answer
 * settles the matter; only actors without that interface reach the optional component search.
 */
#include "GameplayAbilities/AbilitySystemGlobals.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/AbilitySystemBlueprintLibrary.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilitySystemInterface.h"

UAbilitySystemComponent* UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(const AActor* Actor, bool LookForComponent)
{
	if (!IsValid(Actor))
	{
		return nullptr;
	}
	if (const IAbilitySystemInterface* Interface = dynamic_cast<const IAbilitySystemInterface*>(Actor))
	{
		// An actor that answers for itself is taken at its word, even when it answers null.
		return Interface->GetAbilitySystemComponent();
	}
	if (LookForComponent)
	{
		return Cast<UAbilitySystemComponent>(Actor->FindComponentByClass(UAbilitySystemComponent::StaticClass()));
	}
	return nullptr;
}

UAbilitySystemComponent* UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(AActor* Actor)
{
	// Always allows the component search, so an actor that merely carries the component is found
	// too.
	return UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(Actor, true);
}
