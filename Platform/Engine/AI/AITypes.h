// Shared AI vocabulary: request ids (FAIRequestID), the three-way option flag of move requests
// (EAIOptionFlag), the AI system's invalid location, the move request an AI controller moves by
// (FAIMoveRequest), plus the behaviour-tree log category.
// Leaves out: perception stimuli, AI focus priorities, the AI resource lock of the engine's brain.
// Plain data; usable from any thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <limits>

class AActor;
class UNavigationQueryFilter;

DECLARE_LOG_CATEGORY_EXTERN(LogBehaviorTree, Display, All);

// Id of a move (or any AI) request. All bits set is the invalid id; 0 stands for "any request"
// (a finish reported for the current request, whatever its number).
struct FAIRequestID
{
	static constexpr uint32 AnyRequestID = 0;
	static constexpr uint32 InvalidRequestID = std::numeric_limits<uint32>::max();

	static const FAIRequestID AnyRequest;
	// The engine's name for the any-request id when a caller means "whatever runs now".
	static const FAIRequestID CurrentRequest;
	static const FAIRequestID InvalidRequest;

	constexpr FAIRequestID() = default;
	constexpr FAIRequestID(uint32 InRequestID) : RequestID(InRequestID) {}

	// Two valid ids are equivalent when they are equal or either stands for any request; an invalid
	// id is equivalent to nothing, itself included.
	[[nodiscard]] constexpr bool IsEquivalent(uint32 OtherID) const
	{
		return OtherID != InvalidRequestID && IsValid()
			&& (RequestID == OtherID || RequestID == AnyRequestID || OtherID == AnyRequestID);
	}
	[[nodiscard]] constexpr bool IsEquivalent(FAIRequestID Other) const { return IsEquivalent(Other.RequestID); }
	[[nodiscard]] constexpr bool IsValid() const { return RequestID != InvalidRequestID; }
	[[nodiscard]] constexpr uint32 GetID() const { return RequestID; }
	void Invalidate() { RequestID = InvalidRequestID; }
	[[nodiscard]] FString ToString() const { return FString::Printf(TEXT("%u"), RequestID); }

	constexpr bool operator==(const FAIRequestID& Other) const = default;

private:
	uint32 RequestID = InvalidRequestID;
};

// A per-request override of a system-wide default.
enum class EAIOptionFlag : uint8
{
	Default,
	Enable,
	Disable,
};
KENUM(EAIOptionFlag, EAIOptionFlag::Default, EAIOptionFlag::Enable, EAIOptionFlag::Disable)

// Whether a request carries a forced value for one of its options.
enum class EAIForceParam : uint8
{
	Force,
	DoNotForce,
};

namespace FAISystem
{
	// The location that means "no location": every component the largest float.
	inline const FVector InvalidLocation = FVector(double(std::numeric_limits<float>::max()));
	inline const FVector InvalidDirection = FVector::ZeroVector;

	[[nodiscard]] inline bool IsValidLocation(const FVector& Location)
	{
		return Location.X != InvalidLocation.X && Location.Y != InvalidLocation.Y && Location.Z != InvalidLocation.Z;
	}
	[[nodiscard]] constexpr bool PickAIOption(EAIOptionFlag Option, bool bDefaultValue)
	{
		return Option == EAIOptionFlag::Default ? bDefaultValue : Option == EAIOptionFlag::Enable;
	}
	[[nodiscard]] constexpr EAIOptionFlag BoolToAIOption(bool bValue)
	{
		return bValue ? EAIOptionFlag::Enable : EAIOptionFlag::Disable;
	}
}

// One move an AI controller is asked to make: to an actor (followed while it moves) or to a location,
// with the options of the path query and of the reach test. The defaults of the partial-path,
// strafing and reach-test options come from the engine's AI settings (UAISystem).
struct FAIMoveRequest
{
	FAIMoveRequest();
	explicit FAIMoveRequest(const AActor* InGoalActor);
	explicit FAIMoveRequest(const FVector& InGoalLocation);

