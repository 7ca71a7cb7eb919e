/*
 * Keeps replication conditions that are set at run time, per object and property or per subobject,
 * and builds the list of lifetime properties a class declares. The conditions live in two
 * process-wide maps behind accessor functions, keyed by weak pointers and used without a lock. A
 * lookup that finds no entry answers COND_None, and the clear functions remove what was set for an
 * object.
 */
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
			// The object's own map is made on first use, then the property's slot in it, so a
			// second call for the same property overwrites the condition.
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

	namespace
	{
		TMap<FWeakObjectPtr, ELifetimeCondition>& SubObjectConditions()
		{
			static TMap<FWeakObjectPtr, ELifetimeCondition> Map;
			return Map;
		}
	}

	void SetSubObjectCondition(const UObject* SubObject, ELifetimeCondition Condition)
	{
		if (!SubObject)
		{
			return;
		}
		// COND_None is the answer for a missing entry anyway, so it is stored as no entry. The map
		// stays empty while no subobject is restricted, which lets GetSubObjectCondition return
		// before it builds a key.
		if (Condition == COND_None)
		{
			SubObjectConditions().Remove(FWeakObjectPtr(SubObject));
			return;
		}
		SubObjectConditions().FindOrAdd(FWeakObjectPtr(SubObject)) = Condition;
	}

	ELifetimeCondition GetSubObjectCondition(const UObject* SubObject)
	{
		const TMap<FWeakObjectPtr, ELifetimeCondition>& Conditions = SubObjectConditions();
		if (Conditions.IsEmpty() || !SubObject)
		{
			return COND_None;
		}
		const ELifetimeCondition* Found = Conditions.Find(FWeakObjectPtr(SubObject));
		return Found ? *Found : COND_None;
	}

	void ClearSubObjectCondition(const UObject* SubObject)
	{
		SubObjectConditions().Remove(FWeakObjectPtr(SubObject));
	}

	// COND_InitialOrOwner counts as owner only and COND_ReplayOnly as never; a condition without a
	// case reaches every connection. COND_SkipOwner with bOwner true gives false.
	bool IsSubObjectConditionMet(ELifetimeCondition Condition, bool bOwner, bool bAutonomous)
	{
		switch (Condition)
		{
		case COND_OwnerOnly:
		case COND_ReplayOrOwner:
		case COND_InitialOrOwner: return bOwner;
		case COND_SkipOwner: return !bOwner;
		case COND_AutonomousOnly: return bAutonomous;
		case COND_SimulatedOnly:
		case COND_SimulatedOnlyNoReplay: return !bAutonomous;
		case COND_Never:
		case COND_ReplayOnly: return false;
		default: return true;
		}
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
		// Replaces in place, so a class that lists a property again after calling Super overrides
		// the inherited entry instead of adding a second one.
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
