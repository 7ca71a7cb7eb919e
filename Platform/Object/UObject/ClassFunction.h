// Functions by name: what a class registers so that delegates may bind its member functions by name
// (BindUFunction, AddUFunction, CreateUFunction: the engine's binding of "a function of this object
// called X"), and so that code can ask whether a content class implements a script event
// (UClass::IsFunctionImplementedInScript).
//
// A class lists the functions in its descriptor:
//
//     KCLASS(UMyListener, UObject, KFUNCTION(HandleTagChanged), KFUNCTION(OnTryGetSpecDisplayName))
//
// A class may list only functions it declares itself (an override counts); that is checked when it
// compiles. A content class that lists a script event of its native parent (a virtual it overrides)
// thereby implements that event in script.
//
// Binding by name finds the most derived function of that name (ignoring case) and requires the
// delegate's signature (parameters in their passing form, Core/Delegates/FunctionSignature.h); a missing
// function or another signature is an error in the log naming the class and the function, and the
// delegate stays unbound.
// Leaves out: calling a function with arguments given as reflected values (ProcessEvent).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Delegates/FunctionSignature.h"
#include "Core/String/Name.h"

#include <memory>
#include <type_traits>

class UObject;
class UClass;

struct FClassFunction
{
	FName Name;
	// The function's name as written in the descriptor.
	const char* NameText = nullptr;
	// The class that declared it (set when its class is built).
	const UClass* OwnerClass = nullptr;
	// KestruneDelegatePrivate::GetFunctionSignatureId of the function's signature.
	const void* SignatureId = nullptr;
	// A KestruneDelegatePrivate::TFunctionThunk of that signature.
	void (*Thunk)() = nullptr;
	// "void(int32, FString&)"-like text for messages: the C++ signature as the compiler spells it.
	const char* SignatureText = nullptr;
};

namespace Kestrune::ReflectionPrivate
{
	struct FFunctionItem
	{
		std::unique_ptr<FClassFunction> Function;
	};

	template <typename T>
	struct TMemberFunctionTraits;
	template <typename C, typename Ret, typename... Params>
	struct TMemberFunctionTraits<Ret (C::*)(Params...)>
	{
		using ClassType = C;
		template <auto Method>
		static Ret Call(void* Object, KestruneDelegatePrivate::TPassingParamT<Params>... Args)
		{
			return (static_cast<C*>(static_cast<UObject*>(Object))->*Method)(Args...);
		}
		static const void* SignatureId() { return KestruneDelegatePrivate::GetFunctionSignatureId<Ret, Params...>(); }
	};
	template <typename C, typename Ret, typename... Params>
	struct TMemberFunctionTraits<Ret (C::*)(Params...) const>
	{
		using ClassType = C;
		template <auto Method>
		static Ret Call(void* Object, KestruneDelegatePrivate::TPassingParamT<Params>... Args)
		{
			return (static_cast<const C*>(static_cast<UObject*>(Object))->*Method)(Args...);
		}
		static const void* SignatureId() { return KestruneDelegatePrivate::GetFunctionSignatureId<Ret, Params...>(); }
	};

	template <typename Signature>
	const char* SignatureText()
	{
		// The compiler's own spelling of the type, from the function's pretty name.
		return __PRETTY_FUNCTION__;
	}

	template <typename TClass, auto Method>
	FFunctionItem MakeFunctionItem(const char* Name)
	{
		using FTraits = TMemberFunctionTraits<decltype(Method)>;
		static_assert(std::is_same_v<typename FTraits::ClassType, TClass>,
			"KFUNCTION: a class registers only functions it declares or overrides itself");
		auto Function = std::make_unique<FClassFunction>();
		Function->Name = FName(Name);
		Function->NameText = Name;
		Function->SignatureId = FTraits::SignatureId();
		Function->Thunk = reinterpret_cast<void (*)()>(&FTraits::template Call<Method>);
		Function->SignatureText = SignatureText<decltype(Method)>();
		return FFunctionItem{std::move(Function)};
	}

}

// A member function that delegates may bind by name (and, on a content class, a script event it implements).
#define KFUNCTION(Member) ::Kestrune::ReflectionPrivate::MakeFunctionItem<ThisClass, &ThisClass::Member>(#Member)
