/*
 * Finds where a user can enter or leave a slot and tests those places against navigation and
 * collision. A context is initialised first: it settles the filter, user capsule, navigation data
 * and trace settings that the later steps read. QueryValidatedSlotEntranceLocations then collects
 * candidates from the slot's records, sorts them by preference and validates them one at a time.
 * Each outcome goes to the callback, which can stop the search. Candidates point into the slot
 * definition, so it must stay unchanged during a query.
 */
#include "SmartObjects/SmartObjectEntranceValidation.h"

#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Physics/HitResult.h"

namespace
{
	FString ActorNameSafe(const AActor* Actor)
	{
		return Actor ? Actor->GetName() : FString(TEXT("None"));
	}

	FCollisionObjectQueryParams MakeObjectQueryParams(const FSmartObjectTraceParams& TraceParams)
	{
		FCollisionObjectQueryParams Params;
		for (const uint8 Channel : TraceParams.ObjectTypes)
		{
			Params.AddObjectTypesToQuery(ECollisionChannel(Channel));
		}
		return Params;
	}

	void InitQueryParams(FCollisionQueryParams& Params, const FSmartObjectTraceParams& TraceParams, const AActor* SkipActor, const AActor* UserActor)
	{
		// The object and its user are left out of the traces; otherwise either could block the
		// very place being tested. Both are optional.
		Params = FCollisionQueryParams(FName(TEXT("SmartObjectTrace")), TraceParams.bTraceComplex);
		Params.bIgnoreTouches = true;
		if (SkipActor)
		{
			Params.AddIgnoredActor(SkipActor);
		}
		if (UserActor)
		{
			Params.AddIgnoredActor(UserActor);
		}
	}

	bool TraceGround(const UWorld& World, const FVector& Start, const FVector& End, const FSmartObjectTraceParams& TraceParams,
		const FCollisionQueryParams& QueryParams, FHitResult& OutHit)
	{
		// An unrecognised trace type falls back to the channel trace, as it does in IsOverlapping.
		switch (TraceParams.Type)
		{
		case ESmartObjectTraceType::ByProfile:
			return World.LineTraceSingleByProfile(OutHit, Start, End, TraceParams.CollisionProfileName, QueryParams);
		case ESmartObjectTraceType::ByObjectTypes:
			return World.LineTraceSingleByObjectType(OutHit, Start, End, MakeObjectQueryParams(TraceParams), QueryParams);
		case ESmartObjectTraceType::ByChannel:
		default:
			return World.LineTraceSingleByChannel(OutHit, Start, End, TraceParams.TraceChannel, QueryParams);
		}
	}

	double WrapAngle(double Angle)
	{
		// Adds a single turn to negative angles only: -30 becomes 330, while 270 stays.
		return Angle < 0.0 ? Angle + 360.0 : Angle;
	}
}

