// FWeakObjectPtr / TWeakObjectPtr: a reference that does not keep its object alive and never points at a
// freed object. It stores the object's slot index in the global object list and the serial number that
// slot had; every new object gets a fresh serial number, so a slot reused after garbage collection never
// revives an old weak pointer.
//
// Reading (Get, IsValid, IsStale) is thread-safe. An object marked as garbage already reads as gone, as
// in the engine; Get(true) still returns it until it is collected.
// Leaves out: weak pointers that survive a save and reload (they are plain memory references).
#pragma once

#include "Core/CoreTypes.h"

#include <type_traits>

class UObject;

struct FWeakObjectPtr
{
	FWeakObjectPtr() = default;
	FWeakObjectPtr(std::nullptr_t) {}
	FWeakObjectPtr(const UObject* Object) { operator=(Object); }

	FWeakObjectPtr& operator=(const UObject* Object);

	// The object, or null when it is gone (or, unless bEvenIfGarbage, marked as garbage).
	[[nodiscard]] UObject* Get(bool bEvenIfGarbage = false) const;
	[[nodiscard]] bool IsValid(bool bEvenIfGarbage = false) const { return Get(bEvenIfGarbage) != nullptr; }
	// True when this pointed at an object that is now gone (or garbage, unless bIncludingIfGarbage is false).
	[[nodiscard]] bool IsStale(bool bIncludingIfGarbage = true) const;
	// True when this was set to an object at all (even a gone one).
	[[nodiscard]] bool IsExplicitlyNull() const { return ObjectIndex == INDEX_NONE; }
	void Reset()
	{
		ObjectIndex = INDEX_NONE;
		ObjectSerialNumber = 0;
	}

	bool operator==(const FWeakObjectPtr& Other) const
	{
		return ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber;
	}
	bool operator!=(const FWeakObjectPtr& Other) const { return !(*this == Other); }
	friend uint32 GetTypeHash(const FWeakObjectPtr& Ptr)
	{
		return uint32(Ptr.ObjectIndex) ^ (uint32(Ptr.ObjectSerialNumber) * 0x9e3779b9u);
	}

	[[nodiscard]] int32 GetObjectIndex() const { return ObjectIndex; }
	[[nodiscard]] int32 GetSerialNumber() const { return ObjectSerialNumber; }

private:
	int32 ObjectIndex = INDEX_NONE;
	int32 ObjectSerialNumber = 0;
};

template <typename T>
class TWeakObjectPtr
{
public:
	using ElementType = T;

	TWeakObjectPtr() = default;
	TWeakObjectPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr(U* Object) : Weak(static_cast<const UObject*>(static_cast<const T*>(Object)))
	{
	}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Weak(Other.GetWeakPtr())
	{
	}

	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr& operator=(U* Object)
	{
		Weak = static_cast<const UObject*>(static_cast<const T*>(Object));
		return *this;
	}
	TWeakObjectPtr& operator=(std::nullptr_t)
	{
		Weak.Reset();
		return *this;
	}

	// The object may be freed by the game thread right after another thread's read, so the downcast
	// must not look at the object itself (the undefined-behaviour sanitizer's type check reads its vptr).
#if defined(__clang__)
	[[clang::no_sanitize("vptr")]]
#endif
	[[nodiscard]] T* Get(bool bEvenIfGarbage = false) const
	{
		return static_cast<T*>(Weak.Get(bEvenIfGarbage));
	}
	[[nodiscard]] bool IsValid(bool bEvenIfGarbage = false) const { return Weak.IsValid(bEvenIfGarbage); }
	[[nodiscard]] bool IsStale(bool bIncludingIfGarbage = true) const { return Weak.IsStale(bIncludingIfGarbage); }
	[[nodiscard]] bool IsExplicitlyNull() const { return Weak.IsExplicitlyNull(); }
	void Reset() { Weak.Reset(); }

	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }
	explicit operator bool() const { return IsValid(); }

	template <typename U>
	bool operator==(const TWeakObjectPtr<U>& Other) const { return Weak == Other.GetWeakPtr(); }
	template <typename U>
	bool operator!=(const TWeakObjectPtr<U>& Other) const { return !(Weak == Other.GetWeakPtr()); }
	bool operator==(const T* Other) const { return Get(true) == Other; }
	bool operator!=(const T* Other) const { return Get(true) != Other; }
	bool operator==(std::nullptr_t) const { return !IsValid(); }
	bool operator!=(std::nullptr_t) const { return IsValid(); }

	[[nodiscard]] const FWeakObjectPtr& GetWeakPtr() const { return Weak; }
	friend uint32 GetTypeHash(const TWeakObjectPtr& Ptr) { return GetTypeHash(Ptr.Weak); }

private:
	FWeakObjectPtr Weak;
};

template <typename T>
TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object)
{
	return TWeakObjectPtr<T>(Object);
}
