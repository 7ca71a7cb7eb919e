// Validated entrance locations of smart-object slots: the request (who asks, with which filter, which
// checks), the result, the validation context (the settings one query works with, resolved once from the
// request, the filter and the user actor) and the validation itself as steps over a context, so that a
// game with a context of its own (deriving from FSmartObjectValidationContext) runs the same steps.
//
// One slot's query, QueryValidatedSlotEntranceLocations:
//   1. CollectCandidates: a candidate per entrance annotation of the slot for entry (or exit), at the
//      annotation's world transform; the slot's user-collision colliders. With no candidate and the
//      slot-location fallback asked for (or an entrance handle of type slot), the slot's own location.
//   2. SortCandidates: by selection priority, higher first; equal priorities nearest to the search
//      location first (the nearest method) or in definition order (any other).
//   3. IsSlotOverlapping: the slot's colliders against the world; an overlap rejects every candidate.
//   4. ValidateCandidate: projection onto navigation within the search extents and filter, the user
//      capsule's overlap at the entrance, the ground trace, the trajectory colliders; a failed check rejects
//      the candidate (its location back where it was) and skips the rest.
//   5. MakeResult: exits face away from the slot (yaw turned by 180 degrees, angles wrapped into 0..360).
// Each candidate is reported in order, valid or not, until the callback says stop.
//
// Game thread (collision queries and navigation data are read; nothing is kept between calls).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/Function.h"
#include "Engine/AI/Navigation/NavigationTypes.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/CollisionQueryParams.h"
#include "SmartObjects/SmartObjectDefinition.h"
#include "SmartObjects/SmartObjectSlotValidationFilter.h"
#include "SmartObjects/SmartObjectTypes.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory_resource>
#include <vector>

class AActor;
class ANavigationData;
class UWorld;

enum class ESmartObjectSlotNavigationLocationType : uint8
{
	Entry,
	Exit,
};
KENUM(ESmartObjectSlotNavigationLocationType, ESmartObjectSlotNavigationLocationType::Entry, ESmartObjectSlotNavigationLocationType::Exit)

// How to pick among several entrances of equal priority.
enum class FSmartObjectSlotEntrySelectionMethod : uint8
{
	// The first in the slot's order.
	First,
	NearestToSearchLocation,
};
KENUM(FSmartObjectSlotEntrySelectionMethod, FSmartObjectSlotEntrySelectionMethod::First,
	FSmartObjectSlotEntrySelectionMethod::NearestToSearchLocation)

struct FSmartObjectSlotEntranceLocationRequest
{
	// May be null; then ValidationFilter is needed, and NavigationData for projections.
	AActor* UserActor = nullptr;
	TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
	const ANavigationData* NavigationData = nullptr;
	// Invalid: the filter's capsule (or the user actor's) applies.
	FSmartObjectUserCapsuleParams UserCapsuleParams = FSmartObjectUserCapsuleParams::Invalid;
	FVector SearchLocation = FVector::ZeroVector;
	FSmartObjectSlotEntrySelectionMethod SelectMethod = FSmartObjectSlotEntrySelectionMethod::First;
	ESmartObjectSlotNavigationLocationType LocationType = ESmartObjectSlotNavigationLocationType::Entry;
	bool bProjectNavigationLocation = true;
	bool bTraceGroundLocation = true;
	bool bCheckTransitionTrajectory = true;
	bool bCheckEntranceLocationOverlap = true;
	bool bCheckSlotLocationOverlap = true;
	bool bUseSlotLocationAsFallback = false;
};

struct FSmartObjectSlotEntranceLocationResult
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	NavNodeRef NodeRef = INVALID_NAVNODEREF;
	FGameplayTagContainer Tags;
	FSmartObjectSlotEntranceHandle EntranceHandle;
	bool bIsValid = false;
};

// The settings of one query. Init resolves them; a game's own context derives from this one and brings its
// own Init.
struct FSmartObjectValidationContext
{
	// False (with a LogSmartObject line) when the request cannot be answered: no filter, no capsule, no
	// navigation data or filter for a projection.
	// FunctionName begins each log line.
	bool Init(const UWorld* World, const FSmartObjectSlotEntranceLocationRequest& Request, const AActor* SkipActor,
		const TCHAR* FunctionName = TEXT("FSmartObjectValidationContext::Init"));

	const ANavigationData* NavigationData = nullptr;
	FSharedConstNavQueryFilter NavigationFilter;
	FVector NavigationSearchExtents = FVector::ZeroVector;
	const USmartObjectSlotValidationFilter* ValidationFilter = nullptr;
	const FSmartObjectSlotValidationParams* ValidationParams = nullptr;
	FSmartObjectUserCapsuleParams UserCapsuleParams;
	FSmartObjectTraceParams GroundTraceParams;
	FSmartObjectTraceParams TransitionTraceParams;
	FCollisionQueryParams GroundTraceQueryParams;
	FCollisionQueryParams TransitionTraceQueryParams;
};

