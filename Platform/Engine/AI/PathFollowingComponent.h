// UPathFollowingComponent: follows a navigation path (FNavigationPath) for an AI controller's pawn,
// segment by segment, through the pawn's movement component.
//
// RequestMove takes a move request and a path and answers the id of the new move (ids from one counter
// shared by every component, never the invalid id nor the any-request id 0); a move that runs is first
// ended as Aborted with the user-abort and new-request flags. While the path is not ready the status is
// Waiting; then Moving. Each tick:
//   - the reach test: on the last segment the destination (the path's end, or the goal actor's
//     location) is reached within the acceptance radius, plus the pawn's capsule radius and the goal
//     actor's capsule radius when the request says so (and within the two half heights vertically);
//     other points are reached when the pawn stands close to them or has passed them. Reached: the next
//     segment, or the end of the move with Success;
//   - a segment that starts at a navigation link hands the crossing to the link's proxy
//     (OnLinkMoveStarted); a proxy that answers true moves the pawn itself and the following waits for
//     FinishUsingCustomLink; false: the segment is followed as any other;
//   - block detection: every BlockDetectionInterval seconds the pawn's location is sampled; once
//     BlockDetectionSampleCount samples are taken and all of them lie within BlockDetectionDistance of
//     their centroid, the move ends with Blocked;
//   - FollowPathSegment (virtual): a movement component that uses acceleration for paths gets a path
//     move of the unit direction to the segment's end (scaled down inside the braking distance of the
//     path's end when the move stops on finish, from the deceleration segment on); any other gets a
//     direct move of the velocity that reaches the segment's end this frame. The post-process-move
//     delegate may change either before the movement component gets it.
// AbortMove ends the move whose id is equivalent to the one given (the any-request id matches the
// current move, the invalid id nothing) as Aborted with the flags given. Every end of a move (Success,
// Blocked, Aborted, Invalid) is broadcast on OnRequestFinished with the move's id, after the status is
// back to Idle; the velocity is reset when the move stops on finish (or the abort asks for it).
// The movement component is the controlling pawn's (its owner is a controller) or the owner's own.
// Leaves out: off-path detection, crowd avoidance, focus updates, pausing and resuming a move, path
// events while the path's navigation data changes (the path is followed as it was found).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/Components/ActorComponent.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UPathFollowingComponent;
class UPawnMovementComponent;

// (move id, result): a move ended.
DECLARE_MULTICAST_DELEGATE_TwoParams(FPathFollowingRequestFinishedSignature, FAIRequestID, const FPathFollowingResult&);
// (component, move input or velocity): may change what the movement component gets this frame.
DECLARE_DELEGATE_TwoParams(FPostProcessMoveSignature, UPathFollowingComponent*, FVector&);

// What happens to the pawn's velocity when a move is aborted.
enum class EPathFollowingVelocityMode : uint8
{
	Reset,
	Keep,
};

class UPathFollowingComponent : public UActorComponent
{
	KCLASS(UPathFollowingComponent, UActorComponent, KCLASS_PACKAGE("AIModule"),
		KPROPERTY(bUseBlockDetection, CPF_Edit), KPROPERTY(BlockDetectionDistance, CPF_Edit),
		KPROPERTY(BlockDetectionInterval, CPF_Edit), KPROPERTY(BlockDetectionSampleCount, CPF_Edit))

public:
	UPathFollowingComponent();

	// Starts following Path for Request (see the banner). The invalid id, with a log line, for an
	// invalid request or a missing path; a running move is then left as it is.
	FAIRequestID RequestMove(const FAIMoveRequest& Request, FNavPathSharedPtr InPath);
	// Ends the move whose id is equivalent to RequestID with Aborted and AbortFlags.
	void AbortMove(const UObject& Instigator, FPathFollowingResultFlags::Type AbortFlags,
		FAIRequestID RequestID = FAIRequestID::CurrentRequest, EPathFollowingVelocityMode VelocityMode = EPathFollowingVelocityMode::Reset);
	// A move that ends at once with Result (a pawn already at its goal): a running move gives way as for
	// a new request, then OnRequestFinished reports the new id with Result. Answers that id.
	FAIRequestID RequestMoveWithImmediateFinish(const FPathFollowingResult& Result);
	// A link proxy that moved the pawn itself hands the following back: on with the segment after the link.
	void FinishUsingCustomLink(const UObject* LinkProxy);

	FPathFollowingRequestFinishedSignature OnRequestFinished;
	FPostProcessMoveSignature PostProcessMove;

	[[nodiscard]] EPathFollowingStatus GetStatus() const { return Status; }
	[[nodiscard]] FAIRequestID GetCurrentRequestId() const { return CurrentRequestId; }
	[[nodiscard]] const FNavPathSharedPtr& GetPath() const { return Path; }
	[[nodiscard]] bool HasValidPath() const { return Path.IsValid() && Path->IsValid(); }
	// The path points the current segment runs between.
	[[nodiscard]] int32 GetCurrentPathIndex() const { return MoveSegmentStartIndex; }
	[[nodiscard]] int32 GetNextPathIndex() const { return MoveSegmentEndIndex; }
	// The end of the current segment (the invalid location without a path).
	[[nodiscard]] FVector GetCurrentTargetLocation() const;
	// Where the move goes: the goal actor's location or the path's end.
	[[nodiscard]] FVector GetMoveGoalLocation() const;
	[[nodiscard]] float GetAcceptanceRadius() const { return AcceptanceRadius; }
	[[nodiscard]] bool IsDecelerating() const { return bIsDecelerating; }
	[[nodiscard]] float GetBrakingDistance() const { return CachedBrakingDistance; }
	[[nodiscard]] int32 GetDecelerationSegmentIndex() const { return DecelerationSegmentIndex; }
	// A link proxy is moving the pawn (the following waits for it).
	[[nodiscard]] bool IsUsingCustomLink() const { return CurrentLinkProxy.IsValid(); }
	// What the movement component was given last: the path-move input or the direct-move velocity.
	[[nodiscard]] const FVector& GetLastMoveInput() const { return LastMoveInput; }
	// The request the current move follows.
	[[nodiscard]] const FAIMoveRequest& GetCurrentRequest() const { return CurrentRequest; }

