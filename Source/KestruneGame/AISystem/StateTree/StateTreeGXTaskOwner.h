// The gameplay-task owner the state-tree tasks hand to the AI tasks they start for a controller: the
// controller's first component that is a task owner, else the controller itself.
// Game thread only.
#pragma once

#include "Object/UObject/StrongObjectPtr.h"

class AAIController;
class IGameplayTaskOwnerInterface;
class UObject;

namespace StateTreeGXTasks
{
	// A task held by a state's instance data: kept in memory (a finished task is marked as garbage, and
	// its result is read after it ended) until the instance data lets go.
	template <class T>
	struct TTaskRef
	{
		TStrongObjectPtr<T> Ptr;

		T* Get() const { return Ptr.Get(); }
		void Reset(T* Task = nullptr) { Ptr.Reset(Task); }
		bool operator==(const TTaskRef& Other) const { return Ptr.Get() == Other.Ptr.Get(); }
	};

	// The owner object (a component or the controller) and its interface.
	IGameplayTaskOwnerInterface& FindTaskOwner(AAIController& Controller, UObject*& OutOwnerObject);
}
