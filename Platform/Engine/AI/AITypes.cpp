/*
 * Fills a move request from the AI settings, then from an actor or a location, and answers where
 * the move goes and whether its goal still holds. bMoveToActor decides which goal the queries
 * read; both setters update it along with the goal fields, so the last setter called wins.
 */
#include "Engine/AI/AITypes.h"

#include "Engine/AI/AISystem.h"
#include "Engine/GameFramework/Actor.h"

DEFINE_LOG_CATEGORY(LogBehaviorTree);

const FAIRequestID FAIRequestID::AnyRequest(FAIRequestID::AnyRequestID);
// Same id as AnyRequest, 0, so the two compare equal.
const FAIRequestID FAIRequestID::CurrentRequest(FAIRequestID::AnyRequestID);
const FAIRequestID FAIRequestID::InvalidRequest(FAIRequestID::InvalidRequestID);

FAIMoveRequest::FAIMoveRequest() : GoalLocation(FAISystem::InvalidLocation)
{
	const UAISystem* Settings = UAISystem::Get();
	// Replaces the in-class defaults. AcceptanceRadius stays at -1, which leaves the radius to the
	// settings.
	bAllowPartialPath = Settings->bAcceptPartialPaths;
	bCanStrafe = Settings->bAllowStrafing;
	bReachTestIncludesAgentRadius = Settings->bFinishMoveOnGoalOverlap;
	bReachTestIncludesGoalRadius = Settings->bFinishMoveOnGoalOverlap;
}

FAIMoveRequest::FAIMoveRequest(const AActor* InGoalActor) : FAIMoveRequest()
{
	SetGoalActor(InGoalActor);
}

FAIMoveRequest::FAIMoveRequest(const FVector& InGoalLocation) : FAIMoveRequest()
{
	SetGoalLocation(InGoalLocation);
}

FAIMoveRequest& FAIMoveRequest::SetGoalActor(const AActor* InGoalActor)
{
	// The weak pointer does not keep the actor alive. A null actor still marks the request
	// initialised, and IsValid then rejects it.
	GoalActor = const_cast<AActor*>(InGoalActor);
	GoalLocation = FAISystem::InvalidLocation;
	bMoveToActor = true;
	bInitialized = true;
	return *this;
}

FAIMoveRequest& FAIMoveRequest::SetGoalLocation(const FVector& InGoalLocation)
{
	GoalActor.Reset();
	GoalLocation = InGoalLocation;
	bMoveToActor = false;
	bInitialized = true;
	return *this;
}

bool FAIMoveRequest::IsValid() const
{
	if (!bInitialized)
	{
		return false;
	}
	if (bMoveToActor)
	{
		const AActor* Actor = GoalActor.Get();
		return Actor != nullptr && !Actor->IsActorBeingDestroyed();
	}
	// ContainsNaN covers every value that is not finite.
	return !GoalLocation.ContainsNaN() && FAISystem::IsValidLocation(GoalLocation);
}

AActor* FAIMoveRequest::GetGoalActor() const
{
	// Null means either a location request or an actor that is gone; IsMoveToActorRequest tells
	// them apart.
	return bMoveToActor ? GoalActor.Get() : nullptr;
}

FVector FAIMoveRequest::GetDestination() const
{
	if (bMoveToActor)
	{
		const AActor* Actor = GoalActor.Get();
		// Read afresh on each call, so a moving actor is followed. Once it is gone the result is
		// the invalid location, not its last position.
		return Actor ? Actor->GetActorLocation() : FAISystem::InvalidLocation;
	}
	return GoalLocation;
}

FString FAIMoveRequest::ToString() const
{
	const FString Goal = bMoveToActor ? FString::Printf(TEXT("Actor:%s"), GoalActor.Get() ? *GoalActor.Get()->GetName() : TEXT("None"))
									  : FString::Printf(TEXT("Location:%s"), *GoalLocation.ToString());
	return FString::Printf(TEXT("MoveTo(%s Radius:%.1f Pathfinding:%d Partial:%d Project:%d Strafe:%d AgentRadius:%d GoalRadius:%d)"), *Goal,
		AcceptanceRadius, bUsePathfinding, bAllowPartialPath, bProjectGoalOnNavigation, bCanStrafe, bReachTestIncludesAgentRadius,
		bReachTestIncludesGoalRadius);
}
