// UKestruneNavigationComponent: lets an AI-controlled character move on the game's navigation grid.
// RequestMoveTo numbers a move request (ids from one counter shared by every component, first id 1)
// and hands its planning to a UKestruneAITask_MoveTo under the character's AKestruneAIController; the
// task gives the finished plan back through BeginMovement; every frame the path follower is updated
// and its direction becomes the character's movement input; the move ends in EndMovement with a
// result code. The component also registers the character with the navigation grid, counts block
// marks per tile and returns a stuck character to a recent good tile, and shows the navigation state
// above the character (debug switches of the navigation debug page).
//
// Authority only (the server or a standalone game); game thread only; nothing replicated or saved.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/FKestruneMoveRequest.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAgentTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/Character/GX_CharacterActorComponent.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class AKestruneAIController;
class ACharacter;
class APawn;
class UBTNode;
class UGX_WorldGridController;
class UKestruneAITask_MoveTo;
class UKestrunePathFollower;
class UNavGenerationDataAsset;
class UNavigationComponentDataAsset;
struct FGX_PathPlan;
struct FKestruneGridTilePart;
struct FPathSegmentData;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FMoveToRequestIsFinished_Signature, const EPathFollowingResult, Result);

class UKestruneNavigationComponent : public UGX_CharacterActorComponent
{
	KCLASS_DECLARE(UKestruneNavigationComponent, UGX_CharacterActorComponent)

public:
	UKestruneNavigationComponent();

	// Block marks of one tile: how many, and when the current streak of marks began (world seconds).
	struct FTileMarks
	{
		int32 Count = 0;
		double StreakStartTime = 0.0;
	};

	FMoveToRequestIsFinished_Signature OnMoveToRequestIsFinished;

	// Stores (or replaces) the message under Key; key -1 without a duration is the state line.
	void AddOnScreenNavigationStateMessage(const FString& InText, float Duration = -1.f, int32 Key = -1);
	void RemoveOnScreenNavigationStateMessage(int32 Key = -1);

	// Asks for a move to the goal actor (which wins) or the goal location. Refused (Failed, invalid id,
	// a running move untouched, the reason on the state line) without a usable goal, without an AI
	// controller, without a navigation asset, or when no move task can be set up. A negative or NaN
	// acceptance radius takes the navigation asset's default.
	FPathFollowingRequestResult RequestMoveTo(const TOptional<FVector>& GoalLocation, AActor* GoalActor, float AcceptanceRadius,
		EAIOptionFlag StopOnOverlap, bool bUsePathfinding, EAIOptionFlag AllowPartialPath, UBTNode* OwnerNode = nullptr);

	void AbortMovement(FAIRequestID InRequestId);
	void BeginMovement(const TSharedPtr<FGX_PathPlan>& InPathPlan, FAIRequestID InRequestId);
	void EndMovement(FAIRequestID InRequestId, FPathFollowingResult Result);
	void PathFinished(FPathFollowingResult Result, const TWeakPtr<FGX_PathPlan>& InPathPlan);

	// Called by the follower.
	void RequestRepath(const TOptional<FKestruneTile>& StartTile);
	void RequestPathForNextGridTilePart(const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile);

	// Block marks and the return to the last good tile.
	void MarkTileAsNonNavigatable(const FKestruneTile& Tile, const TWeakPtr<FGX_PathPlan>& InPathPlan, bool bForce);
	void SetAsSuccessfulPathedTile(const FKestruneTile& Tile);
	void TeleportToLastSuccessfulPathTile();

	void OnJumpRequest();
	void OnStopClimbRequest() {}
	bool IsClimbing() const;

	EPathFollowingStatus GetStatus() const { return Status; }
	FAIRequestID GetRequestId() const { return RequestId; }
	UKestrunePathFollower* GetPathFollower() const { return PathFollower; }
	UNavGenerationDataAsset* GetNavGenerationData() const;
	UGX_WorldGridController* GetNavController() const;
	UKestruneAITask_MoveTo* GetMoveToTask() const { return MoveToTask; }
	const FKestruneMoveRequest& GetMoveRequest() const { return MoveRequest; }
	TWeakPtr<FGX_PathPlan> GetPathPlan() const;
	FKestruneTile GetNextTileInPath() const;
	void GetPathPlanAsArrays(TArray<FVector>& OutGridTilePartLocations, TArray<FVector>& OutTileLocations, FPathSegmentData& OutSegmentData) const;
	const TMap<int32, FNavigationOnScreenMessages>& GetDebugMessages() const { return DebugMessages; }
	// The state line (empty when none is set).
	FString GetNavigationStateText() const;
	// The text DrawMoveState shows: character tag, state line, timed messages.
	const FString& GetLastDrawnStateText() const { return LastDrawnStateText; }
	const TMap<FKestruneTile, FTileMarks>& GetMarkedTileCounts() const { return MarkedTileCounts; }
	const TOptional<FKestruneTile>& GetLastMarkedTile() const { return LastMarkedTile; }
	const TArray<FKestruneTile>& GetLastSuccessfulPathTiles() const { return LastSuccessfulPathTiles; }
	FVector GetLastSuccessfulGoalLocation() const { return LastSuccessfulGoalLocation; }
	const FAgentMovementData& GetAgentMoveData() const { return AgentMoveData; }
	// Movement input added during the latest update (zero when none was added).
	const FVector& GetLastMovementInput() const { return LastMovementInput; }
	int32 GetTileSize() const { return TileSize; }
	// Totals over the component's life: block marks given, tiles they took out of the grid, and returns
	// to a recent good tile.
	int32 GetNumBlockMarks() const { return NumBlockMarks; }
	int32 GetNumRemovedTiles() const { return NumRemovedTiles; }
	int32 GetNumTeleports() const { return NumTeleports; }

