#include "Engine/GameFramework/Character.h"

#include "Engine/Collision/ShapeComponent.h"

FName ACharacter::CapsuleComponentName(TEXT("CollisionCylinder"));
FName ACharacter::CharacterMovementComponentName(TEXT("CharMoveComp"));

ACharacter::ACharacter()
{
	CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(CapsuleComponentName);
	CapsuleComponent->SetCapsuleSize(34.f, 88.f, false);
	CapsuleComponent->SetCollisionProfileName(FName(TEXT("Pawn")), false);
	SetRootComponent(CapsuleComponent);

	CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>(CharacterMovementComponentName);
	CharacterMovement->SetUpdatedComponent(CapsuleComponent);
}

UPawnMovementComponent* ACharacter::GetMovementComponent() const
{
	return CharacterMovement;
}

void ACharacter::Jump()
{
	bPressedJump = true;
}

void ACharacter::StopJumping()
{
	bPressedJump = false;
}

bool ACharacter::CanJumpInternal() const
{
	return CharacterMovement && CharacterMovement->IsMovingOnGround();
}

void ACharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
	if (!CharacterMovement)
	{
		return;
	}
	FVector Final = LaunchVelocity;
	const FVector Current = CharacterMovement->Velocity;
	if (!bXYOverride)
	{
		Final.X += Current.X;
		Final.Y += Current.Y;
	}
	if (!bZOverride)
	{
		Final.Z += Current.Z;
	}
	CharacterMovement->Launch(Final);
}

void ACharacter::Landed(const FHitResult& Hit)
{
	LandedDelegate.Broadcast(Hit);
}

void ACharacter::OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode)
{
	MovementModeChangedDelegate.Broadcast(this, PrevMovementMode, PreviousCustomMode);
}
