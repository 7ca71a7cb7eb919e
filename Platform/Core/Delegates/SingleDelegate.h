// TDelegate<Ret(Params...)>: a single-cast delegate (see Delegate.h for the DECLARE_DELEGATE macros).
//
// Binding kinds: Lambda (owns its callable), Static (free function), Raw (plain pointer, caller keeps
// it alive), SP (a weak shared pointer: dead once the object is gone), UObject and WeakLambda (the
// object's alive test of TDelegateUserObjectTraits), UFunction (a function the object's class
// registered by name). Extra "payload" arguments given when binding are
// appended after the call arguments.
//
// Copies of a delegate share the same binding. Executing a delegate that its own callee rebinds or
// unbinds is safe. Not synchronised: use one delegate object from one thread at a time.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Delegates/DelegateHandle.h"
#include "Core/Delegates/DelegateUserObject.h"
#include "Core/Delegates/FunctionSignature.h"
#include "Core/String/Name.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Templates/SharedPointer.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace KestruneDelegatePrivate
{
	template <typename Ret, typename... ParamTypes>
	struct TBinding
	{
		std::function<Ret(ParamTypes...)> Invoke;
		std::function<bool()> AliveTest; // empty: always alive
		const void* Object = nullptr;    // what RemoveAll and IsBoundToObject compare against
		const char* FunctionName = nullptr; // dynamic bindings: name of the bound member function
		FDelegateHandle Handle{FDelegateHandle::GenerateNewHandle};

		bool IsAlive() const { return !AliveTest || AliveTest(); }
	};

	// "&UFoo::OnBar" -> "OnBar": dynamic bindings are identified by object and function name.
	inline const char* ShortFunctionName(const char* QualifiedName)
	{
		const char* Result = QualifiedName;
		for (const char* It = QualifiedName; *It; ++It)
		{
			if (It[0] == ':' && It[1] == ':')
			{
				Result = It + 2;
			}
		}
		while (*Result == '&' || *Result == ' ')
		{
			++Result;
		}
		return Result;
	}

	inline bool SameFunctionName(const char* A, const char* B)
	{
		if (A == nullptr || B == nullptr)
		{
			return A == B;
		}
		return std::char_traits<char>::compare(A, B, std::char_traits<char>::length(A) + 1) == 0;
	}
}

template <typename Signature>
class TDelegate;

template <typename Ret, typename... ParamTypes>
class TDelegate<Ret(ParamTypes...)>
{
public:
	using RetValType = Ret;
	using FBinding = KestruneDelegatePrivate::TBinding<Ret, ParamTypes...>;

	TDelegate() = default;

	// ----- Creation -----

	template <typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateLambda(FunctorType&& Functor, VarTypes... Vars)
	{
		return Make([Functor = std::forward<FunctorType>(Functor), Vars...](ParamTypes... Params) mutable -> Ret {
			return std::invoke(Functor, std::forward<ParamTypes>(Params)..., Vars...);
		},
			{}, nullptr);
	}

	template <typename FunctionType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateStatic(FunctionType* Function, VarTypes... Vars)
	{
		return Make([Function, Vars...](ParamTypes... Params) mutable -> Ret {
			return std::invoke(Function, std::forward<ParamTypes>(Params)..., Vars...);
		},
			{}, nullptr);
	}

