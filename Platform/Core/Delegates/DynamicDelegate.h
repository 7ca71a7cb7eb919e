// Dynamic delegates: the script-visible kind, bound to an object and one of its member functions,
// and identified by that pair (object, function name), so that a listener can be found again by the
// same two names: AddUniqueDynamic, RemoveDynamic, IsAlreadyBound. They hold their object through
// TDelegateUserObjectTraits (weakly for UObjects) like AddUObject.
//
//   OnHealthChanged.AddDynamic(this, &UMyComponent::HandleHealthChanged);
//   OnHealthChanged.RemoveDynamic(this, &UMyComponent::HandleHealthChanged);
//   OnDone.BindDynamic(this, &UMyTask::HandleDone);
//
// A dynamic delegate also binds by name alone (BindUFunction), to a function the object's class registered
// (Object/UObject/ClassFunction.h).
// Leaves out: serialising bindings.
#pragma once

#include "Core/Delegates/MulticastDelegate.h"

template <typename Signature>
class TDynamicDelegate;

template <typename Ret, typename... ParamTypes>
class TDynamicDelegate<Ret(ParamTypes...)>
{
public:
	using FDelegate = TDelegate<Ret(ParamTypes...)>;

	template <typename UserClass, typename MethodType>
	void KInternal_BindDynamic(UserClass* Object, MethodType Method, const char* FunctionName)
	{
		Delegate = FDelegate::MakeDynamic(Object, Method, FunctionName);
	}

	// Binds the function Object's class registered under FunctionName (the engine's binding of a dynamic
	// delegate by name). False, unbound, with an error in the log, when there is no such function or its
	// signature is another.
	template <typename UserClass>
	bool BindUFunction(UserClass* Object, const FName& FunctionName)
	{
		return Delegate.BindUFunction(Object, FunctionName);
	}

	bool IsBound() const { return Delegate.IsBound(); }
	bool IsBoundToObject(const void* Object) const { return Delegate.IsBoundToObject(Object); }
	void Unbind() { Delegate.Unbind(); }
	void Clear() { Delegate.Unbind(); }

	// The bound function's name ("HandleDone"), or null when unbound.
	const char* GetFunctionName() const { return Delegate.GetBinding() ? Delegate.GetBinding()->FunctionName : nullptr; }

	Ret Execute(ParamTypes... Params) const { return Delegate.Execute(std::forward<ParamTypes>(Params)...); }
	bool ExecuteIfBound(ParamTypes... Params) const
		requires std::is_void_v<Ret>
	{
		return Delegate.ExecuteIfBound(std::forward<ParamTypes>(Params)...);
	}

	bool operator==(const TDynamicDelegate& Other) const
	{
		const auto& A = Delegate.GetBinding();
		const auto& B = Other.Delegate.GetBinding();
		if (!A || !B)
		{
			return !A && !B;
		}
		return A->Object == B->Object && KestruneDelegatePrivate::SameFunctionName(A->FunctionName, B->FunctionName);
	}

	const FDelegate& GetDelegate() const { return Delegate; }

private:
	FDelegate Delegate;
};

template <typename Signature>
class TDynamicMulticastDelegate;

template <typename... ParamTypes>
class TDynamicMulticastDelegate<void(ParamTypes...)> : public TMulticastDelegate<void(ParamTypes...)>
{
	using Super = TMulticastDelegate<void(ParamTypes...)>;

public:
	using FDelegate = typename Super::FDelegate;
	using FDynamicDelegate = TDynamicDelegate<void(ParamTypes...)>;

	// Adding an (object, function) pair that is already bound is a programming error: it is reported
	// by an ensure and the pair stays bound once.
	template <typename UserClass, typename MethodType>
	void KInternal_AddDynamic(UserClass* Object, MethodType Method, const char* FunctionName)
	{
		const char* ShortName = KestruneDelegatePrivate::ShortFunctionName(FunctionName);
		if (!ensureMsgf(this->FindDynamic(Object, ShortName) == nullptr, TEXT("%s is already bound to this delegate"), ShortName))
		{
			return;
		}
		Super::Add(FDelegate::MakeDynamic(Object, Method, FunctionName));
	}

	template <typename UserClass, typename MethodType>
	void KInternal_AddUniqueDynamic(UserClass* Object, MethodType Method, const char* FunctionName)
	{
		if (this->FindDynamic(Object, KestruneDelegatePrivate::ShortFunctionName(FunctionName)) == nullptr)
		{
			Super::Add(FDelegate::MakeDynamic(Object, Method, FunctionName));
		}
	}

	template <typename UserClass, typename MethodType>
	bool KInternal_RemoveDynamic(UserClass* Object, MethodType, const char* FunctionName)
	{
		return this->RemoveDynamicEntry(Object, KestruneDelegatePrivate::ShortFunctionName(FunctionName));
	}

	template <typename UserClass, typename MethodType>
	bool KInternal_IsAlreadyBound(UserClass* Object, MethodType, const char* FunctionName) const
	{
		return this->FindDynamic(Object, KestruneDelegatePrivate::ShortFunctionName(FunctionName)) != nullptr;
	}

	// A bound single dynamic delegate as a listener.
	void Add(const FDynamicDelegate& Delegate) { Super::Add(Delegate.GetDelegate()); }
	void AddUnique(const FDynamicDelegate& Delegate)
	{
		if (!Contains(Delegate))
		{
			Add(Delegate);
		}
	}
	bool Remove(const FDynamicDelegate& Delegate)
	{
		const auto& Binding = Delegate.GetDelegate().GetBinding();
		return Binding && this->RemoveDynamicEntry(Binding->Object, Binding->FunctionName);
	}
	bool Contains(const FDynamicDelegate& Delegate) const
	{
		const auto& Binding = Delegate.GetDelegate().GetBinding();
		return Binding && this->FindDynamic(Binding->Object, Binding->FunctionName) != nullptr;
	}

	using Super::Broadcast;
	using Super::Clear;
	using Super::IsBound;
	using Super::IsBoundToObject;
	using Super::RemoveAll;

private:
	// Dynamic delegates take only dynamic bindings.
	using Super::AddLambda;
	using Super::AddRaw;
	using Super::AddSP;
	using Super::AddStatic;
	using Super::AddUObject;
	using Super::AddWeakLambda;
};

#define BindDynamic(UserObject, FuncName) KInternal_BindDynamic(UserObject, FuncName, #FuncName)
#define AddDynamic(UserObject, FuncName) KInternal_AddDynamic(UserObject, FuncName, #FuncName)
#define AddUniqueDynamic(UserObject, FuncName) KInternal_AddUniqueDynamic(UserObject, FuncName, #FuncName)
#define RemoveDynamic(UserObject, FuncName) KInternal_RemoveDynamic(UserObject, FuncName, #FuncName)
#define IsAlreadyBound(UserObject, FuncName) KInternal_IsAlreadyBound(UserObject, FuncName, #FuncName)
