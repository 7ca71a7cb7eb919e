// APawn: an actor that a controller can possess. It carries the controller and player state of its
// possessor, gathers movement input for its movement component, and spawns its default controller
// (AIControllerClass) when asked.
//
// Replication: the controller and the player state travel to clients (the controller only to its
// owner). A client takes a replicated controller as that controller's pawn and reports the change
// through the controller's OnPossessedPawnChanged, as possession does on the server. Every change of
// the player state, set on the server or replicated, reaches OnPlayerStateChanged (new, old).
// Input: on the owning client of a local player, PawnClientRestart gives the pawn its input component
// (of the configured default input component class) and lets SetupPlayerInputComponent bind to it;
// unpossession destroys it.
// Game thread only.
#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/SubclassOf.h"

class AController;
class APlayerController;
class APlayerState;
class UInputComponent;
class UPawnMovementComponent;

class APawn : public AActor
{
	KCLASS_DECLARE(APawn, AActor)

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
	// The player state changed (on the server when it is set, on clients when it arrives).
	virtual void OnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState) {}

	// Possession hooks (the controller calls them).
	virtual void PossessedBy(AController* NewController);
	virtual void UnPossessed();
	// The pawn's controller changed: after possession and unpossession on the server, and on clients
	// when a different controller arrives by replication.
	virtual void NotifyControllerChanged() {}
	virtual void Restart() {}
	// On the owning client of a player-controlled pawn after a (re)start: Restart, then, for a local
	// player controller, the camera follows when it manages it automatically and the pawn gets its
	// input component when it has none.
	virtual void PawnClientRestart();
	// Binds the pawn's input to its newly created input component.
	virtual void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) {}
	// A new input component of the configured default input component class (see InputComponent.h).
	virtual UInputComponent* CreatePlayerInputComponent();
	virtual void DestroyPlayerInputComponent();
	// Spawns an AIControllerClass controller and possesses with it (authority, no controller yet).
	virtual void SpawnDefaultController();

	bool IsLocallyControlled() const;
	bool IsPlayerControlled() const;
	bool IsBotControlled() const;
	FRotator GetControlRotation() const;
	// Height of the eyes above the pawn's location.
	float BaseEyeHeight = 64.f;
	// Where the pawn looks: its controller's rotation, else its own.
	virtual FRotator GetViewRotation() const;
	void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
	// Applies the controller's rotation to the actor as bUseControllerRotation* ask.
	virtual void FaceRotation(FRotator NewControlRotation, float DeltaTime = 0.f);

	// Movement input: summed over the frame, consumed by the movement component. Ignored while the
	// controller ignores move input, unless bForce.
	virtual void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
	virtual bool IsMoveInputIgnored() const;
	// Rotation input for a local player controller (nothing for other controllers).
	virtual void AddControllerYawInput(float Val);
	virtual void AddControllerPitchInput(float Val);
	virtual void AddControllerRollInput(float Val);
	FVector GetPendingMovementInputVector() const { return ControlInputVector; }
	// Starts loading the cache lines that AddMovementInput reads and writes on this pawn (the controller
	// pointer, the pending input). A hint only: nothing is read.
	void PrefetchMovementInputState() const
	{
		FPlatformMisc::Prefetch(&Controller);
		FPlatformMisc::Prefetch(&ControlInputVector);
	}
	FVector GetLastMovementInputVector() const { return LastControlInputVector; }
	FVector ConsumeMovementInputVector();
	virtual UPawnMovementComponent* GetMovementComponent() const;
	virtual FVector GetVelocity() const;

	// The move-ignore list of the pawn: actors that sweeps of its root primitive skip
	// (UPrimitiveComponent::MoveIgnoreActors). Nothing happens without a primitive root.
	void MoveIgnoreActorAdd(AActor* ActorToIgnore);
	void MoveIgnoreActorRemove(AActor* ActorToIgnore);
	// The root primitive's move-ignore actors (empty without a primitive root).
	TArray<AActor*> GetMoveIgnoreActors() const;

	// Engine: the pawn's controller pointer without possession (replication on clients).
	void SetController(AController* InController) { Controller = InController; }

	void Destroyed() override;

protected:
	AController* Controller = nullptr;
	APlayerState* PlayerState = nullptr;
	FVector ControlInputVector = FVector::ZeroVector;
	FVector LastControlInputVector = FVector::ZeroVector;

private:
	void NotifyPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState);
	// Rep-notifies of the replicated controller and player state (clients).
	void HandleReplicatedController(AController* const& OldController);
	void HandleReplicatedPlayerState(APlayerState* const& OldPlayerState);
};
