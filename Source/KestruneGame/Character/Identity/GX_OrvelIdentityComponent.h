// UGX_OrvelIdentityComponent: the identity a character carries, as its description (kind and name).
// The spawning subsystem writes CharacterIdentity while the character's construction is deferred and
// then calls UpdateIdentity, so that the identity is in place before construction finishes.
// Game thread only.
#pragma once

#include "KestruneGame/Character/GX_CharacterActorComponent.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"

class UGX_OrvelIdentityComponent : public UGX_CharacterActorComponent
{
	KCLASS(UGX_OrvelIdentityComponent, UGX_CharacterActorComponent,
		KPROPERTY(CharacterIdentity, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SaveGame))

public:
	UGX_OrvelIdentityComponent() = default;

	FGX_OrvelIdentityDescription CharacterIdentity;

	const FGX_OrvelIdentityDescription& GetIdentityDescription() const { return CharacterIdentity; }

	// Brings the component's identity data in line with CharacterIdentity.
	virtual void UpdateIdentity() {}
};
