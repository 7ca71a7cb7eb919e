// Declaring replicated properties: FLifetimeProperty and the DOREPLIFETIME macros used inside an
// object's GetLifetimeReplicatedProps.
//
//     void AMyActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
//     {
//         Super::GetLifetimeReplicatedProps(OutLifetimeProps);
//         DOREPLIFETIME(AMyActor, Health);
//         DOREPLIFETIME_CONDITION(AMyActor, Secret, COND_OwnerOnly);
//     }
//
// The property must be described in the class's KCLASS descriptor (KPROPERTY / KPROPERTY_REPNOTIFY); a
// property flagged CPF_Net there replicates even when not listed, with the condition its descriptor
// carries. A listed condition wins over the descriptor's.
// A property declared with COND_Dynamic takes, per object, the condition last given to
// Kestrune::Net::SetDynamicCondition (COND_None until then), so an object can change at run time who
// receives it.
// Leaves out: push-model dirtiness (every replicated property is compared each update), custom
// per-connection conditions (COND_Custom behaves as COND_None) and replays.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Object/UObject/ObjectMacros.h"

class UClass;

struct FLifetimeProperty
{
	FName PropertyName;
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
	// Whether the rep-notify condition was given here (otherwise the descriptor's holds).
	bool bRepNotifyConditionSet = false;
};

struct FDoRepLifetimeParams
{
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
	bool bIsPushBased = false;
};

class UObject;

namespace Kestrune::Net
{
	// The condition a COND_Dynamic property of Object replicates with from now on. Game thread only.
	void SetDynamicCondition(const UObject* Object, FName PropertyName, ELifetimeCondition Condition);
	// COND_None when none was set.
	[[nodiscard]] ELifetimeCondition GetDynamicCondition(const UObject* Object, FName PropertyName);
	// Forgets Object's conditions (when it is destroyed).
	void ClearDynamicConditions(const UObject* Object);

	// Which connections a registered replicated subobject reaches (COND_None, all of them, until set):
	// COND_OwnerOnly the one that owns its actor, COND_SkipOwner the others, COND_AutonomousOnly and
	// COND_SimulatedOnly by the actor's role there, COND_Never none. Elsewhere the subobject does not
	// exist, and references to it arrive as null. Game thread only.
	void SetSubObjectCondition(const UObject* SubObject, ELifetimeCondition Condition);
	[[nodiscard]] ELifetimeCondition GetSubObjectCondition(const UObject* SubObject);
	void ClearSubObjectCondition(const UObject* SubObject);
	// Whether a subobject with Condition goes to a connection that owns (bOwner) the actor, as its
	// autonomous proxy (bAutonomous) or not.
	[[nodiscard]] bool IsSubObjectConditionMet(ELifetimeCondition Condition, bool bOwner, bool bAutonomous);

	// Adds (or replaces) the entry of Class's property PropertyName; the property must be described.
	void AddLifetimeProperty(const UClass* Class, FName PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps,
		ELifetimeCondition Condition, ELifetimeRepNotifyCondition RepNotifyCondition, bool bRepNotifyConditionSet);
}

#define KESTRUNE_DOREPLIFETIME_IMPL(c, v, Cond, NotifyCond, bNotifySet)                                          \
	do                                                                                                           \
	{                                                                                                            \
		static_assert(sizeof(decltype(c::v)) > 0, "DOREPLIFETIME names a member of the class");                \
		::Kestrune::Net::AddLifetimeProperty(c::StaticClass(), FName(TEXT(#v)), OutLifetimeProps, Cond, NotifyCond, bNotifySet); \
	} while (false)

#define DOREPLIFETIME(c, v) KESTRUNE_DOREPLIFETIME_IMPL(c, v, COND_None, REPNOTIFY_OnChanged, false)
#define DOREPLIFETIME_CONDITION(c, v, cond) KESTRUNE_DOREPLIFETIME_IMPL(c, v, cond, REPNOTIFY_OnChanged, false)
#define DOREPLIFETIME_CONDITION_NOTIFY(c, v, cond, rncond) KESTRUNE_DOREPLIFETIME_IMPL(c, v, cond, rncond, true)
#define DOREPLIFETIME_WITH_PARAMS(c, v, params) \
	KESTRUNE_DOREPLIFETIME_IMPL(c, v, (params).Condition, (params).RepNotifyCondition, true)
#define DOREPLIFETIME_WITH_PARAMS_FAST(c, v, params) DOREPLIFETIME_WITH_PARAMS(c, v, params)
