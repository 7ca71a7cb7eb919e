/*
 * Looks up names in the object's class, wraps the properties it finds in an event on the stack and
 * passes that to the object; it changes no value itself.
 */
#include "Object/Reflection/PropertyEditing.h"

#include "Object/Reflection/Property.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"

FOnObjectPropertyChanged FCoreUObjectDelegates::OnObjectPropertyChanged;

bool PropertyEditing::NotifyPropertyChanged(UObject* Object, FName PropertyName)
{
	if (!IsValid(Object))
	{
		return false;
	}
	const FProperty* Property = Object->GetClass()->FindPropertyByName(PropertyName);
	if (!Property)
	{
		return false;
	}
	FPropertyChangedEvent Event(Property);
	Object->PostEditChangeProperty(Event);
	return true;
}

bool PropertyEditing::NotifyChainPropertyChanged(UObject* Object, const TArray<FName>& PropertyPath)
{
	if (!IsValid(Object) || PropertyPath.Num() == 0)
	{
		return false;
	}
	TArray<const FProperty*> Chain;
	const UStruct* Scope = Object->GetClass();
	for (const FName& Name : PropertyPath)
	{
		const FProperty* Property = Scope ? Scope->FindPropertyByName(Name) : nullptr;
		if (!Property)
		{
			return false;
		}
		Chain.Add(Property);
		// Only a struct property opens a new scope. After any other kind Scope is null, so one
		// more name in the path makes the call return false.
		Scope = Property->GetKind() == EPropertyKind::Struct ? static_cast<const UStruct*>(Property->GetStruct()) : nullptr;
	}
	FPropertyChangedChainEvent Event(Chain);
	Object->PostEditChangeChainProperty(Event);
	return true;
}
