// IGX_CharacterActorComponentInterface: implemented by a character's own components so that the
// character base can hand them cached references to their owner character, its base and gnome movement
// components and its ability system component, and tell them when the character restarts and when
// player input is set up. The character calls CacheReferences before each hook; between hooks the
// references are weak and may go stale.
// Game thread only.
#pragma once

#include "Object/UObject/Interface.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_CharacterBase;
class UActorComponent;
class UEnhancedInputComponent;
class UGX_BaseCharacterMovementComponent;
class UGX_VezavGnomeCharacterMovementComponent;
class UKestruneAbilitySystemComponent;

class UGX_CharacterActorComponentInterface : public UInterface
{
	KINTERFACE(UGX_CharacterActorComponentInterface, IGX_CharacterActorComponentInterface)
};

class IGX_CharacterActorComponentInterface
{
	KINTERFACE_BODY(IGX_CharacterActorComponentInterface, UGX_CharacterActorComponentInterface)

public:
	// Caches Component's owner as the owner character (empty when the owner is not a character base).
	// When the owner is a live pawn, also its first base movement, gnome movement and ability system
	// components (each empty when it has none); otherwise those three keep their values. A null
	// component or one being destroyed is logged as an error and changes nothing.
	void CacheReferences(const UActorComponent* Component);

	// The character restarted (a new controller possessed it).
	virtual void OnRestart() {}
	// Player input was set up on the character's enhanced input component.
	virtual void OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent) {}

	// The cached references; null when empty or stale.
	AGX_CharacterBase* GetCachedOwnerCharacter() const;
	UGX_BaseCharacterMovementComponent* GetCachedBaseMovementComponent() const;
	UGX_VezavGnomeCharacterMovementComponent* GetCachedGnomeMovementComponent() const;
	UKestruneAbilitySystemComponent* GetCachedAbilitySystemComponent() const;

protected:
	TWeakObjectPtr<AGX_CharacterBase> CachedOwnerCharacter;
	TWeakObjectPtr<UGX_BaseCharacterMovementComponent> CachedBaseMovementComponent;
	TWeakObjectPtr<UGX_VezavGnomeCharacterMovementComponent> CachedGnomeMovementComponent;
	TWeakObjectPtr<UKestruneAbilitySystemComponent> CachedAbilitySystemComponent;
};
