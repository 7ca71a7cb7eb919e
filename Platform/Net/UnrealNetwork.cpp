#include "Net/UnrealNetwork.h"

#include "Core/Misc/AssertionMacros.h"
#include "Object/UObject/Class.h"

namespace Kestrune::Net
{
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
