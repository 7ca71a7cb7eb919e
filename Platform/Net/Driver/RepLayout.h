// FRepLayout: the replicated properties of a class in a fixed order that both sides share, with their
// conditions. Built once per class from its descriptor (CPF_Net properties) and its class default
// object's GetLifetimeReplicatedProps.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Object/UObject/ObjectMacros.h"

class FProperty;
class UClass;

struct FRepLayoutProperty
{
	const FProperty* Property = nullptr;
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
	// A fast-array list (sent as a delta, see FastArraySerializer.h).
	bool bFastArray = false;
};

class FRepLayout
{
public:
	static const FRepLayout& Get(const UClass* Class);

	[[nodiscard]] const TArray<FRepLayoutProperty>& GetProperties() const { return Properties; }

private:
	TArray<FRepLayoutProperty> Properties;
};

namespace Kestrune::Net
{
	// Whether a property with Condition goes to a connection, for the update described.
	bool IsConditionMet(ELifetimeCondition Condition, bool bInitial, bool bIsOwner, bool bIsAutonomous);
}
