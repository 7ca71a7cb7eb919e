#include "Net/UnrealNetwork.h"

#include "Core/Misc/AssertionMacros.h"
#include "Core/Containers/Map.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"

namespace Kestrune::Net
{
	namespace
	{
		// By object (a weak key, so a reused slot never inherits another object's conditions).
		TMap<FWeakObjectPtr, TMap<FName, ELifetimeCondition>>& DynamicConditions()
		{
			static TMap<FWeakObjectPtr, TMap<FName, ELifetimeCondition>> Map;
			return Map;
		}
	}

	void SetDynamicCondition(const UObject* Object, FName PropertyName, ELifetimeCondition Condition)
	{
		if (Object)
		{
			DynamicConditions().FindOrAdd(FWeakObjectPtr(Object)).FindOrAdd(PropertyName) = Condition;
		}
	}

	ELifetimeCondition GetDynamicCondition(const UObject* Object, FName PropertyName)
	{
		if (const TMap<FName, ELifetimeCondition>* Conditions = DynamicConditions().Find(FWeakObjectPtr(Object)))
		{
			if (const ELifetimeCondition* Found = Conditions->Find(PropertyName))
			{
				return *Found;
			}
		}
		return COND_None;
	}

	void ClearDynamicConditions(const UObject* Object)
	{
		DynamicConditions().Remove(FWeakObjectPtr(Object));
	}

	void AddLifetimeProperty(const UClass* Class, FName PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps,
		ELifetimeCondition Condition, ELifetimeRepNotifyCondition RepNotifyCondition, bool bRepNotifyConditionSet)
	{
		checkf(Class && Class->FindPropertyByName(PropertyName), TEXT("DOREPLIFETIME: %s is not in the descriptor of %s"),
			*PropertyName.ToString(), Class ? *Class->GetCppName() : TEXT("(null)"));
		FLifetimeProperty Entry;
		Entry.PropertyName = PropertyName;
		Entry.Condition = Condition;
		Entry.RepNotifyCondition = RepNotifyCondition;
		Entry.bRepNotifyConditionSet = bRepNotifyConditionSet;
		const int32 Existing = OutLifetimeProps.IndexOfByPredicate(
			[PropertyName](const FLifetimeProperty& Other) { return Other.PropertyName == PropertyName; });
		if (Existing != INDEX_NONE)
		{
			OutLifetimeProps[Existing] = Entry;
		}
		else
		{
			OutLifetimeProps.Add(Entry);
		}
	}
}
