// Small records of an agent of the navigation grid: the path follower's view of its agent, an on-screen
// navigation message, and the blocked-tile report count of the character navigation component.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/Object.h"

struct FAgentMovementData
{
	KSTRUCT(FAgentMovementData,
		KPROPERTY(CurrentTile, CPF_BlueprintVisible), KPROPERTY(CurrentGridTile, CPF_BlueprintVisible),
		KPROPERTY(CurrentLocation, CPF_BlueprintVisible), KPROPERTY(ForwardVector, CPF_BlueprintVisible),
		KPROPERTY(BreakingDistance, CPF_BlueprintVisible), KPROPERTY(IsAccelerationBased, CPF_BlueprintVisible),
		KPROPERTY(ShouldDecelerate, CPF_BlueprintVisible))

	FKestruneTile CurrentTile;
	FKestruneTile CurrentGridTile;
	FVector CurrentLocation = FVector::ZeroVector;
	FVector ForwardVector = FVector::ZeroVector;
	float BreakingDistance = 5.f;
	bool IsAccelerationBased = true;
	bool ShouldDecelerate = false;

	FAgentMovementData() = default;
	FAgentMovementData(const FKestruneTile& InCurrentTile, const FKestruneTile& InCurrentGridTile, const FVector& InCurrentLocation,
		const FVector& InForwardVector, float InBreakingDistance, bool bInIsAccelerationBased, bool bInShouldDecelerate)
		: CurrentTile(InCurrentTile), CurrentGridTile(InCurrentGridTile), CurrentLocation(InCurrentLocation),
		  ForwardVector(InForwardVector), BreakingDistance(InBreakingDistance), IsAccelerationBased(bInIsAccelerationBased),
		  ShouldDecelerate(bInShouldDecelerate)
	{
	}
};

struct FNavigationOnScreenMessages
{
	KSTRUCT(FNavigationOnScreenMessages,
		KPROPERTY(TextToDisplay, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(Duration, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TimeAdded, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	FString TextToDisplay;
	// Seconds.
	double Duration = 10.0;
	double TimeAdded = 0.0;
};

// Reports of one blocked tile: how many, and the world time (seconds) of the last one.
struct FNonNavigatableTileData
{
	KSTRUCT(FNonNavigatableTileData,
		KPROPERTY(Count, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(TimeLastAccessed, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

	int32 Count = -1;
	double TimeLastAccessed = 0.0;
};