	template <typename UserClass, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateRaw(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodType>, "CreateRaw needs a member function");
		check(Object != nullptr);
		return Make(MakeMethodCall(Object, Method, Vars...), {}, Object);
	}

	template <typename UserClass, ESPMode Mode, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass, Mode>& Object, MethodType Method, VarTypes... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodType>, "CreateSP needs a member function");
		TWeakPtr<UserClass, Mode> Weak(Object);
		return Make([Weak, Method, Vars...](ParamTypes... Params) mutable -> Ret {
			const TSharedPtr<UserClass, Mode> Pinned = Weak.Pin();
			checkf(Pinned.IsValid(), TEXT("A shared-pointer delegate was executed after its object died"));
			return std::invoke(Method, Pinned.Get(), std::forward<ParamTypes>(Params)..., Vars...);
		},
			[Weak]() { return Weak.IsValid(); }, &Object.Get());
	}

	template <typename UserClass, ESPMode Mode, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass, Mode>& Object, MethodType Method, VarTypes... Vars)
	{
		checkf(Object.IsValid(), TEXT("CreateSP needs a valid shared pointer"));
		return CreateSP(Object.ToSharedRef(), Method, Vars...);
	}

	// For objects owned by a shared pointer that derive from TSharedFromThis.
	template <typename UserClass, typename MethodType, typename... VarTypes>
		requires requires(UserClass* Object) { Object->AsShared(); }
	[[nodiscard]] static TDelegate CreateSP(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		check(Object != nullptr);
		// AsShared answers the class that derives from TSharedFromThis; bind as the object's own class.
		return CreateSP(StaticCastSharedRef<UserClass>(Object->AsShared()), Method, Vars...);
	}

	template <typename UserClass, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateThreadSafeSP(UserClass&& Object, MethodType Method, VarTypes... Vars)
	{
		return CreateSP(std::forward<UserClass>(Object), Method, Vars...);
	}

	template <typename UserClass, ESPMode Mode, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSPLambda(const TSharedRef<UserClass, Mode>& Object, FunctorType&& Functor, VarTypes... Vars)
	{
		TWeakPtr<UserClass, Mode> Weak(Object);
		return Make([Weak, Functor = std::forward<FunctorType>(Functor), Vars...](ParamTypes... Params) mutable -> Ret {
			const TSharedPtr<UserClass, Mode> Pinned = Weak.Pin(); // keeps the object alive during the call
			checkf(Pinned.IsValid(), TEXT("A shared-pointer delegate was executed after its object died"));
			return std::invoke(Functor, std::forward<ParamTypes>(Params)..., Vars...);
		},
			[Weak]() { return Weak.IsValid(); }, &Object.Get());
	}

	template <typename UserClass, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateUObject(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodType>, "CreateUObject needs a member function");
		check(Object != nullptr);
		return Make(MakeMethodCall(Object, Method, Vars...), TDelegateUserObjectTraits<std::remove_const_t<UserClass>>::MakeAliveTest(Object), Object);
	}

	template <typename UserClass, typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateWeakLambda(UserClass* Object, FunctorType&& Functor, VarTypes... Vars)
	{
		check(Object != nullptr);
		return Make([Functor = std::forward<FunctorType>(Functor), Vars...](ParamTypes... Params) mutable -> Ret {
			return std::invoke(Functor, std::forward<ParamTypes>(Params)..., Vars...);
		},
			TDelegateUserObjectTraits<std::remove_const_t<UserClass>>::MakeAliveTest(Object), Object);
	}

	// A member function that Object's class registered under FunctionName (KFUNCTION, see
	// Object/UObject/ClassFunction.h), held like a UObject binding. Unbound, with an error in the log,
	// when the class has no such function or it has another signature.
	template <typename UserClass>
	[[nodiscard]] static TDelegate CreateUFunction(UserClass* Object, const FName& FunctionName)
	{
		using FTraits = TDelegateUserObjectTraits<std::remove_const_t<UserClass>>;
		const KestruneDelegatePrivate::FFoundFunction Found =
			FTraits::FindFunction(Object, FunctionName, KestruneDelegatePrivate::GetFunctionSignatureId<Ret, ParamTypes...>());
		if (Found.Thunk == nullptr)
		{
			return TDelegate();
		}
		using FThunk = KestruneDelegatePrivate::TFunctionThunk<Ret, ParamTypes...>;
		const FThunk Thunk = reinterpret_cast<FThunk>(Found.Thunk);
		void* const Self = Found.Object;
		auto Result = std::make_shared<FBinding>();
		Result->Invoke = [Thunk, Self](ParamTypes... Params) -> Ret { return Thunk(Self, Params...); };
		Result->AliveTest = FTraits::MakeAliveTest(Object);
		Result->Object = Object;
		Result->FunctionName = Found.Name;
		return FromBinding(std::move(Result));
	}

	// ----- Binding (replaces any previous binding) -----

	// False (and unbound) when the function cannot be bound; see CreateUFunction.
	template <typename UserClass>
	bool BindUFunction(UserClass* Object, const FName& FunctionName)
	{
		*this = CreateUFunction(Object, FunctionName);
		return Binding != nullptr;
	}

	template <typename... ArgTypes>
	void BindLambda(ArgTypes&&... Args) { *this = CreateLambda(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindStatic(ArgTypes&&... Args) { *this = CreateStatic(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindRaw(ArgTypes&&... Args) { *this = CreateRaw(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindSP(ArgTypes&&... Args) { *this = CreateSP(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindThreadSafeSP(ArgTypes&&... Args) { *this = CreateSP(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindSPLambda(ArgTypes&&... Args) { *this = CreateSPLambda(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindUObject(ArgTypes&&... Args) { *this = CreateUObject(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindWeakLambda(ArgTypes&&... Args) { *this = CreateWeakLambda(std::forward<ArgTypes>(Args)...); }

	// ----- State -----

	// True when bound and the bound object (if any) is still alive.
	bool IsBound() const { return Binding && Binding->IsAlive(); }
	bool IsBoundToObject(const void* Object) const { return Binding && Object != nullptr && Binding->Object == Object; }
	void Unbind() { Binding.reset(); }

	// Invalid when unbound.
	FDelegateHandle GetHandle() const { return Binding ? Binding->Handle : FDelegateHandle(); }

	// ----- Calling -----

	Ret Execute(ParamTypes... Params) const
	{
		const std::shared_ptr<const FBinding> Local = Binding; // survives a rebind by the callee
		checkf(Local && Local->IsAlive(), TEXT("Execute was called on an unbound delegate"));
		return Local->Invoke(std::forward<ParamTypes>(Params)...);
	}

	bool ExecuteIfBound(ParamTypes... Params) const
		requires std::is_void_v<Ret>
	{
		const std::shared_ptr<const FBinding> Local = Binding;
		if (!Local || !Local->IsAlive())
		{
			return false;
		}
		Local->Invoke(std::forward<ParamTypes>(Params)...);
		return true;
	}

	// For the multicast and dynamic delegates.
	const std::shared_ptr<const FBinding>& GetBinding() const { return Binding; }

	static TDelegate FromBinding(std::shared_ptr<const FBinding> InBinding)
	{
		TDelegate Result;
		Result.Binding = std::move(InBinding);
		return Result;
	}

	template <typename UserClass, typename MethodType>
	static TDelegate MakeDynamic(UserClass* Object, MethodType Method, const char* FunctionName)
	{
		static_assert(std::is_member_function_pointer_v<MethodType>, "dynamic bindings need a member function");
		check(Object != nullptr);
		auto Result = std::make_shared<FBinding>();
		Result->Invoke = MakeMethodCall(Object, Method);
		Result->AliveTest = TDelegateUserObjectTraits<std::remove_const_t<UserClass>>::MakeAliveTest(Object);
		Result->Object = Object;
		Result->FunctionName = KestruneDelegatePrivate::ShortFunctionName(FunctionName);
		return FromBinding(std::move(Result));
	}

private:
	template <typename UserClass, typename MethodType, typename... VarTypes>
	static auto MakeMethodCall(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		return [Object, Method, Vars...](ParamTypes... Params) mutable -> Ret {
			return std::invoke(Method, Object, std::forward<ParamTypes>(Params)..., Vars...);
		};
	}

	template <typename CallableType>
	static TDelegate Make(CallableType&& Callable, std::function<bool()> AliveTest, const void* Object)
	{
		auto Result = std::make_shared<FBinding>();
		Result->Invoke = std::forward<CallableType>(Callable);
		Result->AliveTest = std::move(AliveTest);
		Result->Object = Object;
		return FromBinding(std::move(Result));
	}

	std::shared_ptr<const FBinding> Binding;
};
