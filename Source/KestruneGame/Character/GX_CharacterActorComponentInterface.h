// IGX_CharacterActorComponentInterface: implemented by a character's own components so that the
// character base can hand them a cached reference to their owner and tell them when the character
// restarts and when player input is set up. The character calls CacheReferences before each hook.
// Game thread only.
#pragma once

#include "Object/UObject/Interface.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_CharacterBase;
class UActorComponent;
class UEnhancedInputComponent;

class UGX_CharacterActorComponentInterface : public UInterface
{
	KINTERFACE(UGX_CharacterActorComponentInterface, IGX_CharacterActorComponentInterface)
};

class IGX_CharacterActorComponentInterface
{
	KINTERFACE_BODY(IGX_CharacterActorComponentInterface, UGX_CharacterActorComponentInterface)

public:
	// Caches Component's owner as the owner character (empty when the owner is not a character base).
	// A null component or one being destroyed is logged as an error and changes nothing.
	void CacheReferences(const UActorComponent* Component);

	// The character restarted (a new controller possessed it).
	virtual void OnRestart() {}
	// Player input was set up on the character's enhanced input component.
	virtual void OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent) {}

	// The cached owner character; null when empty or stale.
	AGX_CharacterBase* GetCachedOwnerCharacter() const { return CachedOwnerCharacter.Get(); }

protected:
	TWeakObjectPtr<AGX_CharacterBase> CachedOwnerCharacter;
};
