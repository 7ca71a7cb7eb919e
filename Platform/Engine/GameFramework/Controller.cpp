/*
 * Ties a controller to one pawn and to a player state, and keeps both ends of those links in step.
 * Possess and UnPossess make the checks and broadcast the change, while the virtual OnPossess and
 * OnUnPossess do the linking through SetPawn. PostInitializeComponents enters the controller in
 * the world's list and may spawn its player state; Destroyed takes both back.
 */
#include "Engine/GameFramework/Controller.h"

#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"

KCLASS_DEFINE(AController, KPROPERTY_REPNOTIFY(PlayerState, OnRep_PlayerState))

AController::AController()
{
	bReplicates = true;
	bOnlyRelevantToOwner = true;
}

void AController::Possess(APawn* InPawn)
{
	if (!bCanPossessWithoutAuthority && !HasAuthority())
	{
		return;
	}
	if (!IsValid(InPawn) || InPawn->IsActorBeingDestroyed())
	{
		return;
	}
	if (InPawn == Pawn)
	{
		return;
	}
	APawn* const OldPawn = Pawn;
	if (Pawn)
	{
		// One change is reported for the swap: (old, new).
		OnUnPossess();
	}
	// The pawn's former controller goes through its full UnPossess, so its own listeners hear of
	// the loss before this controller takes the pawn.
	if (AController* PreviousController = InPawn->GetController())
	{
		if (PreviousController != this)
		{
			PreviousController->UnPossess();
		}
	}
	OnPossess(InPawn);
	// OnPossess is virtual and may leave Pawn unset. If pawn A was released and an override
	// declines B, listeners get (A, null).
	if (Pawn != OldPawn)
	{
		BroadcastPawnChanged(OldPawn, Pawn);
	}
}

void AController::UnPossess()
{
	APawn* const OldPawn = Pawn;
	if (!OldPawn)
	{
		return;
	}
	OnUnPossess();
	if (Pawn != OldPawn)
	{
		BroadcastPawnChanged(OldPawn, Pawn);
	}
}

void AController::OnPossess(APawn* InPawn)
{
	// Pawn is set before PossessedBy runs, and the control rotation matches the pawn's before
	// Restart, so both callbacks see the finished state.
	SetPawn(InPawn);
	InPawn->PossessedBy(this);
	SetControlRotation(InPawn->GetActorRotation());
	InPawn->Restart();
}

void AController::OnUnPossess()
{
	// The pawn is told while Pawn still points to it; SetPawn clears the link afterwards.
	if (Pawn)
	{
		Pawn->UnPossessed();
	}
	SetPawn(nullptr);
}

void AController::SetPawn(APawn* InPawn)
{
	Pawn = InPawn;
}

void AController::OnRep_Pawn()
{
	// On clients the pawn arrives by replication: take it as ours without possession.
	APawn* const NewPawn = Pawn;
	if (NewPawn)
	{
		NewPawn->SetController(this);
	}
}

void AController::OnRep_PlayerState()
{
	if (PlayerState)
	{
		PlayerState->ClientInitialize(this);
	}
}

void AController::BroadcastPawnChanged(APawn* OldPawn, APawn* NewPawn)
{
	OnPossessedPawnChanged.Broadcast(OldPawn, NewPawn);
}

void AController::InitPlayerState()
{
	UWorld* World = GetWorld();
	if (!World || !HasAuthority())
	{
		return;
	}
	const AGameModeBase* GameMode = World->GetAuthGameMode();
	// Without a game mode, or with its PlayerStateClass unset, the plain APlayerState is used.
	UClass* StateClass = GameMode && GameMode->PlayerStateClass ? GameMode->PlayerStateClass.Get() : APlayerState::StaticClass();
	FActorSpawnParameters Params;
	Params.Owner = this;
	const FTransform Identity;
	APlayerState* NewState = Cast<APlayerState>(World->SpawnActor(StateClass, &Identity, Params));
	if (NewState)
	{
		SetPlayerState(NewState);
		NewState->SetPlayerName(FString::Printf(TEXT("Player%d"), NewState->GetPlayerId()));
	}
}

void AController::SetPlayerState(APlayerState* InPlayerState)
{
	PlayerState = InPlayerState;
	if (Pawn)
	{
		Pawn->SetPlayerState(InPlayerState);
	}
}

void AController::CleanupPlayerState()
{
	if (PlayerState)
	{
		PlayerState->Destroy();
		PlayerState = nullptr;
	}
}

bool AController::IsLocalController() const
{
	const ENetMode NetMode = GetNetMode();
	if (NetMode == NM_Standalone)
	{
		return true;
	}
	if (NetMode == NM_Client && GetLocalRole() == ROLE_AutonomousProxy)
	{
		return true;
	}
	// A server's controller that no client drives.
	return GetRemoteRole() != ROLE_AutonomousProxy && GetLocalRole() == ROLE_Authority;
}

bool AController::IsPlayerController() const
{
	return IsA<APlayerController>();
}

void AController::PawnPendingDestroy(APawn* InPawn)
{
	// A notice about a pawn that is no longer the current one must not release its successor.
	if (InPawn == Pawn)
	{
		UnPossess();
	}
}

void AController::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	if (UWorld* World = GetWorld())
	{
		World->AddController(this);
	}
	if (bWantsPlayerState && !PlayerState)
	{
		InitPlayerState();
	}
}

void AController::Destroyed()
{
	if (HasAuthority())
	{
		if (UWorld* World = GetWorld())
		{
			if (AGameModeBase* GameMode = World->GetAuthGameMode())
			{
				// Logout comes first, while the pawn and player state are still attached for the
				// game mode to read.
				GameMode->Logout(this);
			}
		}
		UnPossess();
		CleanupPlayerState();
	}
	if (UWorld* World = GetWorld())
	{
		World->RemoveController(this);
	}
	Super::Destroyed();
}

void AController::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	if (Pawn)
	{
		Pawn->GetActorEyesViewPoint(OutLocation, OutRotation);
		return;
	}
	OutLocation = GetActorLocation();
	OutRotation = GetControlRotation();
}

void AController::SetIgnoreMoveInput(bool bNewMoveInput)
{
	// Calls nest: true, true, false leaves 1, so input stays ignored. Surplus false calls stop at
	// 0.
	IgnoreMoveInput = bNewMoveInput ? uint8(IgnoreMoveInput + 1) : uint8(IgnoreMoveInput > 0 ? IgnoreMoveInput - 1 : 0);
}

void AController::SetIgnoreLookInput(bool bNewLookInput)
{
	IgnoreLookInput = bNewLookInput ? uint8(IgnoreLookInput + 1) : uint8(IgnoreLookInput > 0 ? IgnoreLookInput - 1 : 0);
}
