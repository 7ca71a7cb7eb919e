// UGameplayTaskResource: what a task may claim exclusively (movement, logic, ...). Each resource class
// gets a small id on first use; FGameplayResourceSet holds ids.
// Leaves out: manual resource ids from config and the auto-activation of resources.
// Game thread only.
#pragma once

#include "GameplayTasks/GameplayTaskTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

class UGameplayTaskResource : public UObject
{
	KCLASS(UGameplayTaskResource, UObject, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("GameplayTasks"))

public:
	UGameplayTaskResource() = default;

	// The id of a resource class: handed out in first-use order, the same for the rest of the run.
	static FGameplayResourceSet::FResourceID GetResourceID(const UClass* ResourceClass);
	template <class T>
	static FGameplayResourceSet::FResourceID GetResourceID()
	{
		return GetResourceID(T::StaticClass());
	}
};
