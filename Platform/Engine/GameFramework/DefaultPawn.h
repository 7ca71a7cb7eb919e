// ADefaultPawn: a simple flying pawn. Its root is a collision sphere ("CollisionComponent", radius 35,
// profile "Pawn") moved by a UFloatingPawnMovement ("MovementComponent0"); its eyes are at its centre.
// Leaves out: the engine's visible mesh and its default input bindings.
// Game thread only.
#pragma once

#include "Engine/GameFramework/Pawn.h"

class UFloatingPawnMovement;
class USphereComponent;

class ADefaultPawn : public APawn
{
	KCLASS(ADefaultPawn, APawn)

public:
	ADefaultPawn();

	static FName CollisionComponentName;
	static FName MovementComponentName;

	USphereComponent* GetCollisionComponent() const { return CollisionComponent; }
	UPawnMovementComponent* GetMovementComponent() const override;

protected:
	USphereComponent* CollisionComponent = nullptr;
	UPawnMovementComponent* MovementComponent = nullptr;
};
