// The signature identity shared by delegates and the functions that classes register by name
// (Object/UObject/ClassFunction.h): binding a delegate to a function by its name (BindUFunction) checks
// that both have the same signature, and calls the function through a thunk typed by that signature.
//
// Parameters are compared in their "passing" form: a non-const lvalue reference (an out parameter) stays
// what it is; every other parameter is passed as a const reference to its plain type, so that a function
// taking an int32 or a const int32& binds to a delegate of either.
#pragma once

#include <type_traits>

namespace KestruneDelegatePrivate
{
	template <typename T>
	struct TPassingParam
	{
		using Type = const std::remove_cvref_t<T>&;
	};
	template <typename T>
		requires(std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>)
	struct TPassingParam<T>
	{
		using Type = T;
	};
	template <typename T>
	using TPassingParamT = typename TPassingParam<T>::Type;

	template <typename Ret, typename... ParamTypes>
	struct TFunctionSignatureId
	{
		static constexpr char Tag = 0;
	};

	// The identity of Ret(ParamTypes...) in passing form.
	template <typename Ret, typename... ParamTypes>
	const void* GetFunctionSignatureId()
	{
		return &TFunctionSignatureId<std::remove_cv_t<Ret>, TPassingParamT<ParamTypes>...>::Tag;
	}

	// The thunk a registered function is called through: the object (a UObject, as void*) and the
	// arguments in passing form.
	template <typename Ret, typename... ParamTypes>
	using TFunctionThunk = Ret (*)(void* Object, TPassingParamT<ParamTypes>...);

	// What a class answers when a delegate asks for a function by name.
	struct FFoundFunction
	{
		// Null when the class has no bindable function of that name and signature.
		void (*Thunk)() = nullptr;
		// The function's name as registered (lives as long as the program).
		const char* Name = nullptr;
		// The object as the thunk takes it.
		void* Object = nullptr;
	};
}
