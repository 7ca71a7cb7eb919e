// FGameplayInteractionContext: runs the state tree of one interaction for one claimed smart-object slot.
// The caller sets the interacting actor, the smart object's actor and the claim, then:
//     Activate(Definition): checks the tree against the schema (a gameplay-interaction schema whose actor
//         classes fit the two actors), hands it its context data ("Actor", "SmartObjectActor",
//         "SmartObjectClaimedHandle", "SlotEntranceHandle", "AbortContext"; world subsystems and the actor
//         as external data), names the actor as the slot's user (FGameplayInteractionSlotUserData) and
//         starts the tree; false with a LogGameplayInteractions error (and a visual-log entry) otherwise;
//     Tick(DeltaTime): true while the tree runs (its last status is kept);
//     Deactivate(Status): stops the tree with that status and clears the slot's user.
// A slot without the user record cannot run an interaction: activation fails with a log line. The steps
// are public statics so that a game's own interaction context can run them with its own data.
// Game thread only.
#pragma once

#include "GameplayInteractions/GameplayInteractionsTypes.h"
#include "SmartObjects/SmartObjectTypes.h"
#include "StateTree/StateTreeExecutionContext.h"
#include "StateTree/StateTreeTypes.h"

class AActor;
class UGameplayInteractionSmartObjectBehaviorDefinition;
class USmartObjectSubsystem;
class UStateTree;

struct FGameplayInteractionContext
{
	FStateTreeInstanceData StateTreeInstanceData;
	FSmartObjectClaimHandle ClaimedHandle;
	FSmartObjectSlotEntranceHandle SlotEntranceHandle;
	FGameplayInteractionAbortContext AbortContext;
	AActor* ContextActor = nullptr;
	AActor* SmartObjectActor = nullptr;
	const UGameplayInteractionSmartObjectBehaviorDefinition* Definition = nullptr;
	EStateTreeRunStatus LastRunStatus = EStateTreeRunStatus::Unset;

	// The claim is valid and both actors are set.
	[[nodiscard]] bool IsValid() const { return ClaimedHandle.IsValid() && ContextActor != nullptr && SmartObjectActor != nullptr; }
	void SetContextActor(AActor* InActor) { ContextActor = InActor; }
	void SetSmartObjectActor(AActor* InActor) { SmartObjectActor = InActor; }
	void SetClaimedHandle(const FSmartObjectClaimHandle& InHandle) { ClaimedHandle = InHandle; }
	void SetSlotEntranceHandle(const FSmartObjectSlotEntranceHandle& InHandle) { SlotEntranceHandle = InHandle; }
	void SetAbortContext(const FGameplayInteractionAbortContext& InAbortContext) { AbortContext = InAbortContext; }
	[[nodiscard]] EStateTreeRunStatus GetLastRunStatus() const { return LastRunStatus; }

	bool Activate(const UGameplayInteractionSmartObjectBehaviorDefinition& InDefinition);
	bool Tick(float DeltaTime);
	void Deactivate(EStateTreeRunStatus CompletionStatus = EStateTreeRunStatus::Stopped);

	// The steps, for this context and for a game's own.
	// The tree's schema is a gameplay-interaction schema and the two actors are of its classes; false
	// with the reason logged.
	static bool ValidateStateTreeSchema(const FStateTreeExecutionContext& Context, const AActor* ContextActor, const AActor* SmartObjectActor);
	// Sets the five context items (the three structs are viewed in place: they must outlive Context) and
	// the external-data collector (world subsystems of the actor's world; actors: ContextActor).
	static void SetInteractionContextData(FStateTreeExecutionContext& Context, AActor* ContextActor, AActor* SmartObjectActor,
		FSmartObjectClaimHandle& ClaimedHandle, FSmartObjectSlotEntranceHandle& SlotEntranceHandle, FGameplayInteractionAbortContext& AbortContext);
	// The external-data collector of an interaction: world subsystems of the actor's world, the actor for
	// actor items (it holds both weakly). It refuses, with a log line, a view count other than the
	// description count.
	static FOnCollectStateTreeExternalData MakeExternalDataCollector(AActor* ContextActor);
	// Names User (null clears it) in the user record of the claimed slot. False when the slot is gone or
	// has no such record.
	static bool SetSlotUserActor(USmartObjectSubsystem& Subsystem, const FSmartObjectClaimHandle& ClaimedHandle, AActor* User);
	// Reports that the claimed slot carries no user record, so no interaction can run on it.
	static void ReportMissingSlotUserData(const AActor* ContextActor, const FSmartObjectClaimHandle& ClaimedHandle);
	// Starts Tree in Context with the tree's default parameters and the default seed.
	static EStateTreeRunStatus StartTree(FStateTreeExecutionContext& Context, UStateTree& Tree);
	// Logs Message as an error of the interaction (and into the visual log of Owner while it records).
	static void ReportError(const AActor* Owner, const FString& Message);

private:
	bool SetContextRequirements(FStateTreeExecutionContext& Context);
};
