/*
 * Keeps three links in step: a pawn, the controller that possesses it, and that controller's
 * player state. On the server the links change through PossessedBy and UnPossessed; on clients the
 * two replicated pointers arrive first and their handlers then repair the back pointers and raise
 * the same notifications. Input takes a separate path: AddMovementInput accumulates a vector that
 * ConsumeMovementInputVector hands over and clears, while rotation input is passed on to a local
 * player controller. PawnClientRestart builds the input component that UnPossessed tears down
 * again.
 */
#include "Engine/GameFramework/Pawn.h"

#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Components/InputComponent.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"

// Both handlers run with the member already holding the new value and receive the previous one as
// their argument, which is how they can undo the old link.
KCLASS_DEFINE(APawn,
	KPROPERTY_REPNOTIFY(Controller, HandleReplicatedController),
	KPROPERTY_REPNOTIFY(PlayerState, HandleReplicatedPlayerState))

APawn::APawn()
{
	bReplicates = true;
	PrimaryActorTick.bCanEverTick = true;
}

// The old state is released only while it still names this pawn; if it has already moved to
// another pawn, clearing it would break that newer link. OnRep_PlayerState runs even when the same
// state is set again, whereas OnPlayerStateChanged runs only for a real change.
void APawn::SetPlayerState(APlayerState* NewPlayerState)
{
	APlayerState* const OldPlayerState = PlayerState;
	if (PlayerState && PlayerState->GetPawn() == this)
	{
		PlayerState->SetPawnPrivate(nullptr);
	}
	PlayerState = NewPlayerState;
	if (PlayerState)
	{
		PlayerState->SetPawnPrivate(this);
	}
	OnRep_PlayerState();
	NotifyPlayerStateChanged(PlayerState, OldPlayerState);
}

void APawn::NotifyPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState)
{
	if (NewPlayerState != OldPlayerState)
	{
		OnPlayerStateChanged(NewPlayerState, OldPlayerState);
	}
}

// Client counterpart of SetPlayerState. PlayerState is already the new pointer here, so only the
// back pointers and the notifications remain to be done.
void APawn::HandleReplicatedPlayerState(APlayerState* const& OldPlayerState)
{
	APlayerState* const Previous = OldPlayerState;
	if (Previous && Previous->GetPawn() == this)
	{
		Previous->SetPawnPrivate(nullptr);
	}
	if (PlayerState)
	{
		PlayerState->SetPawnPrivate(this);
	}
	OnRep_PlayerState();
	NotifyPlayerStateChanged(PlayerState, Previous);
}

void APawn::HandleReplicatedController(AController* const& OldController)
{
	AController* const Previous = OldController;
	// The previous controller lets go of this pawn: possession moved away from it on the server.
	if (Previous && Previous != Controller && Previous->GetPawn() == this)
	{
		Previous->SetPawn(nullptr);
		Previous->OnPossessedPawnChanged.Broadcast(this, nullptr);
	}
	// Skipped when the controller already holds this pawn, for example after a client restart
	// linked the two, so the change is not broadcast twice.
	if (Controller && Controller->GetPawn() != this)
	{
		APawn* const ControllersOldPawn = Controller->GetPawn();
		Controller->SetPawn(this);
		// For a player controller this may complete a ClientRestart that was waiting for its pawn.
		// It needs Controller on this side and SetPawn on the other to be in place, and it runs
		// before listeners hear of the change below.
		Controller->OnRep_Pawn();
		Controller->OnPossessedPawnChanged.Broadcast(ControllersOldPawn, this);
	}
	OnRep_Controller();
	if (Previous != Controller)
	{
		NotifyControllerChanged();
	}
}

