// UGameplayTask: a piece of asynchronous work run for an owner (IGameplayTaskOwnerInterface) and
// scheduled by that owner's UGameplayTasksComponent.
//
// Life of a task: made (NewObject) -> InitTask (owner, priority) -> ReadyForActivation -> the
// component activates it (Activate) at once, or when the resources it needs are free -> Active, ticked
// every frame when bTickingTask -> EndTask (or ExternalCancel, or its owner ending: TaskOwnerEnded) ->
// OnDestroy(bInOwnerFinished) -> Finished, and the task becomes garbage. While a task of the same or a
// higher priority holds a resource this one needs, an active task is paused (or, when it cannot
// pause, ended) and resumes when the resource frees.
// Simulated tasks (bSimulatedTask) also run on machines that only simulate their owner: made there by
// replication, InitSimulatedTask binds them to that machine's tasks component, where they start active
// and tick when they are ticking tasks.
// Leaves out: replication itself (the owner replicates its simulated tasks), debug strings beyond the
// instance name.
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "GameplayTasks/GameplayTaskTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/ScriptInterface.h"
#include "Object/UObject/SubclassOf.h"

class AActor;
class IGameplayTaskOwnerInterface;
class UGameplayTaskResource;
class UGameplayTasksComponent;

class UGameplayTask : public UObject
{
	KCLASS(UGameplayTask, UObject, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("GameplayTasks"))

public:
	UGameplayTask() = default;

	// Binds the task to its owner and its owner's tasks component; Priority 0..255, higher runs first.
	void InitTask(IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority);
	// Hands the task to its tasks component; it activates now or when its resources free. A task that
	// was never initialised, or whose owner has no tasks component, is ended.
	void ReadyForActivation();
	// Ends the task: OnDestroy(false), once.
	void EndTask();
	// Cancelled by something other than its owner; ends the task unless a subclass does more.
	virtual void ExternalCancel();
	// The owner is going away: OnDestroy(true).
	void TaskOwnerEnded();

	// Called by the tasks component.
	void ActivateInTaskQueue();
	void PauseInTaskQueue();
	virtual void TickTask(float DeltaTime) {}
	// A simulated task replicated to this machine: it runs on InGameplayTasksComponent from now on.
	virtual void InitSimulatedTask(UGameplayTasksComponent& InGameplayTasksComponent);
	[[nodiscard]] bool IsSimulatedTask() const { return bSimulatedTask; }
	// Whether this copy is a simulated task running on a machine that does not own it.
	[[nodiscard]] bool IsSimulating() const { return bIsSimulating; }

	[[nodiscard]] EGameplayTaskState GetState() const { return TaskState; }
	[[nodiscard]] bool IsActive() const { return TaskState == EGameplayTaskState::Active; }
	[[nodiscard]] bool IsPaused() const { return TaskState == EGameplayTaskState::Paused; }
	[[nodiscard]] bool IsFinished() const { return TaskState == EGameplayTaskState::Finished; }
	[[nodiscard]] bool IsTickingTask() const { return bTickingTask; }
	[[nodiscard]] bool IsPausable() const { return bIsPausable; }
	[[nodiscard]] uint8 GetPriority() const { return Priority; }
	[[nodiscard]] bool RequiresPriorityOrResourceManagement() const { return !RequiredResources.IsEmpty() || !ClaimedResources.IsEmpty(); }
	[[nodiscard]] const FGameplayResourceSet& GetRequiredResources() const { return RequiredResources; }
	[[nodiscard]] const FGameplayResourceSet& GetClaimedResources() const { return ClaimedResources; }
	[[nodiscard]] FName GetInstanceName() const { return InstanceName; }
	void SetInstanceName(FName InName) { InstanceName = InName; }

	[[nodiscard]] IGameplayTaskOwnerInterface* GetTaskOwner() const;
	[[nodiscard]] UGameplayTasksComponent* GetGameplayTasksComponent() const;
	// The actor the task runs for, and its avatar (pawn); null when the owner is gone.
	[[nodiscard]] AActor* GetOwnerActor() const;
	[[nodiscard]] AActor* GetAvatarActor() const;
	// "InstanceName (ClassName)" for logs.
	[[nodiscard]] FString GetDebugString() const;

	// Resources: required ones must be free for the task to run; claimed ones are held while it runs.
	void AddRequiredResource(TSubclassOf<UGameplayTaskResource> RequiredResource);
	void AddClaimedResource(TSubclassOf<UGameplayTaskResource> ClaimedResource);
	void AddRequiredResourceSet(const FGameplayResourceSet& Set) { RequiredResources.AddSet(Set); }
	void AddClaimedResourceSet(const FGameplayResourceSet& Set) { ClaimedResources.AddSet(Set); }

protected:
	// The task starts its work.
	virtual void Activate() {}
	virtual void Pause();
	virtual void Resume();
	// Last call of a task's life. Overrides call Super last. bInOwnerFinished: the owner ended it.
	virtual void OnDestroy(bool bInOwnerFinished);

	FName InstanceName;
	uint8 Priority = FGameplayTasks::DefaultPriority;
	// Ticked by the tasks component every frame while active.
	bool bTickingTask = false;
	// Paused (rather than ended) when a task of equal or higher priority takes a resource it needs.
	bool bIsPausable = true;
	// Also runs on the machines that only simulate the owner.
	bool bSimulatedTask = false;
	FGameplayResourceSet RequiredResources;
	FGameplayResourceSet ClaimedResources;

private:
	friend class UGameplayTasksComponent;

	EGameplayTaskState TaskState = EGameplayTaskState::Uninitialized;
	TWeakObjectPtr<UObject> TaskOwnerObject;
	IGameplayTaskOwnerInterface* TaskOwnerInterface = nullptr;
	TWeakObjectPtr<UGameplayTasksComponent> TasksComponent;
	bool bOwnerFinished = false;
	bool bIsSimulating = false;
};