	FAIMoveRequest& SetGoalActor(const AActor* InGoalActor);
	FAIMoveRequest& SetGoalLocation(const FVector& InGoalLocation);
	FAIMoveRequest& SetUsePathfinding(bool bPathfinding) { bUsePathfinding = bPathfinding; return *this; }
	FAIMoveRequest& SetAllowPartialPath(bool bAllowPartial) { bAllowPartialPath = bAllowPartial; return *this; }
	FAIMoveRequest& SetProjectGoalLocation(bool bProject) { bProjectGoalOnNavigation = bProject; return *this; }
	FAIMoveRequest& SetRequireNavigableEndLocation(bool bRequire) { bRequireNavigableEndLocation = bRequire; return *this; }
	FAIMoveRequest& SetNavigationFilter(TSubclassOf<UNavigationQueryFilter> Filter) { FilterClass = Filter; return *this; }
	FAIMoveRequest& SetCanStrafe(bool bStrafe) { bCanStrafe = bStrafe; return *this; }
	FAIMoveRequest& SetReachTestIncludesAgentRadius(bool bInclude) { bReachTestIncludesAgentRadius = bInclude; return *this; }
	FAIMoveRequest& SetReachTestIncludesGoalRadius(bool bInclude) { bReachTestIncludesGoalRadius = bInclude; return *this; }
	// Distance from the goal at which the move counts as arrived; negative: the AI settings' radius.
	FAIMoveRequest& SetAcceptanceRadius(float Radius) { AcceptanceRadius = Radius; return *this; }

	// A goal is set: a live actor, or a finite location that is not the invalid location.
	[[nodiscard]] bool IsValid() const;
	[[nodiscard]] bool IsMoveToActorRequest() const { return bMoveToActor; }
	[[nodiscard]] AActor* GetGoalActor() const;
	// The goal location given (for an actor request: the invalid location).
	[[nodiscard]] const FVector& GetGoalLocation() const { return GoalLocation; }
	// Where the move goes now: the goal actor's location, or the goal location.
	[[nodiscard]] FVector GetDestination() const;
	[[nodiscard]] bool IsUsingPathfinding() const { return bUsePathfinding; }
	[[nodiscard]] bool IsUsingPartialPaths() const { return bAllowPartialPath; }
	[[nodiscard]] bool IsProjectingGoal() const { return bProjectGoalOnNavigation; }
	[[nodiscard]] bool IsNavigableEndLocationRequired() const { return bRequireNavigableEndLocation; }
	[[nodiscard]] TSubclassOf<UNavigationQueryFilter> GetNavigationFilter() const { return FilterClass; }
	[[nodiscard]] bool CanStrafe() const { return bCanStrafe; }
	[[nodiscard]] bool IsReachTestIncludingAgentRadius() const { return bReachTestIncludesAgentRadius; }
	[[nodiscard]] bool IsReachTestIncludingGoalRadius() const { return bReachTestIncludesGoalRadius; }
	[[nodiscard]] float GetAcceptanceRadius() const { return AcceptanceRadius; }
	// "MoveTo(Actor:Name)" or "MoveTo(Location:X=... Y=... Z=...)" with the options, for logs.
	[[nodiscard]] FString ToString() const;

private:
	TWeakObjectPtr<AActor> GoalActor;
	FVector GoalLocation;
	TSubclassOf<UNavigationQueryFilter> FilterClass;
	float AcceptanceRadius = -1.f;
	bool bMoveToActor = false;
	bool bInitialized = false;
	bool bUsePathfinding = true;
	bool bAllowPartialPath = true;
	bool bProjectGoalOnNavigation = true;
	bool bRequireNavigableEndLocation = true;
	bool bCanStrafe = false;
	bool bReachTestIncludesAgentRadius = true;
	bool bReachTestIncludesGoalRadius = true;
};