// A controller without a player state leaves the pawn's current PlayerState untouched.
// NotifyControllerChanged comes last, so overrides see the new owner, controller, player state and
// remote role together; possessing again with the same controller does not raise it.
void APawn::PossessedBy(AController* NewController)
{
	AController* const OldController = Controller;
	SetOwner(NewController);
	Controller = NewController;
	if (Controller && Controller->GetPlayerState())
	{
		SetPlayerState(Controller->GetPlayerState());
	}
	if (const APlayerController* PC = Cast<APlayerController>(NewController))
	{
		// The owning client drives this pawn.
		if (GetNetMode() != NM_Standalone && !PC->IsLocalController())
		{
			SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
		}
	}
	if (OldController != Controller)
	{
		NotifyControllerChanged();
	}
}

// The old pointers are saved and the members cleared before any notification, so
// OnPlayerStateChanged and NotifyControllerChanged already find the pawn without controller or
// player state. OnRep_PlayerState is not called on this path.
void APawn::UnPossessed()
{
	if (PlayerState && PlayerState->GetPawn() == this)
	{
		PlayerState->SetPawnPrivate(nullptr);
	}
	APlayerState* const OldPlayerState = PlayerState;
	AController* const OldController = Controller;
	PlayerState = nullptr;
	SetOwner(nullptr);
	Controller = nullptr;
	DestroyPlayerInputComponent();
	NotifyPlayerStateChanged(nullptr, OldPlayerState);
	if (bReplicates)
	{
		// Takes back the autonomous role that PossessedBy may have given for a remote player,
		// since no client drives the pawn any more.
		SetRemoteRoleForBackwardsCompat(ROLE_SimulatedProxy);
	}
	// Called for its side effect: input still pending from the old controller must not move the
	// pawn under the next one.
	ConsumeMovementInputVector();
	if (OldController)
	{
		NotifyControllerChanged();
	}
}

void APawn::MoveIgnoreActorAdd(AActor* ActorToIgnore)
{
	if (UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(GetRootComponent()))
	{
		Root->IgnoreActorWhenMoving(ActorToIgnore, true);
	}
}

void APawn::MoveIgnoreActorRemove(AActor* ActorToIgnore)
{
	if (UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(GetRootComponent()))
	{
		Root->IgnoreActorWhenMoving(ActorToIgnore, false);
	}
}

TArray<AActor*> APawn::GetMoveIgnoreActors() const
{
	const UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(GetRootComponent());
	return Root ? Root->MoveIgnoreActors : TArray<AActor*>();
}

// Does nothing on clients, for a pawn that already has a controller, or without a class to spawn.
// The controller appears at the pawn's own location and rotation and then possesses it.
void APawn::SpawnDefaultController()
{
	if (Controller || !HasAuthority() || !AIControllerClass)
	{
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const FTransform SpawnTransform(GetActorRotation(), GetActorLocation());
	AController* NewController = Cast<AController>(World->SpawnActor(AIControllerClass.Get(), &SpawnTransform));
	if (NewController)
	{
		NewController->Possess(this);
	}
}

void APawn::PawnClientRestart()
{
	Restart();
	APlayerController* PC = Cast<APlayerController>(Controller);
	if (!PC || !PC->IsLocalController())
	{
		return;
	}
	if (PC->GetAutoManageActiveCameraTarget())
	{
		PC->AutoManageActiveCameraTarget(this);
	}
	// An existing component is kept, so a second restart does not bind the same input twice.
	// Bindings are made before the component is registered.
	if (!InputComponent)
	{
		InputComponent = CreatePlayerInputComponent();
		if (InputComponent)
		{
			SetupPlayerInputComponent(InputComponent);
			InputComponent->RegisterComponent();
		}
	}
}

UInputComponent* APawn::CreatePlayerInputComponent()
{
	return NewObject<UInputComponent>(this, UInputComponent::GetDefaultInputComponentClass(), FName(TEXT("PawnInputComponent0")));
}

void APawn::DestroyPlayerInputComponent()
{
	if (InputComponent)
	{
		InputComponent->DestroyComponent();
		InputComponent = nullptr;
	}
}

bool APawn::IsLocallyControlled() const
{
	return Controller && Controller->IsLocalController();
}

// Answers from the player state, not from the controller's class. A pawn without a player state is
// therefore neither player controlled nor bot controlled, even if it has a controller.
bool APawn::IsPlayerControlled() const
{
	return PlayerState && !PlayerState->IsABot();
}

bool APawn::IsBotControlled() const
{
	return PlayerState && PlayerState->IsABot();
}

// Without a controller this gives the zero rotation, while GetViewRotation falls back to the
// actor's own.
FRotator APawn::GetControlRotation() const
{
	return Controller ? Controller->GetControlRotation() : FRotator(0.0, 0.0, 0.0);
}

FRotator APawn::GetViewRotation() const
{
	return Controller ? Controller->GetControlRotation() : GetActorRotation();
}

void APawn::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	// The eye offset runs along world Z whatever the pawn's rotation. With the default height of
	// 64, a pawn at Z 100 looks from Z 164.
	OutLocation = GetActorLocation() + FVector(0.0, 0.0, double(BaseEyeHeight));
	OutRotation = GetViewRotation();
}

