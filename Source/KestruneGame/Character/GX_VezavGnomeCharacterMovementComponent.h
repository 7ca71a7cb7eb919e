// UGX_VezavGnomeCharacterMovementComponent: the gnomes' movement component (custom modes climbing,
// sliding, flight and external come with the character movement); here it is the class that character
// components cache.
// Game thread only.
#pragma once

#include "KestruneGame/Character/GX_BaseCharacterMovementComponent.h"

class UGX_VezavGnomeCharacterMovementComponent : public UGX_BaseCharacterMovementComponent
{
	KCLASS(UGX_VezavGnomeCharacterMovementComponent, UGX_BaseCharacterMovementComponent)

public:
	UGX_VezavGnomeCharacterMovementComponent() = default;

	// Normal of the water surface the gnome swims in (set by script; read by the walk component).
	FVector WaterNormal = FVector::ZeroVector;
	// Velocity of the water current.
	FVector SwimStreamVelocity = FVector::ZeroVector;
};
