// Move, forward and swap under their gameplay-code names. MoveTemp refuses const arguments (a move from
// a const value silently copies), MoveTempIfPossible does not.
#pragma once

#include <type_traits>
#include <utility>

// Casts that change how an argument may be used, plus two helpers that move values through such
// casts. The casts move nothing themselves; the constructor or assignment that receives the result
// does.
template <typename T>
[[nodiscard]] constexpr std::remove_reference_t<T>&& MoveTemp(T&& Obj) noexcept
{
	// For a named int32, T deduces to int32& and passes; for a temporary it deduces to int32 and
	// compilation stops.
	static_assert(std::is_lvalue_reference_v<T>, "MoveTemp called on an rvalue");
	static_assert(!std::is_const_v<std::remove_reference_t<T>>, "MoveTemp called on a const object");
	return static_cast<std::remove_reference_t<T>&&>(Obj);
}

template <typename T>
[[nodiscard]] constexpr std::remove_reference_t<T>&& MoveTempIfPossible(T&& Obj) noexcept
{
	return static_cast<std::remove_reference_t<T>&&>(Obj);
}

template <typename T>
[[nodiscard]] constexpr T&& Forward(std::remove_reference_t<T>& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
[[nodiscard]] constexpr T&& Forward(std::remove_reference_t<T>&& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
constexpr void Swap(T& A, T& B) noexcept(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>)
{
	T Temp = static_cast<T&&>(A);
	A = static_cast<T&&>(B);
	B = static_cast<T&&>(Temp);
}

// Returns the old value. U defaults to T so that a braced argument works: Exchange(Ptr, {}) leaves
// Ptr null.
template <typename T, typename U = T>
constexpr T Exchange(T& Value, U&& NewValue)
{
	return std::exchange(Value, static_cast<U&&>(NewValue));
}
