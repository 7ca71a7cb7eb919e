// AGX_DronePawn: a free-flying camera pawn that a player launches from the gnome and flies around the
// world on this machine only. InitializeDrone takes the view and pushes the drone's input component on
// top of the controller's input stack (the controller keeps possessing its character, which gets no
// input meanwhile); EjectDrone removes the four bindings, the input component and the mapping context,
// asks the character to reset its camera and destroys the drone.
// Launching a drone that already flies keeps its single stack entry and bindings (with a warning).
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/GameFramework/Pawn.h"

class APlayerController;
class UEnhancedInputLocalPlayerSubsystem;
class UInputAction;
class UInputMappingContext;
class UPawnMovementComponent;
class USphereComponent;
struct FInputActionValue;

class AGX_DronePawn : public APawn
{
	KCLASS_DECLARE(AGX_DronePawn, APawn)

public:
	AGX_DronePawn();

	// Per-axis factor of move input: X forward, Y right, Z up.
	FVector AxisModifiers = FVector(1.0, 1.0, 1.0);
	UPawnMovementComponent* MovementComponent = nullptr;
	USphereComponent* CollisionComponent = nullptr;
	UInputMappingContext* InputMappingContext = nullptr;
	UInputAction* MovementInputAction = nullptr;
	UInputAction* LookInputAction = nullptr;
	UInputAction* EjectDroneAction = nullptr;
	UInputAction* ScrollInputAction = nullptr;
	// Look rate in degrees per second at full input.
	double BaseTurnRate = 50.0;
	APawn* OriginalPawn = nullptr;
	uint32 MovementHandle = 0;
	uint32 LookHandle = 0;
	uint32 EjectDroneHandle = 0;
	uint32 ScrollHandle = 0;
	float GlobalSpeedModifier = 1.f;

	void InitializeDrone(APawn* InOriginalPawn, APlayerController* InPlayerController);
	void EjectDrone();
	// Whether the drone's input is set up and on the controller's stack.
	bool IsFlying() const { return bFlying; }

	UPawnMovementComponent* GetMovementComponent() const override { return MovementComponent; }
	// Stores the controller only: the drone is never possessed on a server.
	void PossessedBy(AController* NewController) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

protected:
	// Script event of a controller change.
	virtual void ReceivePossessed(AController* NewController) {}

	// The input handlers SetupPlayerInputComponent binds.
	void Move(const FInputActionValue& Value);
	void Look(const FInputActionValue& Value);
	void Scroll(const FInputActionValue& Value);

private:
	UEnhancedInputLocalPlayerSubsystem* GetInputSubsystem(const APlayerController* PlayerController) const;

	bool bFlying = false;
};
