// UGX_DroneMovementComponent: the drone's floating movement. FlyRadius is a setting that nothing reads.
// Game thread only.
#pragma once

#include "Engine/GameFramework/FloatingPawnMovement.h"

class UGX_DroneMovementComponent : public UFloatingPawnMovement
{
	KCLASS(UGX_DroneMovementComponent, UFloatingPawnMovement, KPROPERTY(FlyRadius, CPF_Edit))

public:
	UGX_DroneMovementComponent() = default;

	double GetFlyRadius() const { return FlyRadius; }

private:
	double FlyRadius = 1000.0;
};
