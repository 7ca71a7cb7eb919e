#include "Engine/GameFramework/Pawn.h"

#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"

APawn::APawn()
{
	bReplicates = true;
	PrimaryActorTick.bCanEverTick = true;
}

void APawn::SetPlayerState(APlayerState* NewPlayerState)
{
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
}

void APawn::PossessedBy(AController* NewController)
{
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
}

void APawn::UnPossessed()
{
	if (PlayerState && PlayerState->GetPawn() == this)
	{
		PlayerState->SetPawnPrivate(nullptr);
	}
	PlayerState = nullptr;
	SetOwner(nullptr);
	Controller = nullptr;
	if (bReplicates)
	{
		SetRemoteRoleForBackwardsCompat(ROLE_SimulatedProxy);
	}
	ConsumeMovementInputVector();
}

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

bool APawn::IsLocallyControlled() const
{
	return Controller && Controller->IsLocalController();
}

bool APawn::IsPlayerControlled() const
{
	return PlayerState && !PlayerState->IsABot();
}

bool APawn::IsBotControlled() const
{
	return PlayerState && PlayerState->IsABot();
}

FRotator APawn::GetControlRotation() const
{
	return Controller ? Controller->GetControlRotation() : FRotator(0.0, 0.0, 0.0);
}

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
	ControlInputVector += WorldDirection * ScaleValue;
}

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
	if (Controller)
	{
		Controller->PawnPendingDestroy(this);
	}
	Super::Destroyed();
}
