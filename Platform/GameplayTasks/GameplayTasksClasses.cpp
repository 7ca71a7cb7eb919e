/*
 * Calls StaticClass on the four gameplay-task types by hand, so that their registration does not
 * wait for a first use elsewhere.
 */
#include "GameplayTasks/GameplayTasksClasses.h"

#include "GameplayTasks/GameplayTask.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "GameplayTasks/GameplayTaskResource.h"
#include "GameplayTasks/GameplayTasksComponent.h"

void RegisterGameplayTasksClasses()
{
	UGameplayTask::StaticClass();
	UGameplayTaskResource::StaticClass();
	UGameplayTaskOwnerInterface::StaticClass();
	UGameplayTasksComponent::StaticClass();
}
