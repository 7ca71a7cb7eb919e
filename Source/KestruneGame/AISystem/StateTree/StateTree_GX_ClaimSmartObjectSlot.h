// FGX_StateTree_ClaimSmartObjectSlot: the state-tree task "GX Claim Smart Object Slot" (category
// "Gameplay Interactions|Smart Object"): on entering its state it claims, for UserActor, the nearest
// free slot offering an activity whose tag matches ActivityTag (hierarchically) on a smart object whose
// actor stands within SearchRadius (inclusive) of the user, and publishes the claim, its slot and the
// class of the activity it was claimed for (the slot's first activity whose tag matches) for the
// following states: find the slot's entrance, walk there, perform that activity. A use-activity task
// performs the slot's first activity of the class it is given, so a slot that offers several activities
// gives each its own class. Running while its state lasts when a slot was claimed, Failed when none was
// free or no user was given (the latter logged under LogStateTree). Leaving the state gives up a claim
// that still holds its slot (a use-activity task that ran frees the slot itself).
// Game thread only.
#pragma once

#include "GameplayInteractions/GameplayInteractionStateTreeTask.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "SmartObjects/SmartObjectTypes.h"
#include "StateTree/StateTreeTaskBase.h"

class AActor;
class UGX_SmartObjectActivityDefinition;

struct FGX_StateTree_ClaimSmartObjectSlot_InstanceData
{
	KSTRUCT(FGX_StateTree_ClaimSmartObjectSlot_InstanceData, KPROPERTY(UserActor, CPF_Edit), KPROPERTY(ActivityTag, CPF_Edit),
		KPROPERTY(SearchRadius, CPF_Edit), KPROPERTY(ClaimedHandle, CPF_Edit), KPROPERTY(ClaimedSlot, CPF_Edit), KPROPERTY(SmartObjectActor, CPF_Edit),
		KPROPERTY(ActivityDefinitionClass, CPF_Edit))

	// Context: the actor that claims.
	AActor* UserActor = nullptr;
	// Parameters.
	FGameplayTag ActivityTag;
	float SearchRadius = 2000.f;
	// Outputs.
	FSmartObjectClaimHandle ClaimedHandle;
	FSmartObjectSlotHandle ClaimedSlot;
	AActor* SmartObjectActor = nullptr;
	// The class of the claimed slot's first activity whose tag matches ActivityTag.
	TSubclassOf<UGX_SmartObjectActivityDefinition> ActivityDefinitionClass;

	bool operator==(const FGX_StateTree_ClaimSmartObjectSlot_InstanceData& Other) const = default;
};

struct FGX_StateTree_ClaimSmartObjectSlot : FGameplayInteractionStateTreeTask
{
	KSTRUCT(FGX_StateTree_ClaimSmartObjectSlot)

	FGX_StateTree_ClaimSmartObjectSlot()
	{
		bShouldCallTick = false;
		bShouldCopyBoundPropertiesOnTick = false;
		bShouldCopyBoundPropertiesOnExitState = false;
	}

	const UScriptStruct* GetInstanceDataType() const override { return FGX_StateTree_ClaimSmartObjectSlot_InstanceData::StaticStruct(); }
	bool Link(FStateTreeLinker& Linker) override;
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;

	TStateTreeExternalDataHandle<USmartObjectSubsystem> SmartObjectSubsystemHandle;
};
