// FActivityDefinitionContext: runs the state tree of an activity for one claimed smart-object slot. The
// use-activity task sets the performing actor, the smart object's actor and the claim, then:
//     ActivateByActivityContext(Context): takes the tree of the context's activity definition, checks
//         it against the schema (a gameplay-interaction schema, usually the activity schema, whose actor
//         classes fit the two actors), hands it its context data (the interaction's items and
//         "Activity Context"; world subsystems and the actor as external data), names the actor as the
//         slot's user and starts the tree; false with a LogGameplayInteractions error otherwise;
//     TickStateTree(DeltaTime): true while the tree runs (its last status is kept);
//     DeactivateActivity(Status): stops the tree with that status and clears the slot's user.
// A slot without the interaction user record cannot run an activity: activation fails with a log line,
// and deactivation leaves the slot alone. A copy starts with no tree run of its own (a run cannot be
// shared); moves carry it.
// Game thread only.
#pragma once

#include "GameplayInteractions/GameplayInteractionsTypes.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "Object/UObject/ObjectPtr.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "SmartObjects/SmartObjectTypes.h"
#include "StateTree/StateTreeExecutionContext.h"
#include "StateTree/StateTreeTypes.h"

class AActor;
class UStateTree;

struct FActivityDefinitionContext
{
	KSTRUCT(FActivityDefinitionContext, KPROPERTY(ActivityContext))

	FActivityDefinitionContext() = default;
	FActivityDefinitionContext(const FActivityDefinitionContext& Other) { CopyFrom(Other); }
	FActivityDefinitionContext& operator=(const FActivityDefinitionContext& Other)
	{
		if (this != &Other)
		{
			StateTreeInstanceData.Reset();
			CopyFrom(Other);
		}
		return *this;
	}
	FActivityDefinitionContext(FActivityDefinitionContext&&) noexcept = default;
	FActivityDefinitionContext& operator=(FActivityDefinitionContext&&) noexcept = default;

	FStateTreeInstanceData StateTreeInstanceData;
	FSmartObjectClaimHandle ClaimedHandle;
	// Never set by the game: activities start where the performer stands.
	FSmartObjectSlotEntranceHandle SlotEntranceHandle;
	FGameplayInteractionAbortContext AbortContext;
	TWeakObjectPtr<AActor> ContextActor;
	TWeakObjectPtr<AActor> SmartObjectActor;
	EStateTreeRunStatus LastRunStatus = EStateTreeRunStatus::Unset;
	// Kept alive while the activity runs.
	TObjectPtr<UGX_ActivityContext> ActivityContext;

	// The claim is valid and both actors are set.
	[[nodiscard]] bool IsValid() const { return ClaimedHandle.IsValid() && ContextActor.Get() != nullptr && SmartObjectActor.Get() != nullptr; }
	void SetContextActor(AActor* InActor) { ContextActor = InActor; }
	void SetSmartObjectActor(AActor* InActor) { SmartObjectActor = InActor; }
	void SetClaimedHandle(const FSmartObjectClaimHandle& InHandle) { ClaimedHandle = InHandle; }
	void SetAbortContext(const FGameplayInteractionAbortContext& InAbortContext) { AbortContext = InAbortContext; }
	[[nodiscard]] EStateTreeRunStatus GetLastRunStatus() const { return LastRunStatus; }

	bool ActivateByActivityContext(UGX_ActivityContext* InActivityContext);
	bool TickStateTree(float DeltaTime);
	void DeactivateActivity(EStateTreeRunStatus CompletionStatus);

	// The tree's schema is a gameplay-interaction schema and the two actors are of its classes; false
	// with the reason logged.
	bool ValidateStateTreeSchema(const FStateTreeExecutionContext& Context) const;
	// Sets the context items and the external-data collector; true when every context item has a valid
	// view. False, logged, without a context actor.
	bool SetStateTreeExecutionContextRequirements(FStateTreeExecutionContext& Context);

private:
	// The tree of the activity context's definition, or null.
	[[nodiscard]] UStateTree* GetActivityStateTree() const;
	void CopyFrom(const FActivityDefinitionContext& Other)
	{
		ClaimedHandle = Other.ClaimedHandle;
		SlotEntranceHandle = Other.SlotEntranceHandle;
		AbortContext = Other.AbortContext;
		ContextActor = Other.ContextActor;
		SmartObjectActor = Other.SmartObjectActor;
		LastRunStatus = Other.LastRunStatus;
		ActivityContext = Other.ActivityContext;
	}
};
