// TObjectPtr<T>: a hard object reference member, as the engine spells them. A thin wrapper over T*
// (no lazy loading, no access tracking); it converts to and from T* freely.
#pragma once

#include "Core/Templates/TypeHash.h"

#include <cstddef>
#include <type_traits>

template <typename T>
class TObjectPtr
{
public:
	using ElementType = T;

	TObjectPtr() = default;
	TObjectPtr(std::nullptr_t) {}
	// Takes part only where U* converts to T*, so a pointer to a base or unrelated class is
	// refused at compile time instead of being cast.
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TObjectPtr(U* InObject) : Object(InObject)
	{
	}
	// Goes through Get() because TObjectPtr<U> is a different class, whose Object is private here.
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TObjectPtr(const TObjectPtr<U>& Other) : Object(Other.Get())
	{
	}

	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TObjectPtr& operator=(U* InObject)
	{
		Object = InObject;
		return *this;
	}
	// nullptr has no pointee type from which the template above could deduce U, so it gets its own
	// overload.
	TObjectPtr& operator=(std::nullptr_t)
	{
		Object = nullptr;
		return *this;
	}

	[[nodiscard]] T* Get() const { return Object; }
	operator T*() const { return Object; }
	T* operator->() const { return Object; }
	// Like operator->, this has no null check; test the pointer first.
	T& operator*() const { return *Object; }
	explicit operator bool() const { return Object != nullptr; }

	template <typename U>
	bool operator==(const TObjectPtr<U>& Other) const { return Object == Other.Get(); }
	template <typename U>
	bool operator==(const U* Other) const { return Object == Other; }
	bool operator==(std::nullptr_t) const { return Object == nullptr; }

	// Hashes the address, which is also what operator== compares, so equal pointers hash alike.
	friend uint32 GetTypeHash(const TObjectPtr& Ptr) { return PointerHash(Ptr.Object); }

private:
	T* Object = nullptr;
};

template <typename T>
T* ToRawPtr(const TObjectPtr<T>& Ptr)
{
	return Ptr.Get();
}
template <typename T>
T* ToRawPtr(T* Ptr)
{
	return Ptr;
}
