/*
 * Refreshes the references that a character's components share, in one pass from a component to
 * its owner and on to the owner's other components. Unlike on-demand caching, it searches again on
 * every call and overwrites what was held. The getters only resolve the weak pointers.
 */
#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"

#include "Core/Logging/Log.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/System/KestruneLogChannels.h"

void IGX_CharacterActorComponentInterface::CacheReferences(const UActorComponent* Component)
{
	// A component already being torn down is refused like a null one, before its owner is read.
	if (!IsValid(Component) || Component->IsBeingDestroyed())
	{
		UE_LOG(LogKestrune, Error, TEXT("%s when Initializing from a component, the component was nullptr"),
			TEXT("IGX_CharacterActorComponentInterface::CacheReferences"));
		return;
	}
	AActor* Owner = Component->GetOwner();
	// Stored before the pawn check, so an owner that is no character base empties this reference
	// even when the function returns early below.
	CachedOwnerCharacter = Cast<AGX_CharacterBase>(Owner);
	const APawn* Pawn = Cast<APawn>(Owner);
	if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed())
	{
		return;
	}
	// A search that finds nothing writes null over the earlier reference, so a removed component
	// does not linger.
	CachedBaseMovementComponent = Pawn->FindComponentByClass<UGX_BaseCharacterMovementComponent>();
	CachedGnomeMovementComponent = Pawn->FindComponentByClass<UGX_VezavGnomeCharacterMovementComponent>();
	CachedAbilitySystemComponent = Pawn->FindComponentByClass<UKestruneAbilitySystemComponent>();
}

AGX_CharacterBase* IGX_CharacterActorComponentInterface::GetCachedOwnerCharacter() const
{
	// Resolved at each call, so callers should test the result for null and not hold the raw
	// pointer for long.
	return CachedOwnerCharacter.Get();
}

UGX_BaseCharacterMovementComponent* IGX_CharacterActorComponentInterface::GetCachedBaseMovementComponent() const
{
	return CachedBaseMovementComponent.Get();
}

UGX_VezavGnomeCharacterMovementComponent* IGX_CharacterActorComponentInterface::GetCachedGnomeMovementComponent() const
{
	return CachedGnomeMovementComponent.Get();
}

UKestruneAbilitySystemComponent* IGX_CharacterActorComponentInterface::GetCachedAbilitySystemComponent() const
{
	return CachedAbilitySystemComponent.Get();
}
