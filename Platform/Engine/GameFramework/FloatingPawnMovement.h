// UFloatingPawnMovement: flying movement for pawns without gravity. Each tick the pawn's movement input
// (clamped to length 1) sets a desired velocity of MaxSpeed times the input; the velocity moves toward
// it by at most Acceleration per second (toward rest by Deceleration without input), and the updated
// component is swept by velocity times the frame's time, sliding along what blocks it.
// Leaves out: turning boost, network prediction (simulated proxies do not move; the server and the
// owning client move the pawn), root motion.
// Game thread only.
#pragma once

#include "Engine/GameFramework/CharacterMovementComponent.h"

class UFloatingPawnMovement : public UPawnMovementComponent
{
	KCLASS(UFloatingPawnMovement, UPawnMovementComponent, KPROPERTY(MaxSpeed, CPF_Edit), KPROPERTY(Acceleration, CPF_Edit),
		KPROPERTY(Deceleration, CPF_Edit))

public:
	UFloatingPawnMovement();

	float MaxSpeed = 1200.f;
	float Acceleration = 4000.f;
	float Deceleration = 8000.f;

	float GetMaxSpeed() const override { return MaxSpeed; }
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
	// The velocity of this frame from the consumed input.
	virtual void ApplyControlInputToVelocity(float DeltaTime);
};
