// IGameplayTaskOwnerInterface: who a gameplay task works for. The owner names the tasks component
// that schedules the task, the actor the task runs for (owner and avatar) and the default priority,
// and hears when its tasks are initialised, activated and deactivated.
// Game thread only.
#pragma once

#include "GameplayTasks/GameplayTaskTypes.h"
#include "Object/UObject/Interface.h"
#include "Object/UObject/Object.h"

class AActor;
class UGameplayTask;
class UGameplayTasksComponent;

class UGameplayTaskOwnerInterface : public UInterface
{
	KINTERFACE(UGameplayTaskOwnerInterface, IGameplayTaskOwnerInterface, KCLASS_PACKAGE("GameplayTasks"))
};

class IGameplayTaskOwnerInterface
{
	KINTERFACE_BODY(IGameplayTaskOwnerInterface, UGameplayTaskOwnerInterface)

public:
	// The component that schedules Task (null: the task cannot run).
	virtual UGameplayTasksComponent* GetGameplayTasksComponent(const UGameplayTask& Task) const = 0;
	// The actor Task runs for (the AI controller for AI tasks).
	virtual AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const = 0;
	// The physical actor of the owner (the pawn); the owner itself by default.
	virtual AActor* GetGameplayTaskAvatar(const UGameplayTask* Task) const { return GetGameplayTaskOwner(Task); }
	virtual uint8 GetGameplayTaskDefaultPriority() const { return FGameplayTasks::DefaultPriority; }

	virtual void OnGameplayTaskInitialized(UGameplayTask& Task) {}
	virtual void OnGameplayTaskActivated(UGameplayTask& Task) {}
	// The task paused, ended or was destroyed.
	virtual void OnGameplayTaskDeactivated(UGameplayTask& Task) {}
};
