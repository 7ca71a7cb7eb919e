// UGX_ActivityContext: one activity offered at one slot of a smart object. The smart-object component
// makes one per slot and activity definition on the server and replicates it to clients as a subobject;
// it records the component, the owner actor, the definition, the slot, who holds it and its state:
//     Ready --ActivityClaimed--> Continue --ActivityUnclaimed--> Ready; SetActivityState sets any state.
// Every change of state (also to the same state) broadcasts OnActivityContextStateChange. Claiming a held
// or not-Ready context, or releasing with another task, is an ensure and goes on (the new task takes over).
// Scripts ask whether the activity can be performed or continued and what it costs, add state records and
// debug lines. Replicated: the component, the owner actor, the definition, the slot handle (it never
// changes after creation, and clients look contexts up by it) and the state.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/AI/Tasks/AITask.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityTypes.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "SmartObjects/SmartObjectTypes.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ReplicatedObject.h"

class AActor;
class UGX_ActivityContext;
class UGX_SmartObjectActivityDefinition;
class UGX_SmartObjectComponent;
class UGX_UseActivityDefinitionStateTree;
struct FSmartObjectSlotEntranceLocationResult;

DECLARE_DELEGATE_RetVal_TwoParams(bool, FOnActivityContextQuestion, UGX_ActivityContext*, const FActivityRequestContext&);
DECLARE_DELEGATE_RetVal_TwoParams(float, FOnActivityContextEvaluateEffort, UGX_ActivityContext*, const FActivityRequestContext&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnGetActivityContextStateStructData, UGX_ActivityContext*, TArray<FInstancedStruct>&);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnGetActivityContextDebugData, FActivityContextDebugData&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnActivityContextStateChange, UGX_ActivityContext*, EActivityContextState);

class UGX_ActivityContext : public UGX_ReplicatedObject
{
	KCLASS_DECLARE(UGX_ActivityContext, UGX_ReplicatedObject)

public:
	UGX_ActivityContext() = default;

	// Script: only one function each can be bound. No native code asks OnCanPerformActivity or
	// OnEvaluateEffort.
	FOnActivityContextQuestion OnCanPerformActivity;
	FOnActivityContextQuestion OnCanContinueActivity;
	FOnActivityContextEvaluateEffort OnEvaluateEffort;
	FOnGetActivityContextStateStructData OnGetActivityContextStateStructData;
	FOnGetActivityContextDebugData OnGetActivityContextDebugData;
	FOnActivityContextStateChange OnActivityContextStateChange;
	// Free payload of the current use; emptied on release.
	FInstancedStruct OptionalPayload;

	// Server: stores the component, the owner actor, the slot and the definition and raises OnInitialize.
	// False (an ensure, nothing stored) for an invalid slot handle.
	bool Initialize(UGX_SmartObjectComponent* InSmartObjectComponent, AActor* InOwnerActor, const FSmartObjectSlotHandle& InSlotHandle,
		UGX_SmartObjectActivityDefinition* InActivityDefinition);
	// A use-activity task starts with this context: state Continue, the task and performer kept, the
	// component and the script told.
	void ActivityClaimed(UGX_UseActivityDefinitionStateTree* InTask, AActor* InTaskPerformer);
	// The holding task ends: state Ready, the component and the script told, task, performer and payload
	// cleared.
	void ActivityUnclaimed(UGX_UseActivityDefinitionStateTree* InTask);

	void SetActivityState(EActivityContextState NewState);
	EActivityContextState GetActivityState() const { return ActivityContextState; }
	const FSmartObjectSlotHandle& GetSlotHandle() const { return SlotHandle; }
	UGX_UseActivityDefinitionStateTree* GetTaskOwner() const;
	AActor* GetTaskPerformer() const { return TaskPerformer.Get(); }
	UGX_SmartObjectComponent* GetSmartObjectComponent() const { return SmartObjectComponent.Get(); }
	AActor* GetOwnerActor() const { return OwnerActor.Get(); }
	UGX_SmartObjectActivityDefinition* GetActivityDefinition() const { return ActivityDefinition.Get(); }

	// Script-implemented questions (no native answer: false and 0 without a script).
	virtual bool CanPerformActivity(const FActivityRequestContext& InRequestContext) { return false; }
	virtual float GetEffort(const FActivityRequestContext& InRequestContext) { return 0.f; }
	// Script-overridable: true while nothing is bound to OnCanContinueActivity, else its answer.
	virtual bool CanContinueActivity(const FActivityRequestContext& InRequestContext);
	// Script-overridable: the records listeners of OnGetActivityContextStateStructData append.
	virtual TArray<FInstancedStruct> GetActivityContextStateStructData();

	// The slot's entrance for a user of the definition's capsule and validation filter: the first valid
	// entrance the game's subsystem finds for the slot, else the first rejected one (bIsValid false), else
	// the subsystem's FindEntranceLocationForSlot's answer. An empty result without a definition, a game
	// subsystem, an owner actor or a smart-object definition.
	FSmartObjectSlotEntranceLocationResult CanBeReached() const;

	// The definition's lines, then the context's name, state, performer and whether its slot can be
	// reached (with a sphere drawn at the entrance), then the listeners' lines.
	void GetActivityContextDebugData(FActivityContextDebugData& InOutDebugData);

	UWorld* GetWorld() const override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

protected:
	// Script events.
	virtual void OnInitialize(AActor* InOwnerActor, UGX_SmartObjectActivityDefinition* InActivityDefinition) {}
	virtual void OnActivityClaimed(AActor* InTaskPerformer) {}
	virtual void OnActivityUnclaimed(AActor* InTaskPerformer) {}

	// CanBeReached's query; answers whether the slot can be reached.
	bool QueryReachability(FSmartObjectSlotEntranceLocationResult& OutResult) const;

	TWeakObjectPtr<UGX_SmartObjectComponent> SmartObjectComponent;
	TWeakObjectPtr<AActor> OwnerActor;
	TWeakObjectPtr<UGX_SmartObjectActivityDefinition> ActivityDefinition;
	FSmartObjectSlotHandle SlotHandle;
	TWeakObjectPtr<UGX_UseActivityDefinitionStateTree> TaskOwner;
	TWeakObjectPtr<AActor> TaskPerformer;
	EActivityContextState ActivityContextState = EActivityContextState::Ready;
};
