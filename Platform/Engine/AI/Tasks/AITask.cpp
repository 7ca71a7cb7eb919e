/*
 * Creates AI tasks bound to a controller and ends a task whose controller is gone by the time it
 * activates. The controller is held weakly, so it is looked up again on each use.
 */
#include "Engine/AI/Tasks/AITask.h"

#include "Engine/GameFramework/AIController.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "Object/UObject/Package.h"

void UAITask::InitAITask(AAIController& AIOwner, IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority)
{
	// Set before InitTask, so GetAIController already answers while that runs.
	OwnerController = &AIOwner;
	InitTask(InTaskOwner, InPriority);
}

AAIController* UAITask::GetAIController() const
{
	return OwnerController.Get();
}

UAITask* UAITask::NewAITask(const UClass* Class, AAIController& Controller, IGameplayTaskOwnerInterface* TaskOwner,
	uint8 InPriority, FName InstanceName)
{
	if (!IsValid(&Controller) || Controller.IsActorBeingDestroyed() || Class == nullptr || !Class->IsChildOf(UAITask::StaticClass())
		|| Class->HasAnyClassFlags(CLASS_Abstract))
	{
		return nullptr;
	}
	// NewObject builds an instance of Class; UAITask is just the static type, which the IsChildOf
	// check above makes valid.
	UAITask* Task = NewObject<UAITask>(GetTransientPackage(), const_cast<UClass*>(Class));
	if (Task == nullptr)
	{
		return nullptr;
	}
	Task->SetInstanceName(InstanceName);
	Task->InitAITask(Controller, TaskOwner ? *TaskOwner : static_cast<IGameplayTaskOwnerInterface&>(Controller), InPriority);
	return Task;
}

void UAITask::Activate()
{
	Super::Activate();
	AAIController* Controller = OwnerController.Get();
	if (Controller == nullptr || Controller->IsActorBeingDestroyed())
	{
		// Super::Activate has already run, so callers must test IsActive afterwards.
		UE_LOG(LogGameplayTasks, Verbose, TEXT("%s> its AI controller is gone; ending"), *GetDebugString());
		EndTask();
	}
}
