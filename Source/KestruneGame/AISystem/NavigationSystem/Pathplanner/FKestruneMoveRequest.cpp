/*
 * Keeps a move's goal point on its goal actor; without a valid actor the stored location stays as
 * it was.
 */
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/FKestruneMoveRequest.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"

bool FKestruneMoveRequest::RefreshGoalLocation()
{
	if (AActor* Actor = GoalActor.Get(); IsValid(Actor))
	{
		const USceneComponent* Root = Actor->GetRootComponent();
		GoalLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	}
	return true;
}
