// UGnomeMovementComponentDataAsset: the gnome movement settings of a character kind, copied into the
// gnome movement component (and the engine movement settings under it) at every input setup.
#pragma once

#include "Core/Math/Rotator.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"

class UCurveFloat;
class UInputMappingContext;

class UGnomeMovementComponentDataAsset : public UCharacterComponentDataAsset
{
	KCLASS_DECLARE(UGnomeMovementComponentDataAsset, UCharacterComponentDataAsset)

public:
	UGnomeMovementComponentDataAsset() = default;

	UInputMappingContext* InputMappingContextCamera = nullptr;
	UInputMappingContext* InputMappingContextWalking = nullptr;
	UInputMappingContext* InputMappingContextClimbing = nullptr;
	UInputMappingContext* InputMappingContextFlight = nullptr;
	UInputMappingContext* InputMappingContextSlide = nullptr;
	UInputMappingContext* InputMappingContextExternal = nullptr;
	float MaxStepHeight = 5.f;
	// In degrees from the horizontal; a steeper surface does not count as floor to walk on.
	float WalkableFloorAngle = 50.f;
	float MaxWalkSpeed = 400.f;
	float MaxWalkSpeedCrouched = 150.f;
	// Half the height of the crouched capsule, so 35 gives a capsule 70 units tall.
	float CrouchedHalfHeight = 35.f;
	float AirControl = 0.4f;
	float MaxSwimSpeed = 128.f;
	// In the engine's swimming 1 is neutral, so a value of 2 pushes the body up.
	float Buoyancy = 2.f;
	// Pitch, yaw and roll in degrees per second: only yaw turns, and 900 makes a half turn in 0.2
	// seconds.
	FRotator RotationRate = FRotator(0.0, 900.0, 0.0);
	bool OrientRotationToMovement = true;
	UCurveFloat* HighVelocityNormalizedWalkingControl = nullptr;
	float HighVelocityThreshold = 700.f;
	float GroundFrictionNoControl = 0.1f;
	// Seconds in the air, rising over the three thresholds: with these defaults, 1.5 seconds is
	// past the hard one but short of the critical one.
	float NormalLanding_RequiredTimeInAir = 0.8f;
	float HardLanding_RequiredTimeInAir = 1.3f;
	float CriticalLanding_RequiredTimeInAir = 1.7f;
};
