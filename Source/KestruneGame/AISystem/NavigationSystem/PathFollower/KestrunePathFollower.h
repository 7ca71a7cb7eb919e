// UKestrunePathFollower: walks a character along a two-level path plan. It keeps its place in the plan
// (FPathSegmentData), decides when the current target tile, the current grid tile part and the whole
// path are reached, asks the navigation component for the next part's tile path or for a re-plan,
// detects blocked movement from location samples, and reports the end of the path with a result code.
// It does not steer: every update asks ReceiveOnFollowPathSegment (a subclass) for the movement
// direction, which the navigation component turns into movement input. Without a subclass that
// answers, the input stays zero and nothing moves.
//
// One per character with a navigation component, created by it at restart (its outer) and driven
// from its tick on the authority. Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Optional.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/GameFramework/Character.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/PathSegmentData.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/FKestruneMoveRequest.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

struct FGX_PathPlan;
class UWorld;

class UKestrunePathFollower : public UObject
{
	KCLASS_DECLARE(UKestrunePathFollower, UObject)

public:
	UKestrunePathFollower() = default;

	// Ends the path as blocked: the current target tile (else the agent's tile) gets a block mark, then
	// the path ends with Aborted.
	void ReportMovementIsBlocked();
	// Ends the path with Aborted.
	void StopPathing();

	void Initialize(UKestruneNavigationComponent* InNavigationComponent, float InAgentHalfHeight, float InAgentRadius, bool bInUseBlockDetection,
		float InBlockDetectionDistance, float InBlockDetectionInterval, int32 InBlockDetectionSampleCount, int32 InGridSize, int32 InTileSize,
		int32 InGridTileSearches);
	void SetPathPlan(const TWeakPtr<FGX_PathPlan>& InPathPlan, const FKestruneMoveRequest& InMoveRequest, const FAgentMovementData& InAgentData);
	void Update(const FAgentMovementData& InAgentData, float DeltaTime);
	// Releases the plan and the request; the input becomes zero.
	void StopMovement();

	// Starts loading the lines of this follower that Update reads, so that those cache misses overlap
	// with the caller's own. A hint only: nothing is read.
	void PrefetchUpdateState() const;
	// The plan being followed (null while none is), for the caller's own prefetch hints: never to be
	// read through.
	const FGX_PathPlan* GetFollowedPlanAddress() const { return FollowedPlan; }

	// The last steering answer; not cleared by reading.
	FVector ConsumeInputVector() const { return InputVector; }
	float GetInputScale() const { return InputScale; }
	TWeakPtr<FGX_PathPlan> GetPathPlan() const { return PathPlan; }
	FKestruneTile GetNextPathSegmentTile() const;
	int32 GetTilePathSegmentIndex() const { return PathSegmentData.SegmentIndex; }
	int32 GetGridTilePartSegmentIndex() const { return PathSegmentData.GridTilePartSegmentIndex; }
	const FPathSegmentData& GetPathSegmentData() const { return PathSegmentData; }
	void GetPathPlanAsArray(TArray<FVector>& OutGridTilePartLocations, TArray<FVector>& OutTileLocations, FPathSegmentData& OutSegmentData) const;

	ACharacter* GetCharacter() const { return Character.Get(); }
	UKestruneNavigationComponent* GetNavigationComponent() const { return NavigationComponent.Get(); }
	int32 GetBlockedCount() const { return BlockedCount; }
	int32 GetNumLocationSamples() const { return LocationSamples.Num(); }

	bool IsBlocked() const;
	bool IsClimbing() const;

	// Block-detection settings (each resets the sampling state).
	void SetBlockDetection(float DistanceThreshold, float SampleInterval, int32 NumSamples);
	void SetBlockDetectionState(bool bEnable);
	void ForceBlockDetectionUpdate() { LastSampleTime = 0.0; }

	bool HasMovementAuthority = true;
	bool UseBlockDetection = true;
	float InputScale = 1.f;
	float AgentHalfHeight = 50.f;
	float AgentRadius = 25.f;
	float AgentRadiusMultiplier = 1.05f;
	int32 MinimumBlockCountUntilNotification = 3;

protected:
	void SetInputScale(float InInputScale) { InputScale = InInputScale; }
	void RequestJump() const;
	void RequestStopClimb() const;

	// Script events of the steering subclass.
	virtual void ReceiveOnInitialize() {}
	// The world-space direction to move in this frame.
	virtual FVector ReceiveOnFollowPathSegment(float DeltaTime, const FPathSegmentData& InPathSegmentData) { return FVector::ZeroVector; }
	virtual void ReceiveOnTick(float DeltaTime) {}
	virtual void ReceiveOnIsBlocked() {}

	// Both take the plan followed (null when it is gone), alive for as long as PathPlan is valid; they
	// pin it themselves before calling out of the follower.
	void UpdatePathSegment(const FAgentMovementData& InAgentData, const FGX_PathPlan* Plan);
	void UpdatePathSegment_Internal(const FGX_PathPlan* Plan);
	bool UpdateBlockDetection();
	bool HasReachedDestination(const FVector& CurrentLocation, const FVector& Target) const;
	void SetNextSegment(FPathSegmentData& SegmentData, const TSharedPtr<FGX_PathPlan>& Plan);
	void OnSegmentFinished();
	void PathFinished(EPathFollowingResult Result);
	void ResetBlockDetectionData();
	void SetFollowedPlan(const FGX_PathPlan* Plan);
	void SetMoveRequest(const TOptional<FKestruneMoveRequest>& InMoveRequest);

	// What every update reads comes first, right after the object's header, then the segment data: the
	// update's reads lie in the fewest cache lines. The rest is read when a target is reached, a block
	// sampled or a path set.
	// The plan PathPlan points to. Plans are made, kept and released on the game thread only, so it is
	// alive exactly while PathPlan is valid: the per-frame update reads it without pinning, which costs
	// two atomic read-modify-writes (each a full memory fence) on the plan's reference count.
	const FGX_PathPlan* FollowedPlan = nullptr;
	TWeakPtr<FGX_PathPlan> PathPlan;
	// The acceptance radius of MoveRequest (0 without one), read by every reach test.
	float MoveAcceptanceRadius = 0.f;
	int32 TileSize = 0;
	FVector InputVector = FVector::ZeroVector;
	float BlockDetectionInterval = 0.f;
	int32 BlockDetectionSampleCount = 0;
	double LastSampleTime = 0.0;
	// The world the samples are timed in: the navigation component's, which its follower never leaves.
	const UWorld* SampleWorld = nullptr;
	bool ReachTestIncludesAgentRadius = true;
	FPathSegmentData PathSegmentData;

	TWeakObjectPtr<ACharacter> Character;
	TWeakObjectPtr<UKestruneNavigationComponent> NavigationComponent;
	TOptional<FKestruneMoveRequest> MoveRequest;
	int32 GridSize = 0;
	int32 GridTileSearches = 0;
	TArray<FVector> LocationSamples;
	float BlockDetectionDistance = 0.f;
	int32 NextSampleIdx = 0;
	int32 BlockedCount = 0;
};