// Writes a message to both the visual log and the ordinary log. It names Request directly, so it
// works only in a function that has a variable of that name. The do/while makes it one statement,
// usable in an unbraced if.
#define SMARTOBJECT_CONTEXT_LOG(Verbosity, Format, ...) \
	do \
	{ \
		UE_VLOG(Request.UserActor, LogSmartObject, Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
		UE_LOG(LogSmartObject, Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
	} while (false)

// Must return true before the context is used for a query. On failure some members may already be
// set, so the context should be dropped. The request's own filter and navigation data take
// precedence; the user actor supplies only what is lacking. Without a user actor, the request has
// to name the filter itself.
bool FSmartObjectValidationContext::Init(const UWorld* World, const FSmartObjectSlotEntranceLocationRequest& Request, const AActor* SkipActor,
	const TCHAR* FunctionName)
{
	NavigationData = Request.NavigationData;
	const UNavigationSystemV1* NavigationSystem = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World);

	// A class of the wrong kind counts as not given, which still lets the user's component supply
	// one. The check also protects the static cast made on the default object further down.
	UClass* FilterClass = Request.ValidationFilter.Get();
	if (FilterClass && !FilterClass->IsChildOf(USmartObjectSlotValidationFilter::StaticClass()))
	{
		FilterClass = nullptr;
	}
	if (Request.UserActor)
	{
		if (!FilterClass)
		{
			if (const USmartObjectUserComponent* UserComponent = Request.UserActor->FindComponentByClass<USmartObjectUserComponent>())
			{
				FilterClass = UserComponent->GetValidationFilter().Get();
			}
		}
		if (!NavigationData && NavigationSystem)
		{
			NavigationData = NavigationSystem->GetNavDataForActor(*Request.UserActor);
		}
	}
	if (!FilterClass)
	{
		SMARTOBJECT_CONTEXT_LOG(Warning, TEXT("%s: Invalid validation filter for user actor %s."), FunctionName, *ActorNameSafe(Request.UserActor));
		return false;
	}

	// Filters are used through their class default object, so no instance is created.
	// ValidationParams points into that shared object rather than holding a copy.
	ValidationFilter = static_cast<const USmartObjectSlotValidationFilter*>(FilterClass->GetDefaultObject());
	check(ValidationFilter);
	ValidationParams = Request.LocationType == ESmartObjectSlotNavigationLocationType::Exit ? &ValidationFilter->GetExitValidationParams()
																							 : &ValidationFilter->GetEntryValidationParams();

	// The capsule comes from the request if valid, then from the user actor's navigation agent,
	// then from the filter's settings. An actor whose agent size cannot be resolved is an error;
	// it does not fall through to the filter's settings.
	if (Request.bCheckSlotLocationOverlap || Request.bCheckEntranceLocationOverlap)
	{
		if (Request.UserCapsuleParams.IsValid())
		{
			UserCapsuleParams = ValidationParams->GetUserCapsule(Request.UserCapsuleParams);
		}
		else if (Request.UserActor)
		{
			if (!ValidationParams->GetUserCapsuleForActor(*Request.UserActor, UserCapsuleParams))
			{
				SMARTOBJECT_CONTEXT_LOG(Error,
					TEXT("%s: Could not resolve user capsule size. Failed to access navigation parameters for user actor %s."), FunctionName,
					*ActorNameSafe(Request.UserActor));
				return false;
			}
		}
		else
		{
			UserCapsuleParams = ValidationParams->GetUserCapsule();
		}
	}

	// Missing navigation data is caught here once, rather than turning every candidate down later.
	// The navigation filter is optional, but one that is named and cannot be resolved fails the
	// whole setup, since projecting without it would ignore its restrictions.
	if (Request.bProjectNavigationLocation)
	{
		if (!NavigationData)
		{
			SMARTOBJECT_CONTEXT_LOG(Error,
				TEXT("%s: ProjectNavigationLocation is requested, expecting valid navigation data, NavigationData is not set."), FunctionName);
			return false;
		}
		if (UClass* NavigationFilterClass = ValidationParams->NavigationFilter.Get())
		{
			NavigationFilter = UNavigationQueryFilter::GetQueryFilter(*NavigationData, Request.UserActor, NavigationFilterClass);
			if (!NavigationFilter)
			{
				SMARTOBJECT_CONTEXT_LOG(Error, TEXT("%s: Navigation filter was specified was failed to resolve it."), FunctionName);
				return false;
			}
		}
	}

	NavigationSearchExtents = ValidationParams->SearchExtents;
	GroundTraceParams = ValidationParams->GroundTraceParameters;
	TransitionTraceParams = ValidationParams->TransitionTraceParameters;
	// Comes after the trace parameters are copied, because the query parameters take their
	// complex-trace flag from them.
	InitQueryParams(GroundTraceQueryParams, GroundTraceParams, SkipActor, Request.UserActor);
	InitQueryParams(TransitionTraceQueryParams, TransitionTraceParams, SkipActor, Request.UserActor);
	return true;
}

#undef SMARTOBJECT_CONTEXT_LOG

// ---- Validation parameters --------------------------------------------------------------------------

FSmartObjectUserCapsuleParams FSmartObjectSlotValidationParams::GetUserCapsule(const FSmartObjectUserCapsuleParams& RequestedCapsule) const
{
	// With bUseNavigationCapsuleSize off, the configured capsule replaces even a valid one from
	// the request.
	return bUseNavigationCapsuleSize ? RequestedCapsule : UserCapsule;
}

bool FSmartObjectSlotValidationParams::GetUserCapsuleForActor(const AActor& UserActor, FSmartObjectUserCapsuleParams& OutCapsule) const
{
	if (!bUseNavigationCapsuleSize)
	{
		OutCapsule = UserCapsule;
		return true;
	}
	const FNavAgentProperties Agent = UNavigationSystemV1::GetNavAgentPropertiesOf(&UserActor);
	// Radius and height are required, and OutCapsule is left untouched when either is missing. A
	// missing step height is tolerated: an agent of radius 34 and height 144 with step height 0
	// takes the configured step height.
	if (!Agent.IsValid() || Agent.AgentRadius <= 0.f || Agent.AgentHeight <= 0.f)
	{
		return false;
	}
	OutCapsule = FSmartObjectUserCapsuleParams(Agent.AgentRadius, Agent.AgentHeight,
		Agent.AgentStepHeight > 0.f ? Agent.AgentStepHeight : UserCapsule.StepHeight);
	return true;
}

// ---- The steps --------------------------------------------------------------------------------------

void SmartObjectEntranceValidation::CollectCandidates(const FSmartObjectValidationContext& Context,
	const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotDefinition& SlotDefinition,
	const FTransform& SlotTransform, const FSmartObjectSlotEntranceHandle& EntranceHandle, FSmartObjectEntranceCandidates& OutCandidates,
	TArray<FSmartObjectAnnotationCollider>& OutSlotColliders)
{
	// One pass over the records does two jobs: entrances become candidates, and user-collision
	// records become the colliders of the slot itself.
	const bool bEntries = Request.LocationType == ESmartObjectSlotNavigationLocationType::Entry;
	const bool bExits = Request.LocationType == ESmartObjectSlotNavigationLocationType::Exit;
	// Entrance indices are bytes: records past 255 are no entrances (and never wrap onto lower ones).
	const int32 NumRecords = SlotDefinition.Data.Num();
	for (int32 RecordIndex = 0; RecordIndex < NumRecords; ++RecordIndex)
	{
		const FInstancedStruct& Record = SlotDefinition.Data[RecordIndex];
		if (const FSmartObjectSlotEntranceAnnotation* Entrance = Record.GetPtr<FSmartObjectSlotEntranceAnnotation>())
		{
			// The limit concerns entrances alone; a user-collision record at index 300 still adds
			// its colliders.
			if (RecordIndex > 255)
			{
				continue;
			}
			// A handle to one entrance narrows the pass to that record. The index counts all data
			// records, not just entrances, and matches the one stored in the candidate's handle
			// below.
			if (EntranceHandle.Type == FSmartObjectSlotEntranceHandle::EType::Entrance && EntranceHandle.Index != RecordIndex)
			{
				continue;
			}
			const bool bKeep = Entrance->bIsEntry == bEntries || Entrance->bIsExit == bExits;
			FTransform EntranceTransform;
			if (!bKeep || !Entrance->GetWorldTransform(SlotTransform, EntranceTransform))
			{
				continue;
			}
			FSmartObjectEntranceCandidate& Candidate = OutCandidates.AddDefaulted_GetRef();
			Candidate.Location = EntranceTransform.GetLocation();
			Candidate.Rotation = EntranceTransform.Rotator();
			// Points into the slot definition's record, not to a copy. It is read again for the
			// trajectory check and for the result's tags.
			Candidate.Annotation = Entrance;
			Candidate.SelectionPriority = Entrance->SelectionPriority;
			Candidate.bTraceGroundLocation = Entrance->bTraceGroundLocation;
			Candidate.bCheckTransitionTrajectory = Entrance->bCheckTransitionTrajectory;
			Candidate.EntranceHandle = FSmartObjectSlotEntranceHandle(SlotHandle, FSmartObjectSlotEntranceHandle::EType::Entrance, uint8(RecordIndex));
		}
		else if (const FSmartObjectSlotUserCollision* Collision = Record.GetPtr<FSmartObjectSlotUserCollision>())
		{
			// Added even when the handle names a single entrance, because the space at the slot
			// matters whichever way the user comes. The size used is the capsule the context
			// holds.
			Collision->GetColliders(Context.UserCapsuleParams, SlotTransform, OutSlotColliders);
		}
	}

	// The slot's own place serves when asked for by handle, or as a fallback when no entrance was
	// kept. No annotation is set on it, so it has no trajectory to check and no tags to report.
	if ((OutCandidates.IsEmpty() && Request.bUseSlotLocationAsFallback) || EntranceHandle.Type == FSmartObjectSlotEntranceHandle::EType::Slot)
	{
		FSmartObjectEntranceCandidate& Candidate = OutCandidates.AddDefaulted_GetRef();
		Candidate.Location = SlotTransform.GetLocation();
		Candidate.Rotation = SlotTransform.Rotator();
		Candidate.bTraceGroundLocation = true;
		Candidate.EntranceHandle = FSmartObjectSlotEntranceHandle(SlotHandle, FSmartObjectSlotEntranceHandle::EType::Slot, 0);
	}
}

void SmartObjectEntranceValidation::SortCandidates(const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectEntranceCandidates& Candidates)
{
	if (Candidates.Num() < 2)
	{
		return;
	}
	// Priority comes first and distance only breaks ties: priority 5 at 400 units goes before
	// priority 3 at 100, while of two with priority 3 the one at 100 wins. Squared distances
	// (10000 against 160000) give the same order without a root.
	if (Request.SelectMethod == FSmartObjectSlotEntrySelectionMethod::NearestToSearchLocation)
	{
		for (FSmartObjectEntranceCandidate& Candidate : Candidates)
		{
			Candidate.DistanceSqr = FVector::DistSquared(Request.SearchLocation, Candidate.Location);
		}
		Candidates.Sort([](const FSmartObjectEntranceCandidate& A, const FSmartObjectEntranceCandidate& B)
			{ return A.SelectionPriority != B.SelectionPriority ? A.SelectionPriority > B.SelectionPriority : A.DistanceSqr < B.DistanceSqr; });
	}
	else
	{
		// Stable, so entrances of equal priority keep the order of their records.
		Candidates.StableSort([](const FSmartObjectEntranceCandidate& A, const FSmartObjectEntranceCandidate& B)
			{ return A.SelectionPriority > B.SelectionPriority; });
	}
}

bool SmartObjectEntranceValidation::IsOverlapping(const UWorld& World, const TArray<FSmartObjectAnnotationCollider>& Colliders,
	const FSmartObjectTraceParams& TraceParams, const FCollisionQueryParams& QueryParams)
{
	// The first hit settles it, and an empty list overlaps nothing.
	for (const FSmartObjectAnnotationCollider& Collider : Colliders)
	{
		bool bOverlap = false;
		switch (TraceParams.Type)
		{
		case ESmartObjectTraceType::ByProfile:
			bOverlap = World.OverlapBlockingTestByProfile(Collider.Location, Collider.Rotation, TraceParams.CollisionProfileName,
				Collider.CollisionShape, QueryParams);
			break;
		case ESmartObjectTraceType::ByObjectTypes:
			// Object-type queries count any overlap with the listed types, whereas the profile and
			// channel tests count only blocking ones.
			bOverlap = World.OverlapAnyTestByObjectType(Collider.Location, Collider.Rotation, MakeObjectQueryParams(TraceParams),
				Collider.CollisionShape, QueryParams);
			break;
		case ESmartObjectTraceType::ByChannel:
		default:
			bOverlap = World.OverlapBlockingTestByChannel(Collider.Location, Collider.Rotation, TraceParams.TraceChannel, Collider.CollisionShape,
				QueryParams);
			break;
		}
		if (bOverlap)
		{
			return true;
		}
	}
	return false;
}

// Runs the requested checks in a fixed order, and they build on each other: projection moves the
// candidate, the overlap test uses the projected place, and the ground trace starts from there
// too. The first failure ends the work. On success the candidate keeps its adjusted location.
bool SmartObjectEntranceValidation::ValidateCandidate(const UWorld& World, const FSmartObjectValidationContext& Context,
	const FSmartObjectSlotEntranceLocationRequest& Request, const FTransform& SlotTransform, FSmartObjectEntranceCandidate& Candidate)
{
	const FVector OriginalLocation = Candidate.Location;
	// A refused candidate is reported at its authored place, not at a half-adjusted one.
	auto Reject = [&Candidate, &OriginalLocation]()
	{
		Candidate.bIsValid = false;
		Candidate.Location = OriginalLocation;
		return false;
	};
	const FVector Extents = Context.NavigationSearchExtents;

	if (Request.bProjectNavigationLocation)
	{
		FNavLocation Projected;
		if (!Context.NavigationData ||
			!Context.NavigationData->ProjectPoint(Candidate.Location, Projected, Extents, Context.NavigationFilter, Request.UserActor))
		{
			return Reject();
		}
		Candidate.Location = Projected.Location;
		Candidate.NodeRef = Projected.NodeRef;
	}

	if (Request.bCheckEntranceLocationOverlap)
	{
		// A default-constructed record uses the user's capsule size, so this places the user's
		// body at the candidate just as a collision record would at the slot.
		FSmartObjectSlotUserCollision UserCollision;
		TArray<FSmartObjectAnnotationCollider> Colliders;
		UserCollision.GetColliders(Context.UserCapsuleParams, FTransform(Candidate.Rotation, Candidate.Location), Colliders);
		if (IsOverlapping(World, Colliders, Context.TransitionTraceParams, Context.TransitionTraceQueryParams))
		{
			return Reject();
		}
	}

	if (Request.bTraceGroundLocation && Candidate.bTraceGroundLocation)
	{
		FHitResult Hit;
		// The trace reaches the vertical search extent both ways: with 200 and a candidate at
		// height 50 it runs from 250 down to -150. The candidate then drops or rises to the point
		// hit; finding no blocking ground refuses it.
		const FVector Start = Candidate.Location + FVector(0.0, 0.0, Extents.Z);
		const FVector End = Candidate.Location - FVector(0.0, 0.0, Extents.Z);
		if (!TraceGround(World, Start, End, Context.GroundTraceParams, Context.GroundTraceQueryParams, Hit) || !Hit.bBlockingHit)
		{
			return Reject();
		}
		Candidate.Location = Hit.ImpactPoint;
	}

	// Both the request and the entrance must ask for this check, and the slot's own place has no
	// annotation to take a way from.
	if (Request.bCheckTransitionTrajectory && Candidate.bCheckTransitionTrajectory && Candidate.Annotation)
	{
		TArray<FSmartObjectAnnotationCollider> Colliders;
		Candidate.Annotation->GetTrajectoryColliders(SlotTransform, Context.UserCapsuleParams, Colliders);
		if (IsOverlapping(World, Colliders, Context.TransitionTraceParams, Context.TransitionTraceQueryParams))
		{
			return Reject();
		}
	}
	return true;
}

FSmartObjectSlotEntranceLocationResult SmartObjectEntranceValidation::MakeResult(const FSmartObjectEntranceCandidate& Candidate,
	ESmartObjectSlotNavigationLocationType LocationType)
{
	FSmartObjectSlotEntranceLocationResult Result;
	Result.Location = Candidate.Location;
	Result.Rotation = Candidate.Rotation;
	Result.NodeRef = Candidate.NodeRef;
	if (Candidate.Annotation)
	{
		Result.Tags = Candidate.Annotation->Tags;
	}
	Result.EntranceHandle = Candidate.EntranceHandle;
	Result.bIsValid = Candidate.bIsValid;
	if (LocationType == ESmartObjectSlotNavigationLocationType::Exit)
	{
		// A user leaving faces away from the slot.
		Result.Rotation.Yaw += 180.0;
		// Turning round can leave the usual range, so the angles are brought up from negative
		// values: yaw 90 becomes 270, and yaw -170 becomes 10.
		Result.Rotation.Pitch = WrapAngle(Result.Rotation.Pitch);
		Result.Rotation.Yaw = WrapAngle(Result.Rotation.Yaw);
		Result.Rotation.Roll = WrapAngle(Result.Rotation.Roll);
	}
	return Result;
}

// Reports candidates best first, refused ones included, so the callback has to look at bIsValid.
// With no candidates it is not called at all.
void SmartObjectEntranceValidation::QueryValidatedSlotEntranceLocations(const UWorld& World, const FSmartObjectValidationContext& Context,
	const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotDefinition& SlotDefinition,
	const FTransform& SlotTransform, const FSmartObjectSlotEntranceHandle& EntranceHandle, const FSmartObjectEntranceResultCallback& Callback)
{
	FSmartObjectEntranceCandidates Candidates;
	TArray<FSmartObjectAnnotationCollider> SlotColliders;
	CollectCandidates(Context, Request, SlotHandle, SlotDefinition, SlotTransform, EntranceHandle, Candidates, SlotColliders);
	if (Candidates.IsEmpty())
	{
		return;
	}
	// Sorting precedes validation, so distances are measured to the authored places, before
	// projection or ground tracing moves them.
	SortCandidates(Request, Candidates);

	// The slot's space is the same for all candidates, so it is tested once. When it is taken, the
	// candidates are reported invalid without running their own checks.
	const bool bSlotBlocked = Request.bCheckSlotLocationOverlap && !SlotColliders.IsEmpty() &&
		IsOverlapping(World, SlotColliders, Context.TransitionTraceParams, Context.TransitionTraceQueryParams);
	for (FSmartObjectEntranceCandidate& Candidate : Candidates)
	{
		if (bSlotBlocked)
		{
			Candidate.bIsValid = false;
		}
		else
		{
			ValidateCandidate(World, Context, Request, SlotTransform, Candidate);
		}
		// Validation goes one candidate at a time, so a callback that returns false at the first
		// good one saves the traces for the rest.
		if (!Callback(MakeResult(Candidate, Request.LocationType)))
		{
			return;
		}
	}
}
