// FGX_StateTree_FindSlotEntranceLocation: the state-tree task "GX Find Slot Entrance Location"
// (category "Gameplay Interactions|Smart Object"): on entering its state it asks the smart-object
// subsystem once for a validated entrance (or exit) of ReferenceSlot for UserActor, searching from the
// user's location under ValidationFilter, and publishes it as EntranceTransform and EntranceTags for
// the following states (usually a move there) to bind to. Running while the state lasts when one was
// found, Failed otherwise; a missing slot, user or filter also logs an error under LogStateTree.
// Tick is never called and nothing is computed again while the state stays active.
// Game thread only.
#pragma once

#include "Core/Math/Transform.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"
#include "SmartObjects/SmartObjectEntranceValidation.h"
#include "SmartObjects/SmartObjectSlotValidationFilter.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "SmartObjects/SmartObjectTypes.h"
#include "GameplayInteractions/GameplayInteractionStateTreeTask.h"

class AActor;

struct FGX_StateTree_FindSlotEntranceLocation_InstanceData
{
	KSTRUCT(FGX_StateTree_FindSlotEntranceLocation_InstanceData, KPROPERTY(UserActor, CPF_Edit), KPROPERTY(ReferenceSlot, CPF_Edit),
		KPROPERTY(LocationType, CPF_Edit), KPROPERTY(ValidationFilter, CPF_Edit), KPROPERTY(ProjectNavigationLocation, CPF_Edit),
		KPROPERTY(TraceGroundLocation, CPF_Edit), KPROPERTY(EntranceTransform, CPF_Edit), KPROPERTY(EntranceTags, CPF_Edit))

	// Context: the actor that will use the slot.
	AActor* UserActor = nullptr;
	// Parameters.
	FSmartObjectSlotHandle ReferenceSlot;
	ESmartObjectSlotNavigationLocationType LocationType = ESmartObjectSlotNavigationLocationType::Entry;
	// Required: the navigation filter, user capsule and traces of the validation.
	TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
	// The entrance must lie on or near navigable space.
	bool ProjectNavigationLocation = true;
	// The entrance is traced onto the ground; one whose trace finds none is passed over.
	bool TraceGroundLocation = true;
	// Outputs.
	FTransform EntranceTransform = FTransform::Identity;
	FGameplayTagContainer EntranceTags;

	// FTransform has no operator==: its components are compared exactly.
	bool operator==(const FGX_StateTree_FindSlotEntranceLocation_InstanceData& Other) const
	{
		return UserActor == Other.UserActor && ReferenceSlot == Other.ReferenceSlot && LocationType == Other.LocationType
			&& ValidationFilter == Other.ValidationFilter && ProjectNavigationLocation == Other.ProjectNavigationLocation
			&& TraceGroundLocation == Other.TraceGroundLocation && EntranceTransform.Equals(Other.EntranceTransform, 0.0)
			&& EntranceTags == Other.EntranceTags;
	}
};

struct FGX_StateTree_FindSlotEntranceLocation : FGameplayInteractionStateTreeTask
{
	KSTRUCT(FGX_StateTree_FindSlotEntranceLocation, KPROPERTY(SelectMethod, CPF_Edit), KPROPERTY(bCheckTransitionTrajectory, CPF_Edit),
		KPROPERTY(bCheckEntranceLocationOverlap, CPF_Edit), KPROPERTY(bCheckSlotLocationOverlap, CPF_Edit),
		KPROPERTY(bUseSlotLocationAsFallbackCandidate, CPF_Edit))

	FGX_StateTree_FindSlotEntranceLocation()
	{
		bShouldCallTick = false;
		bShouldCopyBoundPropertiesOnTick = false;
		bShouldCopyBoundPropertiesOnExitState = false;
	}

	const UScriptStruct* GetInstanceDataType() const override { return FGX_StateTree_FindSlotEntranceLocation_InstanceData::StaticStruct(); }
	const UScriptStruct* GetTaskStruct() const override { return StaticStruct(); }
	bool Link(FStateTreeLinker& Linker) override;
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;

	// How to pick among several entries of the slot.
	FSmartObjectSlotEntrySelectionMethod SelectMethod = FSmartObjectSlotEntrySelectionMethod::First;
	// Pass over an entry whose way between its navigation location and the slot collides.
	bool bCheckTransitionTrajectory = true;
	// Pass over an entry where the user's capsule (from the validation filter) overlaps something.
	bool bCheckEntranceLocationOverlap = true;
	// Pass over an entry when the user's capsule (from the slot's annotation) overlaps something at the slot.
	bool bCheckSlotLocationOverlap = true;
	// The slot's own location is a candidate when the slot has no entry annotation.
	bool bUseSlotLocationAsFallbackCandidate = false;

	TStateTreeExternalDataHandle<USmartObjectSubsystem> SmartObjectSubsystemHandle;
};
