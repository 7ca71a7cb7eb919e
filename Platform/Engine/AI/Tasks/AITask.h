// UAITask: a gameplay task run for an AI controller. InitAITask binds it to the controller, the task
// owner (the controller, or a behaviour-tree node through its tree component) and a priority
// (EAITaskPriority); NewAITask makes one in the transient package.
// Leaves out: locking the brain's logic while a task runs.
// Game thread only.
#pragma once

#include "GameplayTasks/GameplayTask.h"
#include "Object/UObject/UObjectGlobals.h"

class AAIController;
class IGameplayTaskOwnerInterface;

namespace EAITaskPriority
{
	inline constexpr uint8 Lowest = 0;
	inline constexpr uint8 Low = 64;
	inline constexpr uint8 AutonomousAI = 127;
	inline constexpr uint8 High = 192;
	inline constexpr uint8 Ultimate = 254;
}

class UAITask : public UGameplayTask
{
	KCLASS(UAITask, UGameplayTask, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("AIModule"))

public:
	UAITask() = default;

	void InitAITask(AAIController& AIOwner, IGameplayTaskOwnerInterface& InTaskOwner, uint8 InPriority = EAITaskPriority::AutonomousAI);

	// The controller the task runs for; null once it is gone.
	[[nodiscard]] AAIController* GetAIController() const;

	// A task of class Class for Controller, initialised with TaskOwner (the controller when null) and
	// the priority. Null when the controller is gone or Class is not an AI task class.
	static UAITask* NewAITask(const UClass* Class, AAIController& Controller, IGameplayTaskOwnerInterface* TaskOwner,
		uint8 InPriority = EAITaskPriority::AutonomousAI, FName InstanceName = NAME_None);
	template <class T>
	static T* NewAITask(AAIController& Controller, IGameplayTaskOwnerInterface* TaskOwner = nullptr,
		uint8 InPriority = EAITaskPriority::AutonomousAI, FName InstanceName = NAME_None)
	{
		return static_cast<T*>(NewAITask(T::StaticClass(), Controller, TaskOwner, InPriority, InstanceName));
	}

protected:
	// A task whose controller went away before it could run ends instead of activating.
	void Activate() override;

	TWeakObjectPtr<AAIController> OwnerController;
};
