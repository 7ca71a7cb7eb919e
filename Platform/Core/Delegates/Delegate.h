// Delegates under the engine's names: single (TDelegate), multicast (TMulticastDelegate), events and
// dynamic delegates, with the DECLARE_* macros that name a delegate type.
//
//   DECLARE_DELEGATE_OneParam(FOnCountChanged, int32);
//   DECLARE_DELEGATE_RetVal_OneParam(bool, FCanAccept, const FString&);
//   DECLARE_MULTICAST_DELEGATE_TwoParams(FOnMoved, AActor*, const FVector&);
//   DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnHealthChanged, float, NewHealth);
//
// The macros end without a semicolon: write one after them, as usual.
// Events (DECLARE_EVENT*) are multicast delegates here: the owner type is not enforced.
// Weak object binding: see DelegateUserObject.h.
#pragma once

#include "Core/Delegates/DelegateHandle.h"
#include "Core/Delegates/DelegateUserObject.h"
#include "Core/Delegates/DynamicDelegate.h"
#include "Core/Delegates/MulticastDelegate.h"
#include "Core/Delegates/SingleDelegate.h"


// Names delegate types for signatures of zero to six parameters. The plain, multicast and event
// macros expand to a using alias, so two names declared with the same signature are one and the
// same type and cannot tell overloads apart. The dynamic macros expand to a struct derived from
// the delegate template, so each name is a type of its own. The leading :: finds the templates
// from inside any namespace or class. Only the single kinds, plain and dynamic, have RetVal forms.
#define DECLARE_DELEGATE(DelegateName) using DelegateName = ::TDelegate<void()>
// DECLARE_DELEGATE_OneParam(FOnCountChanged, int32) becomes using FOnCountChanged =
// ::TDelegate<void(int32)>.
#define DECLARE_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = ::TDelegate<void(Param1Type)>
// The preprocessor splits arguments at commas outside parentheses, so a type such as TMap<int32,
// float> would count as two. Give such a type an alias first and pass the alias.
#define DECLARE_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = ::TDelegate<void(Param1Type, Param2Type)>
#define DECLARE_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = ::TDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = ::TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = ::TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
// Six is the largest count declared in each family; a longer list needs a new macro or a struct
// that groups the values.
#define DECLARE_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = ::TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
// The return type comes before the name here, while in the other plain forms the name is first.
#define DECLARE_DELEGATE_RetVal(ReturnValueType, DelegateName) using DelegateName = ::TDelegate<ReturnValueType()>
// DECLARE_DELEGATE_RetVal_OneParam(bool, FCanAccept, const FString&) becomes using FCanAccept =
// ::TDelegate<bool(const FString&)>.
#define DECLARE_DELEGATE_RetVal_OneParam(ReturnValueType, DelegateName, Param1Type) using DelegateName = ::TDelegate<ReturnValueType(Param1Type)>
#define DECLARE_DELEGATE_RetVal_TwoParams(ReturnValueType, DelegateName, Param1Type, Param2Type) using DelegateName = ::TDelegate<ReturnValueType(Param1Type, Param2Type)>
#define DECLARE_DELEGATE_RetVal_ThreeParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = ::TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type)>
#define DECLARE_DELEGATE_RetVal_FourParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = ::TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_DELEGATE_RetVal_FiveParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = ::TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_DELEGATE_RetVal_SixParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = ::TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
// The multicast signatures all return void: a broadcast can reach several listeners, so there is
// no single result to hand back.
#define DECLARE_MULTICAST_DELEGATE(DelegateName) using DelegateName = ::TMulticastDelegate<void()>
#define DECLARE_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = ::TMulticastDelegate<void(Param1Type)>
// Parameter types go into the signature exactly as written, so const FVector& stays a reference
// and is not turned into a value.
#define DECLARE_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = ::TMulticastDelegate<void(Param1Type, Param2Type)>
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_MULTICAST_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_MULTICAST_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
// OwningType does not appear in the expansion, so it need not even be declared. An event is the
// same type as a multicast delegate with equal parameters, and code that takes one accepts the
// other.
#define DECLARE_EVENT(OwningType, EventName) using EventName = ::TMulticastDelegate<void()>
#define DECLARE_EVENT_OneParam(OwningType, EventName, Param1Type) using EventName = ::TMulticastDelegate<void(Param1Type)>
#define DECLARE_EVENT_TwoParams(OwningType, EventName, Param1Type, Param2Type) using EventName = ::TMulticastDelegate<void(Param1Type, Param2Type)>
#define DECLARE_EVENT_ThreeParams(OwningType, EventName, Param1Type, Param2Type, Param3Type) using EventName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_EVENT_FourParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type) using EventName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_EVENT_FiveParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using EventName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_EVENT_SixParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using EventName = ::TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
// The struct ends at its closing brace, so the semicolon written after the macro completes the
// definition. Each backslash must be the last character on its line, and a // comment inside the
// body would swallow the lines joined after it.
#define DECLARE_DYNAMIC_DELEGATE(DelegateName) \
	struct DelegateName : public ::TDynamicDelegate<void()> \
	{ \
	}
