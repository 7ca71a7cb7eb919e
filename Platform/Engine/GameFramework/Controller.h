// AController: the will behind a pawn — a player (APlayerController) or an AI. It possesses one pawn
// at a time and owns the player state.
//
// Possess (authority, or with bCanPossessWithoutAuthority): the old pawn is unpossessed, the
// pawn's PossessedBy runs, then OnPossess; OnPossessedPawnChanged broadcasts (old, new) whenever
// the pawn changes.
// Replication: the player state reaches the owning client (controllers are relevant only to their
// owner); there OnRep_PlayerState hands it the controller (APlayerState::ClientInitialize).
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Core/Math/Rotator.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/SubclassOf.h"

class APawn;
class APlayerState;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnPossessedPawnChanged, APawn*, OldPawn, APawn*, NewPawn);

class AController : public AActor
{
	KCLASS_DECLARE(AController, AActor)

public:
	AController();

	// Possession on machines without authority (clients driving their own copies).
	bool bCanPossessWithoutAuthority = false;
	// Whether InitPlayerState makes a player state for this controller.
	bool bWantsPlayerState = false;

	FOnPossessedPawnChanged OnPossessedPawnChanged;

	APawn* GetPawn() const { return Pawn; }
	template <class T>
	T* GetPawn() const
	{
		return Cast<T>(Pawn);
	}
	APlayerState* GetPlayerState() const { return PlayerState; }
	template <class T>
	T* GetPlayerState() const
	{
		return Cast<T>(PlayerState);
	}

	void Possess(APawn* InPawn);
	void UnPossess();
	// Sets the pawn without possession (replication of the pawn on clients).
	virtual void SetPawn(APawn* InPawn);
	// Spawns the player state of the game mode's PlayerStateClass (authority only).
	virtual void InitPlayerState();
	virtual void CleanupPlayerState();

	// Local: this machine decides for the controller (standalone, a listen server's own player, a
	// client's own controller).
	virtual bool IsLocalController() const;
	bool IsPlayerController() const;
	bool IsLocalPlayerController() const { return IsPlayerController() && IsLocalController(); }

	FRotator GetControlRotation() const { return ControlRotation; }
	virtual void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }
	// The pawn's eyes; without a pawn, the controller's location looking along its control rotation.
	void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;

	// Move and look input are ignored while set (each Set... call with true stacks one more level, one
	// with false takes one away; Reset... clears them all).
	virtual void SetIgnoreMoveInput(bool bNewMoveInput);
	void ResetIgnoreMoveInput() { IgnoreMoveInput = 0; }
	virtual bool IsMoveInputIgnored() const { return IgnoreMoveInput > 0; }
	// Starts loading the cache lines that IsMoveInputIgnored reads (the object's virtual table pointer,
	// the ignore count). A hint only: nothing is read.
	void PrefetchMoveInputState() const
	{
		FPlatformMisc::Prefetch(this);
		FPlatformMisc::Prefetch(&IgnoreMoveInput);
	}
	virtual void SetIgnoreLookInput(bool bNewLookInput);
	void ResetIgnoreLookInput() { IgnoreLookInput = 0; }
	virtual bool IsLookInputIgnored() const { return IgnoreLookInput > 0; }
	void ResetIgnoreInputFlags()
	{
		ResetIgnoreMoveInput();
		ResetIgnoreLookInput();
	}

	// The navigation filter class of the navigation queries this controller (or its pawn) makes
	// without naming one; none: the navigation data's default filter.
	virtual UClass* GetNavigationQueryFilterClass() const { return nullptr; }

	// The pawn left the game with this controller.
	virtual void PawnPendingDestroy(APawn* InPawn);

	void Destroyed() override;
	void PostInitializeComponents() override;

	// Replication hook of the pawn pointer (clients).
	virtual void OnRep_Pawn();
	// Replication hook of the player state (the owning client): the player state's ClientInitialize.
	virtual void OnRep_PlayerState();

	// Engine-internal: the player state's owner link.
	void SetPlayerState(APlayerState* InPlayerState);

protected:
	virtual void OnPossess(APawn* InPawn);
	virtual void OnUnPossess();

	APawn* Pawn = nullptr;
	APlayerState* PlayerState = nullptr;
	FRotator ControlRotation = FRotator(0.0, 0.0, 0.0);
	uint8 IgnoreMoveInput = 0;
	uint8 IgnoreLookInput = 0;

private:
	void BroadcastPawnChanged(APawn* OldPawn, APawn* NewPawn);
};
