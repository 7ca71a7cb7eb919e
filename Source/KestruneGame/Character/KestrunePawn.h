// AKestrunePawn: the project's plain pawn: it can tick, and its player-input setup binds nothing.
// Game thread only.
#pragma once

#include "Engine/GameFramework/Pawn.h"

class AKestrunePawn : public APawn
{
	KCLASS(AKestrunePawn, APawn)

public:
	AKestrunePawn();

	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override {}
	// The actor location lowered by the base eye height.
	FVector GetNavAgentLocation() const { return GetActorLocation() - FVector(0.0, 0.0, double(BaseEyeHeight)); }
};
