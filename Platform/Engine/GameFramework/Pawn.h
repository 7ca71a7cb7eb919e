// APawn: an actor that a controller can possess. It carries the controller and player state of its
// possessor, gathers movement input for its movement component, and spawns its default controller
// (AIControllerClass) when asked.
// Game thread only.
#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/SubclassOf.h"

class AController;
class APlayerController;
class APlayerState;
class UPawnMovementComponent;

class APawn : public AActor
{
	KCLASS(APawn, AActor)

public:
	APawn();

	TSubclassOf<AController> AIControllerClass;
	// Yaw follows the controller's rotation.
	bool bUseControllerRotationYaw = true;
	bool bUseControllerRotationPitch = false;
	bool bUseControllerRotationRoll = false;

	AController* GetController() const { return Controller; }
	template <class T>
	T* GetController() const
	{
		return Cast<T>(Controller);
	}
	APlayerState* GetPlayerState() const { return PlayerState; }
	template <class T>
	T* GetPlayerState() const
	{
		return Cast<T>(PlayerState);
	}
	void SetPlayerState(APlayerState* NewPlayerState);
	virtual void OnRep_PlayerState() {}
	virtual void OnRep_Controller() {}

	// Possession hooks (the controller calls them).
	virtual void PossessedBy(AController* NewController);
	virtual void UnPossessed();
	virtual void Restart() {}
	// Spawns an AIControllerClass controller and possesses with it (authority, no controller yet).
	virtual void SpawnDefaultController();

	bool IsLocallyControlled() const;
	bool IsPlayerControlled() const;
	bool IsBotControlled() const;
	FRotator GetControlRotation() const;
	// Applies the controller's rotation to the actor as bUseControllerRotation* ask.
	virtual void FaceRotation(FRotator NewControlRotation, float DeltaTime = 0.f);

	// Movement input: summed over the frame, consumed by the movement component.
	virtual void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
	FVector GetPendingMovementInputVector() const { return ControlInputVector; }
	FVector GetLastMovementInputVector() const { return LastControlInputVector; }
	FVector ConsumeMovementInputVector();
	virtual UPawnMovementComponent* GetMovementComponent() const;
	virtual FVector GetVelocity() const;

	// Engine: the pawn's controller pointer without possession (replication on clients).
	void SetController(AController* InController) { Controller = InController; }

	void Destroyed() override;

protected:
	AController* Controller = nullptr;
	APlayerState* PlayerState = nullptr;
	FVector ControlInputVector = FVector::ZeroVector;
	FVector LastControlInputVector = FVector::ZeroVector;
};
