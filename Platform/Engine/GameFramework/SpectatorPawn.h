// ASpectatorPawn: the pawn of a player who watches (no gravity). Its root is a small collision sphere
// of the "Spectator" profile, so that it can be placed and moved like any pawn.
#pragma once

#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Pawn.h"

class ASpectatorPawn : public APawn
{
	KCLASS(ASpectatorPawn, APawn)

public:
	ASpectatorPawn();

	USphereComponent* GetCollisionComponent() const { return CollisionComponent; }

private:
	USphereComponent* MakeCollisionComponent()
	{
		USphereComponent* Sphere = CreateDefaultSubobject<USphereComponent>(FName(TEXT("CollisionComponent")));
		Sphere->SetSphereRadius(35.f, false);
		Sphere->SetCollisionProfileName(FName(TEXT("Spectator")), false);
		SetRootComponent(Sphere);
		return Sphere;
	}

	// Made while the pawn is constructed, before the constructor's body.
	USphereComponent* CollisionComponent = MakeCollisionComponent();
};
