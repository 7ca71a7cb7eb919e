// Property-change notifications as an editor sends them: after code (a details panel, a tool, a test)
// changed a reflected property of an object, NotifyPropertyChanged finds the property by name in the
// object's class and calls the object's PostEditChangeProperty; NotifyChainPropertyChanged does the same
// for a member inside struct members (the path from the object's member down), through
// PostEditChangeChainProperty. UObject's own handling broadcasts FCoreUObjectDelegates::
// OnObjectPropertyChanged. Both answer false, notifying nothing, for a null object or a path that names
// no property.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/Name.h"
#include "Object/Reflection/PropertyChangedEvent.h"

class UObject;

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnObjectPropertyChanged, UObject*, FPropertyChangedEvent&);

struct FCoreUObjectDelegates
{
	// Every object whose property changed (after its own PostEditChangeProperty ran up to UObject's).
	static FOnObjectPropertyChanged OnObjectPropertyChanged;
};

namespace PropertyEditing
{
	bool NotifyPropertyChanged(UObject* Object, FName PropertyName);
	bool NotifyChainPropertyChanged(UObject* Object, const TArray<FName>& PropertyPath);
}
