/*
 * Forwards actor queries to the game's actor library and the ability system. The box functions
 * pass the actor on unchecked, so the library decides what a null actor yields.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_ActorScriptMixinLibrary.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayAbilities/AbilitySystemBlueprintLibrary.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"

FBox UGX_ActorScriptMixinLibrary::GetCapsuleBoundingBox(const AActor* InActor)
{
	return UKestruneActorFunctionLibrary::GetCapsuleBoundingBox(InActor);
}

FBox UGX_ActorScriptMixinLibrary::GetVisibleBoundingBox(const AActor* InActor)
{
	return UKestruneActorFunctionLibrary::GetVisibleBoundingBox(InActor);
}

UKestruneAbilitySystemComponent* UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent(AActor* InActor)
{
	if (!IsValid(InActor))
	{
		return nullptr;
	}
	// The lookup can return an ability system component of another class; the cast turns that into
	// null.
	UKestruneAbilitySystemComponent* Component = Cast<UKestruneAbilitySystemComponent>(UAbilitySystemBlueprintLibrary::GetAbilitySystemComponent(InActor));
	return IsValid(Component) ? Component : nullptr;
}
