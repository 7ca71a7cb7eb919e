// UGX_CharacterActorComponent: the base of a character's own components (navigation, walk, camera,
// customization, identity, inventory). It takes the character's start-up hooks (PreInitialize and
// PostInitialize of the game's components, OnRestart and OnSetupInput of the character components)
// and offers the cached owner, movement and ability references to its subclasses and scripts.
// The Cache* functions look up only what is not cached yet; the Get* functions never look anything up.
// Game thread only.
#pragma once

#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"
#include "KestruneGame/Core/GX_ActorComponent.h"

class UGX_CharacterActorComponent : public UGX_ActorComponent, public IGX_CharacterActorComponentInterface
{
	KCLASS(UGX_CharacterActorComponent, UGX_ActorComponent, KCLASS_META("ClassGroupNames", "Custom"),
		KCLASS_META("BlueprintSpawnableComponent", "true"))

public:
	UGX_CharacterActorComponent() = default;

	void OnRestart() override { ReceiveRestart(); }
	void OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent) override { ReceiveSetupInput(EnhancedInputComponent); }

protected:
	// True at once when the owner character is cached; otherwise caches the owner when it is a
	// character base and answers whether it is cached now.
	bool CacheOwnerAsBaseCharacter();
	// Each: true at once when cached; otherwise the owner's first component of that class (empty when
	// none) is cached and the answer is whether it is valid. Without an owner nothing is cached.
	bool CacheKestruneAbilitySystemComponent();
	bool CacheKestruneCharacterMovementComponent();
	bool CacheVezavGnomeCharacterMovementComponent();

	AGX_CharacterBase* GetAsBaseCharacter() const { return GetCachedOwnerCharacter(); }
	UGX_BaseCharacterMovementComponent* GetAsCharacterMovementComponent() const { return GetCachedBaseMovementComponent(); }
	UGX_VezavGnomeCharacterMovementComponent* GetAsVezavGnomeCharacterMovementComponent() const { return GetCachedGnomeMovementComponent(); }

	// Script events "Restart" and "SetupInput".
	virtual void ReceiveRestart() {}
	virtual void ReceiveSetupInput(UEnhancedInputComponent* EnhancedInputComponent) {}
};
