/*
 * Fills the inherited weak references on demand: a subclass calls a Cache function and, when it
 * answers true, uses the matching getter. A reference whose object has died counts as not cached,
 * so the next call searches again.
 */
#include "KestruneGame/Character/GX_CharacterActorComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"

namespace
{
	// T is deduced from the weak pointer passed in, so the member's type alone decides which
	// component class is searched for.
	template <class T>
	bool CacheFirstComponent(const UActorComponent& Component, TWeakObjectPtr<T>& Cached)
	{
		if (Cached.IsValid())
		{
			return true;
		}
		const AActor* Owner = Component.GetOwner();
		if (!Owner)
		{
			return false;
		}
		// A failed search is not remembered; each later call repeats it until such a component
		// exists.
		Cached = Owner->FindComponentByClass<T>();
		return Cached.IsValid();
	}
}

bool UGX_CharacterActorComponent::CacheOwnerAsBaseCharacter()
{
	if (CachedOwnerCharacter.IsValid())
	{
		return true;
	}
	CachedOwnerCharacter = Cast<AGX_CharacterBase>(GetOwner());
	return CachedOwnerCharacter.IsValid();
}

bool UGX_CharacterActorComponent::CacheKestruneAbilitySystemComponent()
{
	return CacheFirstComponent(*this, CachedAbilitySystemComponent);
}

bool UGX_CharacterActorComponent::CacheKestruneCharacterMovementComponent()
{
	return CacheFirstComponent(*this, CachedBaseMovementComponent);
}

bool UGX_CharacterActorComponent::CacheVezavGnomeCharacterMovementComponent()
{
	return CacheFirstComponent(*this, CachedGnomeMovementComponent);
}
