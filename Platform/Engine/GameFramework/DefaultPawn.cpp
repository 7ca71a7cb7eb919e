/*
 * Builds a pawn from a collision sphere and a movement component, and gives that component its
 * motion. Each tick, TickComponent has ApplyControlInputToVelocity turn the pending input into
 * Velocity, which MoveByVelocityAndSlide then applies.
 */
#include "Engine/GameFramework/DefaultPawn.h"

#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/FloatingPawnMovement.h"
#include "Physics/HitResult.h"

FName ADefaultPawn::CollisionComponentName(TEXT("CollisionComponent"));
FName ADefaultPawn::MovementComponentName(TEXT("MovementComponent0"));

ADefaultPawn::ADefaultPawn()
{
	BaseEyeHeight = 0.f;
	CollisionComponent = CreateDefaultSubobject<USphereComponent>(CollisionComponentName);
	CollisionComponent->SetSphereRadius(35.f, false);
	CollisionComponent->SetCollisionProfileName(FName(TEXT("Pawn")), false);
	SetRootComponent(CollisionComponent);

	MovementComponent = CreateDefaultSubobject<UFloatingPawnMovement>(MovementComponentName);
	// The moved component is also the root, so moving it carries the whole actor.
	MovementComponent->SetUpdatedComponent(CollisionComponent);
}

UPawnMovementComponent* ADefaultPawn::GetMovementComponent() const
{
	return MovementComponent;
}

UFloatingPawnMovement::UFloatingPawnMovement()
{
	PrimaryComponentTick.bCanEverTick = true;
}

namespace
{
	// Current moved toward Target by at most MaxStep.
	FVector MoveToward(const FVector& Current, const FVector& Target, double MaxStep)
	{
		const FVector Delta = Target - Current;
		const double Distance = Delta.Size();
		// Returning Target itself prevents overshoot, and the tiny-distance test keeps the
		// division below away from zero.
		if (Distance <= MaxStep || Distance <= UE_DOUBLE_SMALL_NUMBER)
		{
			return Target;
		}
		return Current + Delta * (MaxStep / Distance);
	}
}

void UFloatingPawnMovement::ApplyControlInputToVelocity(float DeltaTime)
{
	// Clamping keeps diagonals no faster than one axis: (1, 1, 0) shrinks to length 1, while 0.5
	// stays and asks for half of MaxSpeed.
	const FVector Input = ConsumeInputVector().GetClampedToMaxSize(1.0);
	if (Input.IsNearlyZero())
	{
		Velocity = MoveToward(Velocity, FVector::ZeroVector, double(FMath::Abs(Deceleration)) * DeltaTime);
		return;
	}
	const FVector Desired = Input * double(MaxSpeed);
	// With Acceleration 4000 and a 0.01 s tick the step is 40, so reaching 1200 from rest takes 30
	// ticks.
	Velocity = MoveToward(Velocity, Desired, double(FMath::Abs(Acceleration)) * DeltaTime);
}

void UFloatingPawnMovement::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!UpdatedComponent || !GetPawnOwner() || DeltaTime <= 0.f)
	{
		return;
	}
	if (GetPawnOwner()->GetLocalRole() == ROLE_SimulatedProxy)
	{
		return;
	}
	ApplyControlInputToVelocity(DeltaTime);
	MoveByVelocityAndSlide(DeltaTime);
}
