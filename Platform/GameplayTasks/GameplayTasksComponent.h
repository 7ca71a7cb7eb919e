// UGameplayTasksComponent: schedules the gameplay tasks of one actor by priority and resources, and
// ticks the active ticking ones.
//
// The rule: tasks that claim or require resources stand in one queue ordered by priority, higher
// first; a task made ready joins in front of every queued task of the same priority, so the newest of
// equal priority comes first. Walking the queue from the front, a task runs when none of its required
// resources is claimed by a task before it, and then adds its claimed resources; a task whose
// resources are taken waits (awaiting activation), or, when it was running, pauses (ends when it is
// not pausable). So a new task claiming movement takes it from a running one of the same owner at the
// same or a lower priority, and a new one of lower priority waits until the higher one ends. Tasks
// without resources activate at once and are not queued.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Components/ActorComponent.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "GameplayTasks/GameplayTaskTypes.h"

class UGameplayTask;

class UGameplayTasksComponent : public UActorComponent, public IGameplayTaskOwnerInterface
{
	KCLASS(UGameplayTasksComponent, UActorComponent, KCLASS_PACKAGE("GameplayTasks"))

public:
	UGameplayTasksComponent();

	// Task lifecycle events (called by UGameplayTask).
	void OnGameplayTaskInitialized(UGameplayTask& Task) override;
	void AddTaskReadyForActivation(UGameplayTask& NewTask);
	void OnTaskDestroyed(UGameplayTask& Task);

	// IGameplayTaskOwnerInterface: the component is its own tasks' scheduler; the owner is its actor.
	UGameplayTasksComponent* GetGameplayTasksComponent(const UGameplayTask& Task) const override;
	AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const override;

	// Resources held by the running tasks.
	[[nodiscard]] FGameplayResourceSet GetCurrentlyUsedResources() const { return CurrentlyClaimedResources; }
	// The task queue, priority order (tasks that use resources).
	[[nodiscard]] const TArray<UGameplayTask*>& GetPriorityQueue() const { return TaskPriorityQueue; }
	[[nodiscard]] int32 GetNumTickingTasks() const { return TickingTasks.Num(); }
	// Every live task of this component (queued or not), in the order they were made ready.
	[[nodiscard]] const TArray<UGameplayTask*>& GetKnownTasks() const { return KnownTasks; }

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	// The owner's tasks end with it (OnDestroy with the owner-finished flag).
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

	// Called by UGameplayTask as it activates, pauses and ends.
	void AddTickingTask(UGameplayTask& Task);
	void RemoveTickingTask(UGameplayTask& Task);

private:
	void UpdateTaskActivations();
	void EndAllTasks();

	TArray<UGameplayTask*> TaskPriorityQueue;
	TArray<UGameplayTask*> TickingTasks;
	TArray<UGameplayTask*> KnownTasks;
	FGameplayResourceSet CurrentlyClaimedResources;
	// A change of the queue while it is being walked asks for another walk.
	bool bInUpdate = false;
	bool bUpdateRequested = false;
	bool bEndingAllTasks = false;
};
