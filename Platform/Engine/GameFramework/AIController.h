// AAIController: a controller driven by the game's own logic rather than a player.
//
// It answers the navigation agent of its pawn (a character's capsule: radius and full height), which
// picks the navigation data its queries run on. It owns the AI's brain component (a behaviour tree, or
// another brain such as a state tree on the pawn), the blackboard the brain reads and writes, and the
// gameplay-tasks component that schedules its AI tasks; it is the task owner of the tasks it starts.
// RunBehaviorTree creates (or reuses) the behaviour-tree component and the blackboard and starts the
// tree, looped. Unpossessing stops the brain's logic (bStopAILogicOnUnposses). It names the navigation
// filter class its moves use by default and owns its path-following component (made at construction,
// of the class its constructor names).
// MoveTo moves the pawn by a move request: it checks the request (a goal actor that is gone, or a goal
// location that is not finite, refuses it with a log and visual-log line), projects the goal onto the
// navigation data when asked (a goal off the data fails the move when it must be navigable), answers
// AlreadyAtGoal when the pawn already stands at the goal, builds the path query (BuildPathfindingQuery:
// the navigation data of the pawn's agent, the request's filter class or the controller's default one,
// partial paths and navigable end as the request says), finds the path (FindPathForMoveRequest; a
// request without path finding goes straight to the goal) and hands it to the path-following component.
// Leaves out: perception, focus, team identity.
// Game thread only.
#pragma once

#include "Engine/AI/AITypes.h"
#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationTypes.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/GameFramework/Controller.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "Object/UObject/SubclassOf.h"

class UBehaviorTree;
class UBlackboardComponent;
class UBlackboardData;
class UBrainComponent;
class UGameplayTasksComponent;
class UNavigationQueryFilter;
class UPathFollowingComponent;

class AAIController : public AController, public IGameplayTaskOwnerInterface
{
	KCLASS_DECLARE(AAIController, AController)

public:
	AAIController();
	// A controller whose path-following component is of PathFollowingComponentClass (a subclass of
	// UPathFollowingComponent; any other class, or none, gives the engine's own).
	explicit AAIController(UClass* PathFollowingComponentClass);

	// The brain's logic starts when a pawn is possessed.
	bool bStartAILogicOnPossess = false;
	// The brain's logic stops when the pawn is let go.
	bool bStopAILogicOnUnposses = true;

	// The agent of the possessed pawn; unset (FNavAgentProperties::DefaultProperties) without a pawn or
	// for a pawn without a capsule.
	const FNavAgentProperties& GetNavAgentPropertiesRef() const;
	// Where the agent stands: the pawn's location, or the controller's own without a pawn.
	FVector GetNavAgentLocation() const;

	// Starts Tree on this controller's behaviour-tree component (made when the brain is none or not a
	// tree), with the tree's blackboard (made or re-initialised when it does not fit). False, with a
	// log line, for a missing tree, one refused at load, or a blackboard that cannot be set up.
	virtual bool RunBehaviorTree(UBehaviorTree* BTAsset);
	// Makes (or re-initialises) the blackboard for BlackboardAsset; OutComponent is the blackboard.
	bool UseBlackboard(UBlackboardData* BlackboardAsset, UBlackboardComponent*& OutComponent);

	UBrainComponent* GetBrainComponent() const { return BrainComponent; }
	void SetBrainComponent(UBrainComponent* InBrain) { BrainComponent = InBrain; }
	UBlackboardComponent* GetBlackboardComponent() const { return Blackboard; }
	// The tasks component of this controller (made on first use).
	UGameplayTasksComponent* GetGameplayTasksComponent() const;

	TSubclassOf<UNavigationQueryFilter> GetDefaultNavigationFilterClass() const { return DefaultNavigationFilterClass; }
	void SetDefaultNavigationFilterClass(TSubclassOf<UNavigationQueryFilter> InFilterClass) { DefaultNavigationFilterClass = InFilterClass; }
	UClass* GetNavigationQueryFilterClass() const override { return DefaultNavigationFilterClass.Get(); }
	UPathFollowingComponent* GetPathFollowingComponent() const { return PathFollowingComponent; }
	void SetPathFollowingComponent(UPathFollowingComponent* InComponent) { PathFollowingComponent = InComponent; }

	// Moves the pawn by MoveRequest (see the banner); OutPath gets the path followed.
	virtual FPathFollowingRequestResult MoveTo(const FAIMoveRequest& MoveRequest, FNavPathSharedPtr* OutPath = nullptr);
	// The path query of MoveRequest from where the pawn stands; false without navigation data.
	virtual bool BuildPathfindingQuery(const FAIMoveRequest& MoveRequest, FPathFindingQuery& OutQuery) const;
	// Runs Query; false when no usable path was found.
	virtual bool FindPathForMoveRequest(const FAIMoveRequest& MoveRequest, const FPathFindingQuery& Query, FNavPathSharedPtr& OutPath) const;
	// Aborts the running move (if any).
	void StopMovement();
	[[nodiscard]] EPathFollowingStatus GetMoveStatus() const;

	// IGameplayTaskOwnerInterface: the controller's own tasks component; owner this controller, avatar
	// its pawn.
	UGameplayTasksComponent* GetGameplayTasksComponent(const UGameplayTask& Task) const override;
	AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const override;
	AActor* GetGameplayTaskAvatar(const UGameplayTask* Task) const override;
	uint8 GetGameplayTaskDefaultPriority() const override;

protected:
	void OnPossess(APawn* InPawn) override;
	void OnUnPossess() override;

	// Navigation filter class of moves that name none (unset: the navigation data's default filter).
	TSubclassOf<UNavigationQueryFilter> DefaultNavigationFilterClass;

	UBrainComponent* BrainComponent = nullptr;
	UBlackboardComponent* Blackboard = nullptr;
	mutable UGameplayTasksComponent* CachedGameplayTasksComponent = nullptr;
	UPathFollowingComponent* PathFollowingComponent = nullptr;

private:
	mutable FNavAgentProperties NavAgentProperties;
};
