/*
 * Builds a character from a capsule root and a movement component that moves it, and passes
 * requests and network state between them. Jump, crouch and launch calls do no moving here: they
 * set flags or hand a velocity to the movement component. Client input enters through
 * ServerMoveInput, is checked, and is then stored on that component. In the other direction,
 * GatherReplicatedMovement packs the resulting state into one struct, and
 * OnRep_ReplicatedCharacterMovement applies it on copies without authority.
 */
#include "Engine/GameFramework/Character.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/GameFrameworkLog.h"

FName ACharacter::CapsuleComponentName(TEXT("CollisionCylinder"));
FName ACharacter::CharacterMovementComponentName(TEXT("CharMoveComp"));

KCLASS_DEFINE(ACharacter, KPROPERTY_REPNOTIFY(ReplicatedCharacterMovement, OnRep_ReplicatedCharacterMovement))

FCharacterServerCalls& FCharacterServerCalls::Get()
{
	// Built on the first call and shared by all characters, so a MoveInput set here reroutes every
	// ServerMoveInput.
	static FCharacterServerCalls Calls;
	return Calls;
}

void ACharacter::ServerMoveInput(FVector Input, uint8 Flags, float ClientDeltaTime)
{
	// With no MoveInput bound, the move is run directly in this process, through the same checks.
	if (const FCharacterServerCalls& Calls = FCharacterServerCalls::Get(); Calls.MoveInput)
	{
		Calls.MoveInput(this, Input, Flags, ClientDeltaTime);
	}
	else
	{
		ServerMoveInput_Implementation(Input, Flags, ClientDeltaTime);
	}
}

ACharacter::ACharacter() : ACharacter(UCharacterMovementComponent::StaticClass())
{
}

ACharacter::ACharacter(UClass* MovementComponentClass)
{
	CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(CapsuleComponentName);
	CapsuleComponent->SetCapsuleSize(34.f, 88.f, false);
	CapsuleComponent->SetCollisionProfileName(FName(TEXT("Pawn")), false);
	SetRootComponent(CapsuleComponent);

	// A null or unrelated class falls back to the base movement class, so the typed NewObject
	// below gets a class that fits.
	if (!MovementComponentClass || !MovementComponentClass->IsChildOf(UCharacterMovementComponent::StaticClass()))
	{
		MovementComponentClass = UCharacterMovementComponent::StaticClass();
	}
	EObjectFlags SubFlags = RF_DefaultSubObject;
	// The component of the class default object is itself a template, so it carries the archetype
	// flag too.
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		SubFlags |= RF_ArchetypeObject;
	}
	CharacterMovement = NewObject<UCharacterMovementComponent>(this, MovementComponentClass, CharacterMovementComponentName, SubFlags);
	CharacterMovement->SetUpdatedComponent(CapsuleComponent);
}

UPawnMovementComponent* ACharacter::GetMovementComponent() const
{
	return CharacterMovement;
}

void ACharacter::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// The standing height is read after subclasses and spawn setup may have resized the capsule; a
	// crouched capsule must not overwrite it.
	if (CapsuleComponent && !bIsCrouched)
	{
		DefaultHalfHeight = CapsuleComponent->GetUnscaledCapsuleHalfHeight();
	}
}

void ACharacter::Jump()
{
	// Only records the request; CanJumpInternal is not consulted here.
	bPressedJump = true;
}

void ACharacter::StopJumping()
{
	bPressedJump = false;
}

bool ACharacter::CanJumpInternal() const
{
	if (!CharacterMovement || !CharacterMovement->CanAttemptJump())
	{
		return false;
	}
	// Falling without having jumped counts as the first jump.
	if (JumpCurrentCount == 0 && CharacterMovement->IsFalling())
	{
		// Walking off a ledge uses up the first jump: with JumpMaxCount 1 this gives 1 < 1, no
		// jump, and with 2 it gives 1 < 2, one jump in the air.
		return JumpCurrentCount + 1 < JumpMaxCount;
	}
	return JumpCurrentCount < JumpMaxCount;
}

bool ACharacter::CanCrouch() const
{
	return !bIsCrouched && CharacterMovement && CharacterMovement->CanEverCrouch();
}

void ACharacter::Crouch()
{
	if (CharacterMovement && CanCrouch())
	{
		CharacterMovement->bWantsToCrouch = true;
	}
}

void ACharacter::UnCrouch()
{
	// Unlike Crouch, this does not look at bIsCrouched, so it also withdraws a crouch that was
	// requested but has not happened yet.
	if (CharacterMovement)
	{
		CharacterMovement->bWantsToCrouch = false;
	}
}

void ACharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
	if (!CharacterMovement)
	{
		return;
	}
	// An axis without override adds to the current velocity. Launching (0, 0, 500) at velocity
	// (300, 0, -200) with only bZOverride gives (300, 0, 500).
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
	// Leaving the ground keeps the count, so jumps add up until a mode other than falling begins.
	// The reset comes before the broadcast, so listeners see the new count.
	if (CharacterMovement && !CharacterMovement->IsFalling())
	{
		JumpCurrentCount = 0;
	}
	MovementModeChangedDelegate.Broadcast(this, PrevMovementMode, PreviousCustomMode);
}

UPrimitiveComponent* ACharacter::GetMovementBase() const
{
	return BasedMovementBase.Get();
}

void ACharacter::SetBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
	UPrimitiveComponent* const OldBase = BasedMovementBase.Get();
	// Standing on oneself is no base.
	if (NewBase && NewBase->GetOwner() == this)
	{
		NewBase = nullptr;
	}
	BasedMovementBase = NewBase;
	BasedMovementBoneName = NewBase ? BoneName : NAME_None;
	// Compared after the self check, so passing an own component while there is no base notifies
	// nobody. The new base is already stored when OnBaseChanged receives the old one.
	if (bNotifyActor && OldBase != NewBase)
	{
		OnBaseChanged(OldBase);
	}
}

void ACharacter::ServerMoveInput_Implementation(FVector Input, uint8 Flags, float ClientDeltaTime)
{
	// Must come before the range test: comparisons with NaN are false, so a NaN frame time would
	// pass it.
	if (Input.ContainsNaN() || !FMath::IsFinite(ClientDeltaTime))
	{
		UE_LOG(LogCharacterMovement, Warning, TEXT("ServerMoveInput: dropped a move of %s with values that are not finite"), *GetName());
		return;
	}
	if (ClientDeltaTime <= 0.f || !CharacterMovement || ClientDeltaTime > CharacterMovement->MaxClientDeltaTime)
	{
		UE_LOG(LogCharacterMovement, Warning, TEXT("ServerMoveInput: dropped a move of %s with a frame time of %f s"), *GetName(),
			double(ClientDeltaTime));
		return;
	}
	// One unknown bit drops the whole move instead of being masked off; the input stored earlier
	// stays as it was.
	if ((Flags & ~(MoveFlag_Jump | MoveFlag_WantsCrouch)) != 0)
	{
		UE_LOG(LogCharacterMovement, Warning, TEXT("ServerMoveInput: dropped a move of %s with unknown flags %u"), *GetName(), uint32(Flags));
		return;
	}
	// Longer input is cut to unit length, (3, 4, 0) becoming (0.6, 0.8, 0), while shorter input
	// keeps its partial strength.
	if (Input.SizeSquared() > 1.0)
	{
		Input = Input.GetSafeNormal();
	}
	CharacterMovement->SetClientMovementInput(Input, (Flags & MoveFlag_Jump) != 0);
	CharacterMovement->bWantsToCrouch = (Flags & MoveFlag_WantsCrouch) != 0 && CharacterMovement->CanEverCrouch();
}

void ACharacter::GatherReplicatedMovement()
{
	if (!CharacterMovement)
	{
		return;
	}
	FRepCharacterMovement State;
	State.Location = GetActorLocation();
	State.Rotation = GetActorRotation();
	State.Velocity = CharacterMovement->Velocity;
	State.MovementMode = uint8(CharacterMovement->MovementMode);
	State.CustomMovementMode = CharacterMovement->CustomMovementMode;
	State.bIsCrouched = bIsCrouched;
	ReplicatedCharacterMovement = State;
}

void ACharacter::OnRep_ReplicatedCharacterMovement()
{
	// The authority is the source of this state, so it never applies it to itself.
	if (!CharacterMovement || HasAuthority())
	{
		return;
	}
	const FRepCharacterMovement& State = ReplicatedCharacterMovement;
	// The mode arrives as a plain byte; the bound keeps the cast to EMovementMode below within the
	// enum.
	if (State.Location.ContainsNaN() || State.Velocity.ContainsNaN() || State.MovementMode >= uint8(MOVE_MAX))
	{
		UE_LOG(LogCharacterMovement, Warning, TEXT("Dropped a movement update of %s with invalid values"), *GetName());
		return;
	}
	// Crouching is settled before the transform is set, so the received location has the last word
	// over any shift from resizing the capsule.
	if (State.bIsCrouched != bIsCrouched)
	{
		if (State.bIsCrouched)
		{
			CharacterMovement->Crouch(true);
		}
		else
		{
			CharacterMovement->UnCrouch(true);
		}
	}
	SetActorLocationAndRotation(State.Location, State.Rotation);
	CharacterMovement->Velocity = State.Velocity;
	CharacterMovement->SetMovementMode(EMovementMode(State.MovementMode), State.CustomMovementMode);
	// Called last, so the movement component sees the complete new state.
	CharacterMovement->OnNetworkMovementUpdate();
}