	void DrawDebug(float DeltaTime);
	void DrawPath(float DeltaTime);
	void DrawLastSuccessfulPath(float DeltaTime);
	void DrawMoveState(float DeltaTime);

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void PostInitialize() override;
	void OnRestart() override;

	void UpdatePathFollowingSubComponent(float DeltaTime);
	void UpdateAgentMoveData(FAgentMovementData& OutAgentMoveData) const;
	void TryRegisterTokenToNavigationSystem();
	void TryUnregisterTokenToNavigationSystem() const;

	static uint32 GetNextRequestId() { return ++NextRequestId; }
	static UKestruneAITask_MoveTo* SetupMoveToTask(AKestruneAIController* InAIController, UKestruneNavigationComponent* InNavigationComponent,
		UKestruneAITask_MoveTo* ExistingTask, const FKestruneMoveRequest& InMoveRequest, FAIRequestID InRequestId, UBTNode* OwnerNode);

	// The number of stored successful tiles.
	static constexpr int32 MaxLastSuccessfulPathTiles = 15;

protected:
	// Script event raised first whenever the follower reports the end of a path.
	virtual void ReceiveOnPathFinished(EPathFollowingResult InType) {}

	bool HasOwnerAuthority() const;
	FVector GetOwnerFeetLocation() const;

	// The owner as a pawn (null when it is none), looked up once: a component's owner never changes.
	APawn* GetOwnerPawn();
	// Starts loading, all at once, the lines this update reads of the follower, the owner, and the plan
	// with its part list (where the last update found them), instead of one cache miss after another.
	void PrefetchUpdateState() const;
	// Then the same for the owner's root component, capsule and controller.
	void PrefetchOwnerComponents() const;

	// What the per-frame update reads and writes, side by side: the first lines it reads also hold the
	// addresses of what it reads elsewhere.
	UKestrunePathFollower* PathFollower = nullptr;
	UKestruneAITask_MoveTo* MoveToTask = nullptr;
	APawn* OwnerPawn = nullptr;
	ACharacter* OwnerCharacter = nullptr;
	bool bOwnerPawnLookedUp = false;
	// Where the last update found the followed plan, its dirty flag and its part list, and the owner's
	// root component and its world transform: prefetch addresses only, never read through (the plan may
	// have been released since, the root component replaced).
	struct FUpdateHints
	{
		const void* Root = nullptr;
		const void* RootTransform = nullptr;
		const void* PlanBlock = nullptr;
		const void* PlanDirtyFlag = nullptr;
		const void* Parts = nullptr;
	};
	FUpdateHints UpdateHints;
	FAIRequestID RequestId;
	int32 TileSize = -1;
	int32 GridSize = -1;
	EPathFollowingStatus Status = EPathFollowingStatus::Idle;
	FVector LastMovementInput = FVector::ZeroVector;
	FAgentMovementData AgentMoveData;

	TMap<int32, FNavigationOnScreenMessages> DebugMessages;

	TWeakObjectPtr<UGX_WorldGridController> NavController;
	TWeakObjectPtr<UNavGenerationDataAsset> NavGenerationDataAsset;
	TWeakObjectPtr<UNavigationComponentDataAsset> NavigationComponentDataAsset;
	TWeakObjectPtr<AKestruneAIController> AIController;
	TMap<FKestruneTile, FTileMarks> MarkedTileCounts;
	TOptional<FKestruneTile> LastMarkedTile;
	TArray<FKestruneTile> LastSuccessfulPathTiles;
	FVector LastSuccessfulGoalLocation = FVector::ZeroVector;
	FKestruneMoveRequest MoveRequest;
	FVector DebugTextLocation = FVector::ZeroVector;
	FString LastDrawnStateText;
	int32 NumBlockMarks = 0;
	int32 NumRemovedTiles = 0;
	int32 NumTeleports = 0;

	static inline uint32 NextRequestId = 0;
};
