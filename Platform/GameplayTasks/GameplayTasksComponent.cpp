/*
 * Decides which of an actor's gameplay tasks run at the same time. Tasks come in through
 * AddTaskReadyForActivation, which starts those without priority or resource needs directly and
 * queues the rest; UpdateTaskActivations then walks the queue, pausing and activating tasks until
 * no further change is asked for. OnTaskDestroyed takes a task out of the lists and, if it was
 * queued, walks again, since a waiting task may now find its resources free. EndPlay and the
 * destruction of the component both end whatever is left.
 */
#include "GameplayTasks/GameplayTasksComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayTasks/GameplayTask.h"

UGameplayTasksComponent::UGameplayTasksComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

void UGameplayTasksComponent::OnGameplayTaskInitialized(UGameplayTask& Task) {}

UGameplayTasksComponent* UGameplayTasksComponent::GetGameplayTasksComponent(const UGameplayTask& Task) const
{
	return const_cast<UGameplayTasksComponent*>(this);
}

AActor* UGameplayTasksComponent::GetGameplayTaskOwner(const UGameplayTask* Task) const
{
	return GetOwner();
}

void UGameplayTasksComponent::AddTaskReadyForActivation(UGameplayTask& NewTask)
{
	if (NewTask.IsFinished())
	{
		return;
	}
	KnownTasks.AddUnique(&NewTask);
	if (!NewTask.RequiresPriorityOrResourceManagement())
	{
		NewTask.ActivateInTaskQueue();
		return;
	}
	if (TaskPriorityQueue.Contains(&NewTask))
	{
		return;
	}
	// In front of every task of the same priority: the newest of equal priority wins.
	int32 InsertAt = TaskPriorityQueue.Num();
	// With queued priorities 192, 127 and 100, a new task of 127 goes in at index 1; one of 50
	// goes to the end.
	for (int32 Index = 0; Index < TaskPriorityQueue.Num(); ++Index)
	{
		if (TaskPriorityQueue[Index]->GetPriority() <= NewTask.GetPriority())
		{
			InsertAt = Index;
			break;
		}
	}
	TaskPriorityQueue.Insert(&NewTask, InsertAt);
	UpdateTaskActivations();
}

void UGameplayTasksComponent::OnTaskDestroyed(UGameplayTask& Task)
{
	KnownTasks.Remove(&Task);
	RemoveTickingTask(Task);
	if (TaskPriorityQueue.Remove(&Task) > 0 && !bEndingAllTasks)
	{
		UpdateTaskActivations();
	}
}

void UGameplayTasksComponent::UpdateTaskActivations()
{
	// Pausing or activating a task below may lead back here. The nested call just asks for another
	// round, which the outer loop runs after its own.
	if (bInUpdate)
	{
		bUpdateRequested = true;
		return;
	}
	bInUpdate = true;
	do
	{
		bUpdateRequested = false;
		FGameplayResourceSet Claimed;
		TArray<UGameplayTask*> ToPause;
		TArray<UGameplayTask*> ToActivate;
		for (UGameplayTask* Task : TaskPriorityQueue)
		{
			// A task is held back by what it requires or claims, but it blocks later tasks just
			// with what it claims.
			FGameplayResourceSet Needed = Task->GetRequiredResources();
			Needed.AddSet(Task->GetClaimedResources());
			if (Claimed.HasAnyID(Needed))
			{
				if (Task->IsActive())
				{
					ToPause.Add(Task);
				}
				continue;
			}
			Claimed.AddSet(Task->GetClaimedResources());
			if (!Task->IsActive())
			{
				ToActivate.Add(Task);
			}
		}
		CurrentlyClaimedResources = Claimed;
		// Pauses come before activations, so that a running task gives way before the one that
		// takes its resource starts.
		for (UGameplayTask* Task : ToPause)
		{
			if (IsValid(Task))
			{
				Task->PauseInTaskQueue();
			}
		}
		for (UGameplayTask* Task : ToActivate)
		{
			// An activation before may have ended this one, or changed the queue (then walk again).
			if (IsValid(Task) && !Task->IsFinished() && TaskPriorityQueue.Contains(Task) && !bUpdateRequested)
			{
				Task->ActivateInTaskQueue();
			}
		}
	} while (bUpdateRequested);
	bInUpdate = false;
}

void UGameplayTasksComponent::AddTickingTask(UGameplayTask& Task)
{
	TickingTasks.AddUnique(&Task);
}

void UGameplayTasksComponent::RemoveTickingTask(UGameplayTask& Task)
{
	TickingTasks.Remove(&Task);
}

void UGameplayTasksComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (TickingTasks.IsEmpty())
	{
		return;
	}
	// A tick may end tasks (and so change the list): walk a copy and skip the ones gone meanwhile.
	const TArray<UGameplayTask*> Ticking = TickingTasks;
	for (UGameplayTask* Task : Ticking)
	{
		if (IsValid(Task) && Task->IsActive() && TickingTasks.Contains(Task))
		{
			Task->TickTask(DeltaTime);
		}
	}
}

void UGameplayTasksComponent::EndAllTasks()
{
	// The owner is going: nothing waiting may start while the others end.
	bEndingAllTasks = true;
	// Ending a task may remove it from KnownTasks through OnTaskDestroyed, hence the copy. A
	// second call finds the lists empty and ends nothing more.
	const TArray<UGameplayTask*> Tasks = KnownTasks;
	for (UGameplayTask* Task : Tasks)
	{
		if (IsValid(Task))
		{
			Task->TaskOwnerEnded();
		}
	}
	KnownTasks.Reset();
	TaskPriorityQueue.Reset();
	TickingTasks.Reset();
	CurrentlyClaimedResources = FGameplayResourceSet();
	bEndingAllTasks = false;
}

void UGameplayTasksComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	EndAllTasks();
	Super::EndPlay(EndPlayReason);
}

void UGameplayTasksComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	EndAllTasks();
	Super::OnComponentDestroyed(bDestroyingHierarchy);
}