// Param1Name is dropped from the expansion; only the type reaches the signature. Renaming a
// parameter therefore changes nothing in the resulting type, but the argument must still be given.
#define DECLARE_DYNAMIC_DELEGATE_OneParam(DelegateName, Param1Type, Param1Name) \
	struct DelegateName : public ::TDynamicDelegate<void(Param1Type)> \
	{ \
	}
// Types and names alternate after the delegate name, so TwoParams takes five arguments: the name,
// then type, name, type, name.
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name) \
	struct DelegateName : public ::TDynamicDelegate<void(Param1Type, Param2Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name) \
	struct DelegateName : public ::TDynamicDelegate<void(Param1Type, Param2Type, Param3Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_DELEGATE_FourParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name) \
	struct DelegateName : public ::TDynamicDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_DELEGATE_FiveParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name) \
	struct DelegateName : public ::TDynamicDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)> \
	{ \
	}
// Takes 13 arguments: the delegate name and six pairs of type and name.
#define DECLARE_DYNAMIC_DELEGATE_SixParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name) \
	struct DelegateName : public ::TDynamicDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)> \
	{ \
	}
// ExecuteIfBound in TDynamicDelegate requires a void return, so types declared with a non-void
// return offer only Execute. Test IsBound() first, because executing an unbound delegate is a
// check failure.
#define DECLARE_DYNAMIC_DELEGATE_RetVal(ReturnValueType, DelegateName) \
	struct DelegateName : public ::TDynamicDelegate<ReturnValueType()> \
	{ \
	}
// With (bool, FCanUse, int32, Slot) this gives struct FCanUse derived from
// ::TDynamicDelegate<bool(int32)>; Slot disappears.
#define DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(ReturnValueType, DelegateName, Param1Type, Param1Name) \
	struct DelegateName : public ::TDynamicDelegate<ReturnValueType(Param1Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name) \
	struct DelegateName : public ::TDynamicDelegate<ReturnValueType(Param1Type, Param2Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_DELEGATE_RetVal_ThreeParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name) \
	struct DelegateName : public ::TDynamicDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FourParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name) \
	struct DelegateName : public ::TDynamicDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FiveParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name) \
	struct DelegateName : public ::TDynamicDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)> \
	{ \
	}
// Takes 14 arguments: return type, delegate name and six pairs of type and name.
#define DECLARE_DYNAMIC_DELEGATE_RetVal_SixParams(ReturnValueType, DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name) \
	struct DelegateName : public ::TDynamicDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)> \
	{ \
	}
// The base makes AddLambda, AddRaw, AddUObject and their like private, so listeners come in
// through AddDynamic, AddUniqueDynamic or a single dynamic delegate passed to Add. A struct from
// DECLARE_DYNAMIC_DELEGATE with the same parameter types derives from the type that Add, Remove
// and Contains take, so it can be passed to them directly.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(DelegateName) \
	struct DelegateName : public ::TDynamicMulticastDelegate<void()> \
	{ \
	}
// No dynamic multicast form returns a value, since TDynamicMulticastDelegate is specialised only
// for void signatures. FOnHealthChanged with float, NewHealth derives from
// ::TDynamicMulticastDelegate<void(float)>.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type, Param1Name) \
	struct DelegateName : public ::TDynamicMulticastDelegate<void(Param1Type)> \
	{ \
	}
// Two structs declared with the same parameter types are still unrelated to each other, unlike two
// DECLARE_MULTICAST_DELEGATE_TwoParams names, which are interchangeable.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name) \
	struct DelegateName : public ::TDynamicMulticastDelegate<void(Param1Type, Param2Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name) \
	struct DelegateName : public ::TDynamicMulticastDelegate<void(Param1Type, Param2Type, Param3Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name) \
	struct DelegateName : public ::TDynamicMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)> \
	{ \
	}
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name) \
	struct DelegateName : public ::TDynamicMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)> \
	{ \
	}
// As in the single form, each name follows its type and is discarded; swapping a pair would put
// the name into the signature as if it were a type.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(DelegateName, Param1Type, Param1Name, Param2Type, Param2Name, Param3Type, Param3Name, Param4Type, Param4Name, Param5Type, Param5Name, Param6Type, Param6Name) \
	struct DelegateName : public ::TDynamicMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)> \
	{ \
	}

// The engine's two general-purpose delegate types.
DECLARE_DELEGATE(FSimpleDelegate);
// An alias of ::TMulticastDelegate<void()>, so it is interchangeable with any name declared by
// DECLARE_MULTICAST_DELEGATE or DECLARE_EVENT.
DECLARE_MULTICAST_DELEGATE(FSimpleMulticastDelegate);
