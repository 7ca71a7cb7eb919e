/*
 * Implements the state machine of a task: AwaitingActivation, Active, Paused and Finished.
 * InitTask binds owner and component, ReadyForActivation hands the task to the component, and the
 * component drives ActivateInTaskQueue and PauseInTaskQueue. EndTask, ExternalCancel and
 * TaskOwnerEnded all lead to OnDestroy. Callbacks may end the task at any step, so state is set
 * before they run and checked again afterwards.
 */
#include "GameplayTasks/GameplayTask.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "GameplayTasks/GameplayTaskResource.h"
#include "GameplayTasks/GameplayTasksComponent.h"

DEFINE_LOG_CATEGORY(LogGameplayTasks);

FString LexToString(EGameplayTaskState State)
{
	switch (State)
	{
	case EGameplayTaskState::Uninitialized: return TEXT("Uninitialized");
	case EGameplayTaskState::AwaitingActivation: return TEXT("AwaitingActivation");
	case EGameplayTaskState::Paused: return TEXT("Paused");
	case EGameplayTaskState::Active: return TEXT("Active");
	case EGameplayTaskState::Finished: return TEXT("Finished");
	}
	return TEXT("Unknown");
}

void UGameplayTask::InitTask(IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority)
{
	Priority = InPriority;
	TaskOwnerObject = InTaskOwner._getUObject();
	// The raw interface pointer cannot tell when its object dies, so the weak TaskOwnerObject is
	// stored beside it and GetTaskOwner checks that first.
	TaskOwnerInterface = &InTaskOwner;
	TaskState = EGameplayTaskState::AwaitingActivation;

	UGameplayTasksComponent* Component = InTaskOwner.GetGameplayTasksComponent(*this);
	// Set before the callbacks, so an owner can already reach the component from
	// OnGameplayTaskInitialized.
	TasksComponent = Component;
	InTaskOwner.OnGameplayTaskInitialized(*this);
	// A component can itself be the owner; comparing both as interface pointers keeps it from
	// being notified twice.
	if (Component && static_cast<IGameplayTaskOwnerInterface*>(Component) != &InTaskOwner)
	{
		Component->OnGameplayTaskInitialized(*this);
	}
}

void UGameplayTask::ReadyForActivation()
{
	if (IsFinished())
	{
		return;
	}
	UGameplayTasksComponent* Component = TasksComponent.Get();
	if (TaskState == EGameplayTaskState::Uninitialized || Component == nullptr || !IsValid(Component))
	{
		UE_LOG(LogGameplayTasks, Warning, TEXT("%s> ReadyForActivation without a tasks component; ending the task."), *GetDebugString());
		EndTask();
		return;
	}
	Component->AddTaskReadyForActivation(*this);
}

// Goes straight to Active without the queue, Activate() or the owner's activation callback. A task
// that already finished stays finished.
void UGameplayTask::InitSimulatedTask(UGameplayTasksComponent& InGameplayTasksComponent)
{
	TasksComponent = &InGameplayTasksComponent;
	bIsSimulating = true;
	if (TaskState == EGameplayTaskState::Finished)
	{
		return;
	}
	TaskState = EGameplayTaskState::Active;
	if (bTickingTask)
	{
		InGameplayTasksComponent.AddTickingTask(*this);
	}
}

void UGameplayTask::EndTask()
{
	if (!IsFinished())
	{
		OnDestroy(false);
	}
}

void UGameplayTask::ExternalCancel()
{
	UE_LOG(LogGameplayTasks, Verbose, TEXT("%s> ExternalCancel"), *GetDebugString());
	EndTask();
}

void UGameplayTask::TaskOwnerEnded()
{
	if (!IsFinished())
	{
		bOwnerFinished = true;
		OnDestroy(true);
	}
}

void UGameplayTask::ActivateInTaskQueue()
{
	UGameplayTasksComponent* Component = TasksComponent.Get();
	switch (TaskState)
	{
	case EGameplayTaskState::AwaitingActivation:
		// Set before Activate(), because Activate() may call EndTask(); setting it afterwards
		// would overwrite Finished and revive a dead task.
		TaskState = EGameplayTaskState::Active;
		UE_LOG(LogGameplayTasks, Verbose, TEXT("%s> Activate"), *GetDebugString());
		Activate();
		break;
	case EGameplayTaskState::Paused:
		TaskState = EGameplayTaskState::Active;
		UE_LOG(LogGameplayTasks, Verbose, TEXT("%s> Resume"), *GetDebugString());
		Resume();
		break;
	default:
		// Active, finished and uninitialized tasks are left alone, so a repeated call does not
		// activate twice.
		return;
	}
	// Activation may have ended the task already.
	if (IsActive())
	{
		if (IGameplayTaskOwnerInterface* Owner = GetTaskOwner())
		{
			Owner->OnGameplayTaskActivated(*this);
		}
		// IsActive() is tested again because the owner's callback may have ended or paused the
		// task.
		if (bTickingTask && Component && IsActive())
		{
			Component->AddTickingTask(*this);
		}
	}
}

