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

void UGX_PathFollowingComponent::FollowPathSegment(float DeltaTime)
{
	UPawnMovementComponent* MoveComp = GetMovementComponent();
	if (!Path.IsValid() || MoveComp == nullptr)
	{
		return;
	}
	const FVector Location = MoveComp->GetActorFeetLocation();
	const FVector Target = GetCurrentTargetLocation();
	bIsDecelerating = false;

	if (MoveComp->UseAccelerationForPathFollowing())
	{
		// The horizontal unit direction: height differences never reach the input.
		FVector MoveInput(Target.X - Location.X, Target.Y - Location.Y, 0.0);
		const double SizeSquared = MoveInput.SizeSquared2D();
		if (SizeSquared < 1e-8)
		{
			MoveInput = FVector::ZeroVector;
		}
		else if (SizeSquared != 1.0)
		{
			MoveInput *= 1.0 / FMath::Sqrt(SizeSquared);
		}
		if (bStopMovementOnFinish && MoveSegmentStartIndex >= DecelerationSegmentIndex)
		{
			const FVector PathEnd = Path->GetEndLocation();
			const double DistSquared = FVector::DistSquared(Location, PathEnd);
			if (DistSquared < double(CachedBrakingDistance) * double(CachedBrakingDistance))
			{
				bIsDecelerating = true;
				MoveInput *= FMath::Min(FMath::Sqrt(DistSquared) / CachedBrakingDistance, 1.0);
			}
		}
		PostProcessMove.ExecuteIfBound(this, MoveInput);
		ReceivePostProcessMoveInput(MoveInput);
		LastMoveInput = MoveInput;
		MoveComp->RequestPathMove(MoveInput);
		return;
	}

	// A frame of no time (or a negative one) asks for no move: the velocity would not be finite.
	if (DeltaTime <= 0.f)
	{
		return;
	}
	FVector MoveVelocity = (Target - Location) / DeltaTime;
	const bool bNotFollowingLastSegment = MoveSegmentStartIndex < Path->GetNumPoints() - 2;
	PostProcessMove.ExecuteIfBound(this, MoveVelocity);
	ReceivePostProcessMoveInput(MoveVelocity);
	LastMoveInput = MoveVelocity;
	MoveComp->RequestDirectMove(MoveVelocity, bNotFollowingLastSegment);
}
