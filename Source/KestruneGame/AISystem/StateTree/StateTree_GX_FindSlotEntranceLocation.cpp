/*
 * Resolves a slot reference into a place to walk to. Link binds the subsystem handle, and
 * EnterState depends on that binding when it runs. EnterState checks its inputs, merges the
 * per-run instance data with the task's own settings into one request, and writes the outputs only
 * when the query succeeds. Bad input is logged, while a slot without a usable entrance fails
 * silently.
 */
#include "KestruneGame/AISystem/StateTree/StateTree_GX_FindSlotEntranceLocation.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Actor.h"
#include "StateTree/StateTreeExecutionContext.h"

namespace
{
	// Input errors go to the visual log (while it records) and to the regular log.
	EStateTreeRunStatus FailWithError(const FStateTreeExecutionContext& Context, const TCHAR* Message)
	{
		UE_VLOG(Context.GetOwner(), LogStateTree, Error, TEXT("%s"), Message);
		UE_LOG(LogStateTree, Error, TEXT("%s"), Message);
		return EStateTreeRunStatus::Failed;
	}
}

bool FGX_StateTree_FindSlotEntranceLocation::Link(FStateTreeLinker& Linker)
{
	Linker.LinkExternalData(SmartObjectSubsystemHandle);
	return true;
}

EStateTreeRunStatus FGX_StateTree_FindSlotEntranceLocation::EnterState(FStateTreeExecutionContext& Context,
	const FStateTreeTransitionResult& Transition) const
{
	FGX_StateTree_FindSlotEntranceLocation_InstanceData& Data = Context.GetInstanceData<FGX_StateTree_FindSlotEntranceLocation_InstanceData>(*this);
	// The checks run in this order and the first failure is the one reported. All of them come
	// before the request is built, because UserActor is dereferenced there. Only the smart object
	// part of the slot handle is tested here.
	if (!Data.ReferenceSlot.GetSmartObjectHandle().IsValid())
	{
		return FailWithError(Context, TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid ReferenceSlot handle."));
	}
	if (Data.UserActor == nullptr)
	{
		return FailWithError(Context, TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid UserActor handle."));
	}
	// Classes are never unloaded here, so a set filter class is a live one.
	if (Data.ValidationFilter.Get() == nullptr || !Data.ValidationFilter->IsChildOf(USmartObjectSlotValidationFilter::StaticClass()))
	{
		// Also reached when a class is set but does not derive from
		// USmartObjectSlotValidationFilter.
		return FailWithError(Context, TEXT("[StateTreeTask_FindSlotNavigationLocation] No Validation Filter was set."));
	}

	FSmartObjectSlotEntranceLocationRequest Request;
	Request.UserActor = Data.UserActor;
	Request.ValidationFilter = Data.ValidationFilter;
	// The navigation data comes from the user actor; the capsule from the filter.
	Request.NavigationData = nullptr;
	Request.UserCapsuleParams = FSmartObjectUserCapsuleParams::Invalid;
	// A user without a root component does not fail the task; the search then starts from the
	// world origin.
	const USceneComponent* Root = Data.UserActor->GetRootComponent();
	Request.SearchLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	Request.SelectMethod = SelectMethod;
	Request.LocationType = Data.LocationType;
	Request.bProjectNavigationLocation = Data.ProjectNavigationLocation;
	Request.bTraceGroundLocation = Data.TraceGroundLocation;
	Request.bCheckTransitionTrajectory = bCheckTransitionTrajectory;
	Request.bCheckEntranceLocationOverlap = bCheckEntranceLocationOverlap;
	Request.bCheckSlotLocationOverlap = bCheckSlotLocationOverlap;
	Request.bUseSlotLocationAsFallback = bUseSlotLocationAsFallbackCandidate;

	const USmartObjectSubsystem& Subsystem = Context.GetExternalData<USmartObjectSubsystem>(SmartObjectSubsystemHandle);
	FSmartObjectSlotEntranceLocationResult Result;
	// On failure EntranceTransform and EntranceTags keep their previous values.
	if (!Subsystem.FindEntranceLocationForSlot(Data.ReferenceSlot, Request, Result))
	{
		return EStateTreeRunStatus::Failed;
	}
	// The result carries no scale, so the transform gets unit scale.
	Data.EntranceTransform = FTransform(Result.Rotation.Quaternion(), Result.Location, FVector::OneVector);
	Data.EntranceTags = Result.Tags;
	// Running keeps the state active; with ticking switched off, this task does not end it later.
	return EStateTreeRunStatus::Running;
}
