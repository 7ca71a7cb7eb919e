/*
 * Answers one-shot questions and creates tasks for AI code, each failure giving an empty answer
 * instead of an error code. Task creation ends in UAITask or UAITask_UseGameplayInteraction, the
 * tag search in a physics overlap in the searchee's world, and the path query in the controller's
 * path-following component. The functions do not call one another and share no state, so each can
 * be changed alone as long as its failure answer stays the same.
 */
#include "KestruneGame/AISystem/KestruneAIFunctionLibrary.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/AITask_UseGameplayInteraction.h"
#include "GameplayTags/Tags/GameplayTagAssetInterface.h"
#include "GameplayTasks/GameplayTaskTypes.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/OverlapResult.h"

#include <cstdlib>

UAITask* UKestruneAIFunctionLibrary::CreateAITask(TSubclassOf<UAITask> TaskType, AAIController* InController, FName NewInstanceName)
{
	// The controller is checked before the class, so a dying controller returns quietly, while a
	// bad class with a live controller raises the ensure.
	if (!IsValid(InController) || InController->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	UClass* const TaskClass = TaskType.Get();
	// A class that is not an AI task arrives here as none (TSubclassOf drops it); an abstract one
	// cannot be made.
	if (!ensureMsgf(TaskClass != nullptr && !TaskClass->HasAnyClassFlags(CLASS_Abstract), TEXT("Must use valid task type!")))
	{
		return nullptr;
	}
	return UAITask::NewAITask(TaskClass, *InController, InController, FGameplayTasks::ScriptedPriority, NewInstanceName);
}

UAITask_UseGameplayInteraction* UKestruneAIFunctionLibrary::UseSmartObjectWithGameplayInteraction(AAIController* Controller,
	const FSmartObjectClaimHandle& ClaimHandle, bool LockAILogic)
{
	if (!ClaimHandle.SmartObjectHandle.IsValid() || !ClaimHandle.SlotHandle.GetSmartObjectHandle().IsValid() || !ClaimHandle.UserHandle.IsValid())
	{
		return nullptr;
	}
	if (!IsValid(Controller) || Controller->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	return UAITask_UseGameplayInteraction::UseSmartObjectWithGameplayInteraction(Controller, ClaimHandle);
}

TArray<AActor*> UKestruneAIFunctionLibrary::FindActorsWithinRangeByTag(AActor* InSearchee, const FVector& InOriginLocation, float InRadius,
	const FGameplayTagContainer& InTagContainer)
{
	TArray<AActor*> Result;
	if (!IsValid(InSearchee) || InSearchee->IsActorBeingDestroyed())
	{
		return Result;
	}
	UWorld* const World = InSearchee->GetWorld();
	if (!IsValid(World) || World->bIsTearingDown)
	{
		return Result;
	}

	TArray<FOverlapResult> Overlaps;
	const FCollisionQueryParams Params(SCENE_QUERY_STAT(FindBuildingWithinRange), true, InSearchee);
	World->OverlapMultiByObjectType(Overlaps, InOriginLocation, FQuat::Identity,
		FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects), FCollisionShape::MakeSphere(InRadius), Params);

	for (const FOverlapResult& Overlap : Overlaps)
	{
		AActor* const Actor = Overlap.GetActor();
		if (!IsValid(Actor) || Actor->IsActorBeingDestroyed())
		{
			continue;
		}
		const IGameplayTagAssetInterface* const TagOwner = Cast<IGameplayTagAssetInterface>(Actor);
		if (TagOwner == nullptr || !TagOwner->HasAnyMatchingGameplayTags(InTagContainer))
		{
			continue;
		}
		// The query reports overlaps by component, so an actor with three overlapping components
		// can come up three times; AddUnique keeps the first and preserves the overlap order.
		Result.AddUnique(Actor);
	}
	return Result;
}

FRotator UKestruneAIFunctionLibrary::FindLookAtRotation(const FVector& InLocationA, const FVector& InLocationB)
{
	return (InLocationB - InLocationA).Rotation();
}

bool UKestruneAIFunctionLibrary::GetAIPathEndPoint(AAIController* InController, FVector& OutEndPoint)
{
	if (!IsValid(InController))
	{
		return false;
	}
	const UPathFollowingComponent* const PathFollowing = InController->GetPathFollowingComponent();
	if (!IsValid(PathFollowing))
	{
		return false;
	}
	const FNavPathSharedPtr& Path = PathFollowing->GetPath();
	if (!Path.IsValid())
	{
		return false;
	}
	const TArray<FNavPathPoint>& Points = Path->GetPathPoints();
	// A path without points still returns true, with the invalid location, so callers have to test
	// the location as well as the result. On the false returns above, OutEndPoint is left
	// untouched.
	OutEndPoint = Points.Num() > 0 ? Points.Last().Location : FNavigationSystem::InvalidLocation;
	return true;
}

float UKestruneAIFunctionLibrary::GetClosestValueFromMap(const TMap<int32, float>& Map, int32 Target)
{
	if (Map.Num() == 0)
	{
		return 0.f;
	}
	if (const float* Exact = Map.Find(Target))
	{
		return *Exact;
	}
	// The distance in 64 bits: two keys far apart on either side of zero do not fit a 32-bit difference.
	int64 ClosestDistance = -1;
	float ClosestValue = 0.f;
	for (const auto& Pair : Map)
	{
		const int64 Distance = std::llabs(int64(Pair.Key) - int64(Target));
		// A distance of -1 means that no key has been seen yet. The strict comparison keeps the
		// first of two equally near keys: with keys 2 and 6 and target 4 both lie 2 away, and the
		// one visited first wins. With target 5 the distances are 3 and 1, so 6 wins.
		if (ClosestDistance < 0 || Distance < ClosestDistance)
		{
			ClosestDistance = Distance;
			ClosestValue = Pair.Value;
		}
	}
	return ClosestValue;
}

FVector UKestruneAIFunctionLibrary::GetRandomPointInRange(const FVector& InSearchPoint, float InRadius)
{
	const double Radius = InRadius;
	// Each axis is drawn on its own, so the corners of the cube are in reach: with a radius of 100
	// the point may lie about 173 units away.
	return InSearchPoint + FVector(FMath::FRandRange(-Radius, Radius), FMath::FRandRange(-Radius, Radius), FMath::FRandRange(-Radius, Radius));
}