// One entrance under consideration.
struct FSmartObjectEntranceCandidate
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	NavNodeRef NodeRef = INVALID_NAVNODEREF;
	double DistanceSqr = 0.0;
	const FSmartObjectSlotEntranceAnnotation* Annotation = nullptr;
	uint8 SelectionPriority = 0;
	bool bTraceGroundLocation = false;
	bool bCheckTransitionTrajectory = false;
	FSmartObjectSlotEntranceHandle EntranceHandle;
	bool bIsValid = true;
};

// The candidates of one slot's query. The first eight live inside the list itself, so that a slot with a
// handful of entrances is collected, sorted and checked without a heap allocation; more go to the heap.
class FSmartObjectEntranceCandidates
{
public:
	static constexpr int32 NumInline = 8;

	FSmartObjectEntranceCandidates() : Arena(InlineStorage, sizeof(InlineStorage)), Candidates(&Arena) { Candidates.reserve(NumInline); }
	FSmartObjectEntranceCandidates(const FSmartObjectEntranceCandidates&) = delete;
	FSmartObjectEntranceCandidates& operator=(const FSmartObjectEntranceCandidates&) = delete;

	FSmartObjectEntranceCandidate& AddDefaulted_GetRef() { return Candidates.emplace_back(); }
	[[nodiscard]] int32 Num() const { return int32(Candidates.size()); }
	[[nodiscard]] bool IsEmpty() const { return Candidates.empty(); }
	[[nodiscard]] FSmartObjectEntranceCandidate* begin() { return Candidates.data(); }
	[[nodiscard]] FSmartObjectEntranceCandidate* end() { return Candidates.data() + Candidates.size(); }
	[[nodiscard]] const FSmartObjectEntranceCandidate* begin() const { return Candidates.data(); }
	[[nodiscard]] const FSmartObjectEntranceCandidate* end() const { return Candidates.data() + Candidates.size(); }
	// Whether the candidates are held in the list's own storage (no heap allocation).
	[[nodiscard]] bool IsInline() const
	{
		const std::byte* Data = reinterpret_cast<const std::byte*>(Candidates.data());
		return !std::less<const std::byte*>()(Data, InlineStorage) && std::less<const std::byte*>()(Data, InlineStorage + sizeof(InlineStorage));
	}

	template <typename PredicateType>
	void Sort(PredicateType&& Predicate)
	{
		std::sort(begin(), end(), Predicate);
	}
	// Insertion sort: stable and in place; slots have few entrances.
	template <typename PredicateType>
	void StableSort(PredicateType&& Predicate)
	{
		for (FSmartObjectEntranceCandidate* It = begin() + (IsEmpty() ? 0 : 1); It < end(); ++It)
		{
			FSmartObjectEntranceCandidate Moving = std::move(*It);
			FSmartObjectEntranceCandidate* Hole = It;
			for (; Hole > begin() && Predicate(Moving, *(Hole - 1)); --Hole)
			{
				*Hole = std::move(*(Hole - 1));
			}
			*Hole = std::move(Moving);
		}
	}

private:
	alignas(FSmartObjectEntranceCandidate) std::byte InlineStorage[NumInline * sizeof(FSmartObjectEntranceCandidate)];
	std::pmr::monotonic_buffer_resource Arena;
	std::pmr::vector<FSmartObjectEntranceCandidate> Candidates;
};
// Answers whether to go on with the next candidate.
using FSmartObjectEntranceResultCallback = TFunction<bool(const FSmartObjectSlotEntranceLocationResult&)>;

namespace SmartObjectEntranceValidation
{
	void CollectCandidates(const FSmartObjectValidationContext& Context, const FSmartObjectSlotEntranceLocationRequest& Request,
		FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotDefinition& SlotDefinition, const FTransform& SlotTransform,
		const FSmartObjectSlotEntranceHandle& EntranceHandle, FSmartObjectEntranceCandidates& OutCandidates,
		TArray<FSmartObjectAnnotationCollider>& OutSlotColliders);
	void SortCandidates(const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectEntranceCandidates& Candidates);
	// Whether any collider overlaps blocking geometry under the trace settings.
	bool IsOverlapping(const UWorld& World, const TArray<FSmartObjectAnnotationCollider>& Colliders, const FSmartObjectTraceParams& TraceParams,
		const FCollisionQueryParams& QueryParams);
	// Runs the checks on Candidate; false leaves it invalid at its original location.
	bool ValidateCandidate(const UWorld& World, const FSmartObjectValidationContext& Context, const FSmartObjectSlotEntranceLocationRequest& Request,
		const FTransform& SlotTransform, FSmartObjectEntranceCandidate& Candidate);
	FSmartObjectSlotEntranceLocationResult MakeResult(const FSmartObjectEntranceCandidate& Candidate, ESmartObjectSlotNavigationLocationType LocationType);
	// The whole query for one slot.
	void QueryValidatedSlotEntranceLocations(const UWorld& World, const FSmartObjectValidationContext& Context,
		const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotDefinition& SlotDefinition,
		const FTransform& SlotTransform, const FSmartObjectSlotEntranceHandle& EntranceHandle, const FSmartObjectEntranceResultCallback& Callback);
}
