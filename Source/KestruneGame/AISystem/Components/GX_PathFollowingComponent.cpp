/*
 * Gives the engine's path following a flat, unit-length steering direction, while start-up and
 * ticking pass straight through to the base class.
 */
#include "KestruneGame/AISystem/Components/GX_PathFollowingComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"

UGX_PathFollowingComponent::UGX_PathFollowingComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UGX_PathFollowingComponent::BeginPlay()
{
	Super::BeginPlay();
}

void UGX_PathFollowingComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
}

FVector UGX_PathFollowingComponent::GetPathMoveInput(const FVector& Location, const FVector& Target) const
{
	// The horizontal unit direction: height differences never reach the input.
	FVector MoveInput(Target.X - Location.X, Target.Y - Location.Y, 0.0);
	const double SizeSquared = MoveInput.SizeSquared2D();
	// Less than 0.0001 units apart horizontally, there is no usable direction and the division
	// below would blow up.
	if (SizeSquared < 1e-8)
	{
		return FVector::ZeroVector;
	}
	// An offset of (3, 4) has squared size 25 and is scaled by 1/5 to (0.6, 0.8).
	if (SizeSquared != 1.0)
	{
		MoveInput *= 1.0 / FMath::Sqrt(SizeSquared);
	}
	return MoveInput;
}
