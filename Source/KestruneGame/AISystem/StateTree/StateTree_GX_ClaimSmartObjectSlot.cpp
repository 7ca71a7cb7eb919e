/*
 * Claims the nearest free slot that offers a wanted activity and holds it while the state is
 * active. EnterState first collects candidates from the actors of the user's world, then sorts
 * them by distance and claims the first one the subsystem grants. The claim goes into the instance
 * data together with the slot, the object's actor and the activity class, and ExitState releases
 * it from there. Both reach the subsystem through the handle that Link binds, so linking has to
 * come first.
 */
#include "KestruneGame/AISystem/StateTree/StateTree_GX_ClaimSmartObjectSlot.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "StateTree/StateTreeExecutionContext.h"

namespace
{
	FVector RootLocation(const AActor* Actor)
	{
		// An actor without a root component counts as standing at the world origin.
		const USceneComponent* Root = Actor->GetRootComponent();
		return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	}

	struct FCandidate
	{
		UGX_SmartObjectComponent* Component = nullptr;
		FSmartObjectSlotHandle Slot;
		FSmartObjectRequestFilter Filter;
		// The slot's first matching activity's class.
		UClass* ActivityClass = nullptr;
		double DistanceSqr = 0.0;
	};
}

bool FGX_StateTree_ClaimSmartObjectSlot::Link(FStateTreeLinker& Linker)
{
	Linker.LinkExternalData(SmartObjectSubsystemHandle);
	return true;
}

EStateTreeRunStatus FGX_StateTree_ClaimSmartObjectSlot::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FGX_StateTree_ClaimSmartObjectSlot_InstanceData& Data = Context.GetInstanceData<FGX_StateTree_ClaimSmartObjectSlot_InstanceData>(*this);
	if (Data.UserActor == nullptr)
	{
		const TCHAR* const Message = TEXT("[StateTreeTask_ClaimSmartObjectSlot] Expected valid UserActor handle.");
		UE_VLOG(Context.GetOwner(), LogStateTree, Error, TEXT("%s"), Message);
		UE_LOG(LogStateTree, Error, TEXT("%s"), Message);
		return EStateTreeRunStatus::Failed;
	}
	USmartObjectSubsystem& Subsystem = Context.GetExternalData<USmartObjectSubsystem>(SmartObjectSubsystemHandle);
	UWorld* World = Data.UserActor->GetWorld();
	if (World == nullptr)
	{
		return EStateTreeRunStatus::Failed;
	}
	const FVector UserLocation = RootLocation(Data.UserActor);
	// Compared with squared distances, so no square root is needed.
	const double RadiusSqr = double(Data.SearchRadius) * double(Data.SearchRadius);
	FGameplayTagContainer Wanted;
	Wanted.AddTag(Data.ActivityTag);

	TArray<FCandidate> Candidates;
	for (TActorIterator<AActor> It(World); It; ++It)
	{
		UGX_SmartObjectComponent* Component = It->FindComponentByClass<UGX_SmartObjectComponent>();
		// The radius is tested against the object's actor, not its slots: with a radius of 1000,
		// an actor at 900 can still offer a slot at 1050.
		if (!IsValid(Component) || !Component->GetRegisteredHandle().IsValid() || FVector::DistSquared(RootLocation(*It), UserLocation) > RadiusSqr)
		{
			continue;
		}
		TArray<FSmartObjectSlotHandle> Slots;
		Subsystem.GetAllSlots(Component->GetRegisteredHandle(), Slots);
		for (const FSmartObjectSlotHandle& Slot : Slots)
		{
			TArray<UGX_SmartObjectActivityDefinition*> Definitions;
			const TOptional<FTransform> SlotTransform = Subsystem.GetSlotTransform(Slot);
			// The definitions are asked for last, only for free slots with a transform, and a true
			// answer must mean at least one match, since Definitions[0] is read below.
			if (Subsystem.GetSlotState(Slot) != ESmartObjectSlotState::Free || !SlotTransform.IsSet()
				|| !Component->GetActivityDefinitionsByTagAndSlotHandle(Definitions, Slot, Wanted))
			{
				continue;
			}
			FCandidate& Candidate = Candidates.AddDefaulted_GetRef();
			Candidate.Component = Component;
			Candidate.Slot = Slot;
			Candidate.ActivityClass = Definitions[0]->GetClass();
			for (const UGX_SmartObjectActivityDefinition* Definition : Definitions)
			{
				// Each matching class enters once, so two definitions of the same class give one
				// entry.
				Candidate.Filter.BehaviorDefinitionClasses.AddUnique(Definition->GetClass());
			}
			Candidate.DistanceSqr = FVector::DistSquared(SlotTransform.GetValue().GetLocation(), UserLocation);
		}
	}
	// Nearest first; among equals, the first found.
	Candidates.StableSort([](const FCandidate& A, const FCandidate& B) { return A.DistanceSqr < B.DistanceSqr; });
	for (const FCandidate& Candidate : Candidates)
	{
		// A claim may be refused although the slot was free above, in which case the next nearest
		// is tried.
		const FSmartObjectClaimHandle Claim = Subsystem.Claim(Candidate.Slot, Data.UserActor, Candidate.Filter);
		if (Claim.IsValid())
		{
			Data.ClaimedHandle = Claim;
			Data.ClaimedSlot = Candidate.Slot;
			Data.SmartObjectActor = Candidate.Component->GetOwner();
			Data.ActivityDefinitionClass = Candidate.ActivityClass;
			// Running, not success, keeps the state active and with it the claim.
			return EStateTreeRunStatus::Running;
		}
	}
	UE_VLOG(Context.GetOwner(), LogStateTree, Log, TEXT("[StateTreeTask_ClaimSmartObjectSlot] No free slot for %s within %.0f."),
		*Data.ActivityTag.ToString(), Data.SearchRadius);
	return EStateTreeRunStatus::Failed;
}

void FGX_StateTree_ClaimSmartObjectSlot::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FGX_StateTree_ClaimSmartObjectSlot_InstanceData& Data = Context.GetInstanceData<FGX_StateTree_ClaimSmartObjectSlot_InstanceData>(*this);
	if (!Data.ClaimedHandle.IsValid())
	{
		return;
	}
	USmartObjectSubsystem& Subsystem = Context.GetExternalData<USmartObjectSubsystem>(SmartObjectSubsystemHandle);
	// The claim may have ended by other means. Only a valid one is released, but the handle is
	// invalidated in both cases, so a repeated exit does nothing.
	if (Subsystem.IsClaimedSmartObjectValid(Data.ClaimedHandle))
	{
		Subsystem.Release(Data.ClaimedHandle);
	}
	Data.ClaimedHandle.Invalidate();
}
