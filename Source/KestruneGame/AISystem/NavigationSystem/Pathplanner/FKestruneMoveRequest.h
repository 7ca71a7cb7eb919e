// FKestruneMoveRequest: a move's goal and the search tuning it carries to the planners and the follower,
// copied from the character's navigation asset when the request is made.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/CollisionTypes.h"

// The option flags of a move request: only Enable switches an option on.
enum class EKestruneMoveOption : uint8
{
	Default = 0,
	Enable = 1,
	Disable = 2,
};
KENUM(EKestruneMoveOption, EKestruneMoveOption::Default, EKestruneMoveOption::Enable, EKestruneMoveOption::Disable)

struct FKestruneMoveRequest
{
	KSTRUCT(FKestruneMoveRequest)

	TWeakObjectPtr<AActor> GoalActor;
	TOptional<FVector> GoalLocation;
	int32 GridTileSearches = 2;
	int32 HierarchicalRefinementPasses = 1;
	float LOSCheckRadius = 50.f;
	float AcceptanceRadius = 5.f;
	float GridTilePartPathfindingGreediness = 0.f;
	float TilePathfindingGreediness = 0.f;
	bool StopOnOverlap = false;
	bool UsePathfinding = false;
	bool AllowPartialPath = false;
	bool UseFunnelSmoothing = true;
	bool UseHierarchicalSearch = false;
	ECollisionChannel LOSCollisionChannel = ECC_Visibility;

	void SetGoalActor(AActor* InGoalActor) { GoalActor = InGoalActor; }
	void SetGoalLocation(const FVector& InGoalLocation) { GoalLocation = InGoalLocation; }
	void SetGridTileSearches(int32 Value) { GridTileSearches = Value; }
	void SetHierarchicalRefinementPasses(int32 Value) { HierarchicalRefinementPasses = Value; }
	void SetLOSCheckRadius(float Value) { LOSCheckRadius = Value; }
	void SetAcceptanceRadius(float Value) { AcceptanceRadius = Value; }
	void SetGridTilePartPathfindingGreediness(float Value) { GridTilePartPathfindingGreediness = Value; }
	void SetTilePathfindingGreediness(float Value) { TilePathfindingGreediness = Value; }
	void SetStopOnOverlap(EKestruneMoveOption Option) { StopOnOverlap = Option == EKestruneMoveOption::Enable; }
	void SetUsePathfinding(bool bValue) { UsePathfinding = bValue; }
	void SetAllowPartialPath(EKestruneMoveOption Option) { AllowPartialPath = Option == EKestruneMoveOption::Enable; }
	void SetUseFunnelSmoothing(bool bValue) { UseFunnelSmoothing = bValue; }
	void SetUseHierarchicalSearch(bool bValue) { UseHierarchicalSearch = bValue; }
	void SetLOSCollisionChannel(ECollisionChannel Channel) { LOSCollisionChannel = Channel; }

	TOptional<FVector> GetGoalLocation() const { return GoalLocation; }
	// Follows a live goal actor: its root-component location, the zero vector without one.
	bool RefreshGoalLocation();
};
