// UGX_BaseCharacterMovementComponent: the movement component base of the game's characters. Its
// behaviour (landing modes, sprint and walk requests) comes with the character movement; here it is the
// class that character components cache.
// Game thread only.
#pragma once

#include "Engine/GameFramework/CharacterMovementComponent.h"

class UGX_BaseCharacterMovementComponent : public UCharacterMovementComponent
{
	KCLASS(UGX_BaseCharacterMovementComponent, UCharacterMovementComponent)

public:
	UGX_BaseCharacterMovementComponent() = default;
};