// Only an active task reacts. Ticking stops before Pause() runs, and ActivateInTaskQueue later
// restores it after Resume().
void UGameplayTask::PauseInTaskQueue()
{
	if (!IsActive())
	{
		return;
	}
	if (!bIsPausable)
	{
		UE_LOG(LogGameplayTasks, Verbose, TEXT("%s> lost its resources and cannot pause; ending"), *GetDebugString());
		EndTask();
		return;
	}
	TaskState = EGameplayTaskState::Paused;
	UE_LOG(LogGameplayTasks, Verbose, TEXT("%s> Pause"), *GetDebugString());
	if (UGameplayTasksComponent* Component = TasksComponent.Get())
	{
		Component->RemoveTickingTask(*this);
	}
	Pause();
	if (IGameplayTaskOwnerInterface* Owner = GetTaskOwner())
	{
		Owner->OnGameplayTaskDeactivated(*this);
	}
}

void UGameplayTask::Pause() {}

void UGameplayTask::Resume() {}

void UGameplayTask::OnDestroy(bool bInOwnerFinished)
{
	// A task already destroyed is not torn down twice.
	if (IsGarbage())
	{
		return;
	}
	// Combined with OR, so a flag set by TaskOwnerEnded survives an override that passes false.
	bOwnerFinished = bOwnerFinished || bInOwnerFinished;
	// Set before the notifications, so an EndTask() or TaskOwnerEnded() called from one of them
	// returns at once.
	TaskState = EGameplayTaskState::Finished;
	UE_LOG(LogGameplayTasks, Verbose, TEXT("%s> OnDestroy (owner finished: %s)"), *GetDebugString(), bInOwnerFinished ? TEXT("yes") : TEXT("no"));

	UGameplayTasksComponent* Component = TasksComponent.Get();
	if (Component)
	{
		Component->OnTaskDestroyed(*this);
	}
	IGameplayTaskOwnerInterface* Owner = GetTaskOwner();
	// Mirrors InitTask: when the component is also the owner, it hears only OnTaskDestroyed.
	if (Owner && Owner != static_cast<IGameplayTaskOwnerInterface*>(Component))
	{
		Owner->OnGameplayTaskDeactivated(*this);
	}
	// Comes last so the component and owner still receive a valid task; this is also why overrides
	// call Super last.
	MarkAsGarbage();
}

IGameplayTaskOwnerInterface* UGameplayTask::GetTaskOwner() const
{
	return TaskOwnerObject.IsValid() ? TaskOwnerInterface : nullptr;
}

UGameplayTasksComponent* UGameplayTask::GetGameplayTasksComponent() const
{
	return TasksComponent.Get();
}

AActor* UGameplayTask::GetOwnerActor() const
{
	const IGameplayTaskOwnerInterface* Owner = GetTaskOwner();
	return Owner ? Owner->GetGameplayTaskOwner(this) : nullptr;
}

AActor* UGameplayTask::GetAvatarActor() const
{
	const IGameplayTaskOwnerInterface* Owner = GetTaskOwner();
	return Owner ? Owner->GetGameplayTaskAvatar(this) : nullptr;
}

FString UGameplayTask::GetDebugString() const
{
	// The temporary strings live until the end of the full expression, so the character pointers
	// stay valid during Printf.
	return FString::Printf(TEXT("%s (%s)"), InstanceName.IsNone() ? *GetName() : *InstanceName.ToString(), *GetClass()->GetName());
}

void UGameplayTask::AddRequiredResource(TSubclassOf<UGameplayTaskResource> RequiredResource)
{
	// A null class is ignored. Only the resource's ID is stored in the set.
	if (RequiredResource)
	{
		RequiredResources.AddID(UGameplayTaskResource::GetResourceID(RequiredResource.Get()));
	}
}

void UGameplayTask::AddClaimedResource(TSubclassOf<UGameplayTaskResource> ClaimedResource)
{
	if (ClaimedResource)
	{
		ClaimedResources.AddID(UGameplayTaskResource::GetResourceID(ClaimedResource.Get()));
	}
}