	// Whether Location reaches the destination of the move (the reach test of the last segment).
	[[nodiscard]] bool HasReachedDestination(const FVector& Location) const;
	// The same test for a request that has no path yet: its goal actor's location or its goal location
	// (GoalLocation when given, for a projected goal), with its acceptance radius and reach flags.
	[[nodiscard]] bool HasReachedRequestGoal(const FVector& Location, const FAIMoveRequest& Request, const FVector* GoalLocation = nullptr) const;

	void SetBlockDetection(bool bEnable, float DistanceThreshold, float Interval, int32 NumSamples);
	void SetBlockDetectionState(bool bEnable) { bUseBlockDetection = bEnable; }
	[[nodiscard]] bool IsBlockDetectionActive() const { return bUseBlockDetection; }
	// Stop the pawn when a move ends (its velocity reset) and slow down inside the braking distance.
	void SetStopMovementOnFinish(bool bStop) { bStopMovementOnFinish = bStop; }
	[[nodiscard]] bool GetStopMovementOnFinish() const { return bStopMovementOnFinish; }

	// The movement component moves are handed to (found from the owner when none is set).
	void SetMovementComponent(UPawnMovementComponent* MoveComp);
	[[nodiscard]] UPawnMovementComponent* GetMovementComponent() const;

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Block detection settings.
	bool bUseBlockDetection = true;
	// A pawn whose samples stay within this distance of their centroid is blocked.
	float BlockDetectionDistance = 10.f;
	// Seconds between two samples.
	float BlockDetectionInterval = 0.5f;
	// Samples needed before the test runs.
	int32 BlockDetectionSampleCount = 10;

protected:
	// Moves the pawn along the current segment for this frame (see the banner).
	virtual void FollowPathSegment(float DeltaTime);
	// The path-move input toward Target before deceleration: the unit direction from Location.
	[[nodiscard]] virtual FVector GetPathMoveInput(const FVector& Location, const FVector& Target) const;
	// A last look at this frame's move input or velocity, after the post-process-move delegate.
	virtual void PostProcessMoveInput(FVector& InOutMove) {}
	// Reach test, link crossing and block detection of this frame.
	virtual void UpdatePathSegment();
	// Makes the segment from path point SegmentStartIndex to the next one current.
	virtual void SetMoveSegment(int32 SegmentStartIndex);
	// Ends the move with Result (status Idle first, then OnRequestFinished).
	virtual void OnPathFinished(const FPathFollowingResult& Result);

	// Whether Location counts as having reached the end of the current (not last) segment.
	[[nodiscard]] bool HasReachedCurrentTarget(const FVector& Location) const;
	// Takes a location sample when one is due; true when one was taken.
	bool UpdateBlockDetection();
	[[nodiscard]] bool IsBlocked() const;
	void ResetBlockDetectionData();
	// Braking distance of the movement component and the segment deceleration starts on.
	void UpdateDecelerationData();
	// The pawn's feet (the movement component's), or the owner's location without one.
	[[nodiscard]] FVector GetCurrentNavLocation() const;
	// Radius and half height of the pawn the component moves.
	void GetAgentSize(float& OutRadius, float& OutHalfHeight) const;
	void StopMovement();
	// The reach test: Location within Radius (plus the agent's and the goal actor's capsule radii when
	// asked) of Goal horizontally, and within the two half heights vertically.
	[[nodiscard]] bool ReachTest(const FVector& Location, const FVector& Goal, const AActor* GoalActor, float Radius, bool bIncludeAgentRadius,
		bool bIncludeGoalRadius) const;
	// Issues the next request id.
	static FAIRequestID MakeRequestId();
	// Hands the segment that starts at a link to the link's proxy; true when the proxy moves the pawn.
	bool StartUsingCustomLink(FNavLinkId LinkId, const FVector& DestPoint);

	static uint32 NextRequestId;

	FNavPathSharedPtr Path;
	FAIMoveRequest CurrentRequest;
	FAIRequestID CurrentRequestId = FAIRequestID::InvalidRequest;
	EPathFollowingStatus Status = EPathFollowingStatus::Idle;
	TWeakObjectPtr<UPawnMovementComponent> MovementComp;
	TWeakObjectPtr<AActor> DestinationActor;
	TWeakObjectPtr<UObject> CurrentLinkProxy;
	float AcceptanceRadius = 0.f;
	bool bReachTestIncludesAgentRadius = true;
	bool bReachTestIncludesGoalRadius = true;
	bool bStopMovementOnFinish = true;
	bool bIsDecelerating = false;
	float CachedBrakingDistance = 0.f;
	int32 DecelerationSegmentIndex = 0;
	int32 MoveSegmentStartIndex = 0;
	int32 MoveSegmentEndIndex = 0;
	FVector LastMoveInput = FVector::ZeroVector;
	TArray<FVector> LocationSamples;
	int32 NextSampleIndex = 0;
	double LastSampleTime = -1.0;
};
