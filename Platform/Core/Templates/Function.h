// Callable wrappers under their gameplay-code names. TFunction is std::function with IsSet/Reset;
// TUniqueFunction is a move-only callable (it can hold lambdas that capture TUniquePtr and the like).
// Calling an empty one stops the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Kestrune::FunctionPrivate
{
	// Flushes before std::abort, which is not required to write out buffered output.
	[[noreturn]] inline void CalledEmpty()
	{
		std::fprintf(stderr, "Fatal: an unset function was called\n");
		std::fflush(stderr);
		std::abort();
	}
}

template <typename Signature> class TFunction;

template <typename Ret, typename... ParamTypes>
class TFunction<Ret(ParamTypes...)> : public std::function<Ret(ParamTypes...)>
{
	using Super = std::function<Ret(ParamTypes...)>;

public:
	using Super::Super;
	TFunction() = default;

	[[nodiscard]] bool IsSet() const { return static_cast<bool>(*this); }
	void Reset() { Super::operator=(nullptr); }

	// Hides the operator() of std::function, which would throw std::bad_function_call when empty.
	// The hiding is not virtual: a call through a std::function reference still throws.
	Ret operator()(ParamTypes... Params) const
	{
		if (!IsSet())
		{
			Kestrune::FunctionPrivate::CalledEmpty();
		}
		return Super::operator()(std::forward<ParamTypes>(Params)...);
	}
};

template <typename Signature> class TUniqueFunction;

template <typename Ret, typename... ParamTypes>
class TUniqueFunction<Ret(ParamTypes...)>
{
public:
	TUniqueFunction() = default;
	TUniqueFunction(std::nullptr_t) {}

	// The first condition leaves moves to the move constructor instead of wrapping one
	// TUniqueFunction inside another.
	template <typename FunctorType>
		requires(!std::is_same_v<std::decay_t<FunctorType>, TUniqueFunction> && std::is_invocable_r_v<Ret, std::decay_t<FunctorType>&, ParamTypes...>)
	TUniqueFunction(FunctorType&& Functor)
	{
		using StoredType = std::decay_t<FunctorType>;
		// A null function or member pointer leaves the wrapper unset, so IsSet reports it and a
		// call stops at the empty check.
		if constexpr (std::is_pointer_v<StoredType> || std::is_member_pointer_v<StoredType>)
		{
			if (Functor == nullptr)
			{
				return;
			}
		}
		Callable = std::make_unique<TModel<StoredType>>(std::forward<FunctorType>(Functor));
	}

	// A TFunction can become a TUniqueFunction (not the other way round).
	TUniqueFunction(TFunction<Ret(ParamTypes...)>&& Function)
	{
		// Wrapping an unset TFunction would make IsSet return true for something that cannot be
		// called.
		if (Function.IsSet())
		{
			Callable = std::make_unique<TModel<TFunction<Ret(ParamTypes...)>>>(std::move(Function));
		}
	}

	TUniqueFunction(TUniqueFunction&&) noexcept = default;
	TUniqueFunction& operator=(TUniqueFunction&&) noexcept = default;
	TUniqueFunction(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(const TUniqueFunction&) = delete;

	TUniqueFunction& operator=(std::nullptr_t)
	{
		Callable.reset();
		return *this;
	}

	// The const covers the owning pointer, not the callable behind it, so a const TUniqueFunction
	// can still change its callable's state.
	Ret operator()(ParamTypes... Params) const
	{
		if (!Callable)
		{
			Kestrune::FunctionPrivate::CalledEmpty();
		}
		return Callable->Call(std::forward<ParamTypes>(Params)...);
	}

	[[nodiscard]] bool IsSet() const { return Callable != nullptr; }
	explicit operator bool() const { return Callable != nullptr; }
	void Reset() { Callable.reset(); }

private:
	// Hides the callable's type; the virtual destructor lets the unique_ptr destroy the TModel it
	// really holds.
	struct FConcept
	{
		virtual ~FConcept() = default;
		virtual Ret Call(ParamTypes... Params) = 0;
	};

	template <typename FunctorType>
	struct TModel final : FConcept
	{
		template <typename InType>
		explicit TModel(InType&& In) : Functor(std::forward<InType>(In))
		{
		}
		// std::invoke also accepts member pointers, taking the object from the first parameter.
		// Forwarding moves by-value parameters onward, so move-only arguments work.
		Ret Call(ParamTypes... Params) override { return std::invoke(Functor, std::forward<ParamTypes>(Params)...); }
		FunctorType Functor;
	};

	std::unique_ptr<FConcept> Callable;
};
