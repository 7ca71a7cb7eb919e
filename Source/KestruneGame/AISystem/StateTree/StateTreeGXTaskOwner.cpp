/*
 * Chooses the task owner for a controller by trying its components in order and falling back to
 * the controller.
 */
#include "KestruneGame/AISystem/StateTree/StateTreeGXTaskOwner.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"

IGameplayTaskOwnerInterface& StateTreeGXTasks::FindTaskOwner(AAIController& Controller, UObject*& OutOwnerObject)
{
	for (UActorComponent* Component : Controller.GetComponents())
	{
		if (IGameplayTaskOwnerInterface* Owner = Cast<IGameplayTaskOwnerInterface>(Component))
		{
			// The object handed out and the interface returned are the same component.
			OutOwnerObject = Component;
			return *Owner;
		}
	}
	OutOwnerObject = &Controller;
	return Controller;
}
