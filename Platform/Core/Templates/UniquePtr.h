// Single-owner pointer under its gameplay-code name: std::unique_ptr with IsValid/Get/Release/Reset.
#pragma once

#include "Core/Templates/TypeHash.h"

#include <memory>
#include <type_traits>
#include <utility>

// Derives publicly from std::unique_ptr and adds no data, so the base does the owning and deleting
// and the added names only forward to it. Converting moves hand the pointer across through the
// base types, and the MakeUnique overloads allocate what the wrapper then owns.
template <typename T, typename Deleter = std::default_delete<T>>
class TUniquePtr : public std::unique_ptr<T, Deleter>
{
	using Super = std::unique_ptr<T, Deleter>;

public:
	using Super::Super;

	TUniquePtr() = default;
	TUniquePtr(TUniquePtr&&) noexcept = default;
	TUniquePtr& operator=(TUniquePtr&&) noexcept = default;

	// Lets a pointer to a derived class move into one to its base, but not the reverse. The cast
	// to the base reference selects the standard converting move, which leaves Other null.
	template <typename U, typename E>
		requires std::is_convertible_v<typename std::unique_ptr<U, E>::pointer, typename Super::pointer>
	TUniquePtr(TUniquePtr<U, E>&& Other) noexcept : Super(std::move(static_cast<std::unique_ptr<U, E>&>(Other)))
	{
	}

	template <typename U, typename E>
		requires std::is_convertible_v<typename std::unique_ptr<U, E>::pointer, typename Super::pointer>
	TUniquePtr& operator=(TUniquePtr<U, E>&& Other) noexcept
	{
		Super::operator=(std::move(static_cast<std::unique_ptr<U, E>&>(Other)));
		return *this;
	}

	TUniquePtr& operator=(std::nullptr_t) noexcept
	{
		Super::reset();
		return *this;
	}

	[[nodiscard]] bool IsValid() const { return Super::get() != nullptr; }
	[[nodiscard]] auto Get() const { return Super::get(); }
	// Gives up ownership without deleting; the caller must free the result.
	[[nodiscard]] auto Release() { return Super::release(); }
	void Reset(typename Super::pointer NewPtr = typename Super::pointer()) { Super::reset(NewPtr); }

	// Hashes the address, not the object, so equal objects held by two pointers normally hash
	// differently.
	friend uint32 GetTypeHash(const TUniquePtr& In) { return PointerHash(In.get()); }
};

template <typename T, typename... ArgTypes>
	requires(!std::is_array_v<T>)
[[nodiscard]] TUniquePtr<T> MakeUnique(ArgTypes&&... Args)
{
	return TUniquePtr<T>(new T(std::forward<ArgTypes>(Args)...));
}

template <typename T>
	requires std::is_unbounded_array_v<T>
[[nodiscard]] TUniquePtr<T> MakeUnique(SIZE_T Size)
{
	// The trailing () value-initialises the elements: MakeUnique<int32[]>(4) holds four zeros.
	return TUniquePtr<T>(new std::remove_extent_t<T>[Size]());
}
