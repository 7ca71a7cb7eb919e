// UGX_OrvelIdentityComponent: a character's identity. It holds the identity's description (kind and
// name: replicated once, when the character first reaches a client, and saved with the character) and
// the identity's shared runtime object from the world's identity subsystem.
//
// The server decides identities: the spawning subsystem writes CharacterIdentity before the character
// finishes spawning and calls UpdateIdentity; SetIdentity changes it later (clients that already have
// the character keep the first one); and a gnome that reaches its post-initialisation on the server
// without an identity draws a random gnome name. A client only resolves the runtime object of what it
// received.
// Game thread only.
#pragma once

#include "KestruneGame/Character/GX_CharacterActorComponent.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"

class UGX_OrvelIdentityRuntimeData;

class UGX_OrvelIdentityComponent : public UGX_CharacterActorComponent
{
	KCLASS_DECLARE(UGX_OrvelIdentityComponent, UGX_CharacterActorComponent)

public:
	UGX_OrvelIdentityComponent();

	// Editable on class defaults only; the spawning subsystem writes it before construction finishes.
	FGX_OrvelIdentityDescription CharacterIdentity;
	// The identity's runtime object; none without an identity or while it is unresolved.
	UGX_OrvelIdentityRuntimeData* CharacterIdentityData = nullptr;

	const FGX_OrvelIdentityDescription& GetIdentityDescription() const { return CharacterIdentity; }
	// The runtime object; when there is none yet, resolves first (TryResolveUnresolvedIdentity).
	UGX_OrvelIdentityRuntimeData* GetIdentityRuntimeData();
	// Stores Description and updates the runtime object.
	void SetIdentity(const FGX_OrvelIdentityDescription& Description);
	// With a live world and identity subsystem: the runtime object of CharacterIdentity (possibly none),
	// then ReceiveIdentityUpdated. Nothing without them.
	virtual void UpdateIdentity();

	void PostInitialize() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void OnRep_OnCharacterIdentity();

protected:
	// Without a name: on the authority, a gnome (by character tag) draws a random gnome identity;
	// nothing else gets one here. With a name and no runtime object: updates.
	void TryResolveUnresolvedIdentity();

	// Script event "OnIdentityUpdated": after every update.
	virtual void ReceiveIdentityUpdated() {}
};