// Copies only the enabled axes and keeps the actor's value on the others. With the default flags,
// a control rotation of pitch 30, yaw 90 turns an actor at pitch 0, yaw 10 to pitch 0, yaw 90.
void APawn::FaceRotation(FRotator NewControlRotation, float DeltaTime)
{
	if (!bUseControllerRotationPitch && !bUseControllerRotationYaw && !bUseControllerRotationRoll)
	{
		return;
	}
	FRotator Current = GetActorRotation();
	if (bUseControllerRotationPitch)
	{
		Current.Pitch = NewControlRotation.Pitch;
	}
	if (bUseControllerRotationYaw)
	{
		Current.Yaw = NewControlRotation.Yaw;
	}
	if (bUseControllerRotationRoll)
	{
		Current.Roll = NewControlRotation.Roll;
	}
	SetActorRotation(Current);
}

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
	if (bForce || !IsMoveInputIgnored())
	{
		// Calls add up and the sum is not normalised here: (1,0,0) at scale 1 followed by (0,1,0)
		// at scale 0.5 leaves (1,0.5,0) pending.
		ControlInputVector += WorldDirection * ScaleValue;
	}
}

bool APawn::IsMoveInputIgnored() const
{
	return Controller && Controller->IsMoveInputIgnored();
}

void APawn::AddControllerYawInput(float Val)
{
	APlayerController* PC = Cast<APlayerController>(Controller);
	if (Val != 0.f && PC && PC->IsLocalController())
	{
		PC->AddYawInput(Val);
	}
}

void APawn::AddControllerPitchInput(float Val)
{
	APlayerController* PC = Cast<APlayerController>(Controller);
	if (Val != 0.f && PC && PC->IsLocalController())
	{
		PC->AddPitchInput(Val);
	}
}

void APawn::AddControllerRollInput(float Val)
{
	APlayerController* PC = Cast<APlayerController>(Controller);
	if (Val != 0.f && PC && PC->IsLocalController())
	{
		PC->AddRollInput(Val);
	}
}

// Moves the pending sum into LastControlInputVector and returns it. A second call with no new
// input in between returns zero and also resets the last vector to zero.
FVector APawn::ConsumeMovementInputVector()
{
	LastControlInputVector = ControlInputVector;
	ControlInputVector = FVector::ZeroVector;
	return LastControlInputVector;
}

UPawnMovementComponent* APawn::GetMovementComponent() const
{
	return FindComponentByClass<UPawnMovementComponent>();
}

FVector APawn::GetVelocity() const
{
	const UPawnMovementComponent* Movement = GetMovementComponent();
	return Movement ? Movement->Velocity : FVector::ZeroVector;
}

void APawn::Destroyed()
{
	// The controller is told before the base class finishes the destruction, while this pawn's
	// link to it still exists.
	if (Controller)
	{
		Controller->PawnPendingDestroy(this);
	}
	Super::Destroyed();
}
