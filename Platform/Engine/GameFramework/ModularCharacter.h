// AModularPawn and AModularCharacter: pawns that take part in the component manager.
#pragma once

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"

class AModularPawn : public APawn
{
	KCLASS(AModularPawn, APawn)

public:
	AModularPawn() = default;

	void PreInitializeComponents() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};

class AModularCharacter : public ACharacter
{
	KCLASS(AModularCharacter, ACharacter)

public:
	AModularCharacter() = default;
	// With a movement component of another class (see ACharacter).
	explicit AModularCharacter(UClass* MovementComponentClass) : ACharacter(MovementComponentClass) {}

	void PreInitializeComponents() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
