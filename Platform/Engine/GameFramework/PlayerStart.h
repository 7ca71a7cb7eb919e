// APlayerStart: a place where players' pawns start (its capsule gives the space a character needs),
// optionally named by PlayerStartTag for portals.
#pragma once

#include "Core/String/Name.h"
#include "Engine/GameFramework/Actor.h"

class UCapsuleComponent;

class APlayerStart : public AActor
{
	KCLASS(APlayerStart, AActor, KPROPERTY(PlayerStartTag, CPF_Edit))

public:
	APlayerStart();

	FName PlayerStartTag;

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }

private:
	UCapsuleComponent* CapsuleComponent = nullptr;
};
