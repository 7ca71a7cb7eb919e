// TSoftObjectPtr<T> and TSoftClassPtr<T>: a soft path plus a cached weak pointer to what it names.
// IsNull: no path. IsPending: a path whose object is not in memory. Get: the object if it is loaded
// (and of class T), else null. LoadSynchronous: Get, else load through the loader hook (game thread).
#pragma once

#include "Object/UObject/Object.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <cstddef>

// The path is the identity, used for comparing and hashing; the weak pointer only saves lookups.
template <typename T>
class TSoftObjectPtr
{
public:
	using ElementType = T;

	TSoftObjectPtr() = default;
	TSoftObjectPtr(std::nullptr_t) {}
	TSoftObjectPtr(const FSoftObjectPath& InPath) : Path(InPath) {}
	// The casts go through T to const UObject*, which selects the path constructor taking an
	// object. Cached is filled at once, so the first Get needs no lookup.
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSoftObjectPtr(U* Object) : Path(static_cast<const UObject*>(static_cast<const T*>(Object))), Cached(Object)
	{
	}

	[[nodiscard]] bool IsNull() const { return Path.IsNull(); }
	[[nodiscard]] bool IsValid() const { return Get() != nullptr; }
	// Also true when the object in memory is not a T, since Get answers null for it.
	[[nodiscard]] bool IsPending() const { return !IsNull() && Get() == nullptr; }

	// Tries the cached object, then looks the path up again, so an object recreated under the same
	// path is found after the old one is gone. A miss is not remembered: each call on a pending
	// pointer repeats the lookup.
	[[nodiscard]] T* Get() const
	{
		if (T* Object = Cached.Get())
		{
			return Object;
		}
		if (Path.IsNull())
		{
			return nullptr;
		}
		T* Resolved = CastResolved(Path.ResolveObject());
		Cached = Resolved;
		return Resolved;
	}

	T* LoadSynchronous() const
	{
		if (T* Object = Get())
		{
			return Object;
		}
		if (Path.IsNull())
		{
			return nullptr;
		}
		// A loaded object of another class gives null here, even though the load itself succeeded.
		T* Loaded = CastResolved(Path.TryLoad());
		Cached = Loaded;
		return Loaded;
	}

	[[nodiscard]] const FSoftObjectPath& ToSoftObjectPath() const { return Path; }
	[[nodiscard]] FString ToString() const { return Path.ToString(); }
	[[nodiscard]] FString GetAssetName() const { return Path.GetAssetName(); }
	[[nodiscard]] FString GetLongPackageName() const { return Path.GetLongPackageName(); }
	void Reset()
	{
		Path.Reset();
		// Get tries Cached before Path, so clearing the path alone would still return the old
		// object.
		Cached.Reset();
	}

	// Null while the object is not loaded; check before using it.
	T* operator->() const { return Get(); }
	explicit operator bool() const { return IsValid(); }

	// Compares paths, so pointers to the same unloaded asset are equal.
	bool operator==(const TSoftObjectPtr& Other) const { return Path == Other.Path; }
	bool operator==(std::nullptr_t) const { return IsNull(); }
	friend uint32 GetTypeHash(const TSoftObjectPtr& Ptr) { return GetTypeHash(Ptr.Path); }

private:
	static T* CastResolved(UObject* Object)
	{
		// The IsA test is what makes the static_cast to T valid.
		return (Object && Object->IsA(T::StaticClass())) ? static_cast<T*>(Object) : nullptr;
	}

	FSoftObjectPath Path;
	// Mutable so that the const Get and LoadSynchronous can refresh it; even a const call may
	// therefore write.
	mutable TWeakObjectPtr<T> Cached;
};

// Keeps no cached class, so Get, IsValid and IsPending each resolve the path anew.
template <typename T>
class TSoftClassPtr
{
public:
	using ElementType = T;

	TSoftClassPtr() = default;
	TSoftClassPtr(std::nullptr_t) {}
	TSoftClassPtr(const FSoftObjectPath& InPath) : Path(InPath) {}
	// Only the base part of the FSoftClassPath is kept, which loses nothing because that class
	// adds no fields.
	TSoftClassPtr(const UClass* Class) : Path(FSoftClassPath(Class)) {}

	[[nodiscard]] bool IsNull() const { return Path.IsNull(); }
	[[nodiscard]] bool IsValid() const { return Get() != nullptr; }
	[[nodiscard]] bool IsPending() const { return !IsNull() && Get() == nullptr; }

	// The class if it is registered or loaded and derives from T, else null.
	[[nodiscard]] UClass* Get() const { return Filter(FSoftClassPath(Path).ResolveClass()); }
	UClass* LoadSynchronous() const { return Filter(FSoftClassPath(Path).TryLoadClass()); }

	[[nodiscard]] const FSoftObjectPath& ToSoftObjectPath() const { return Path; }
	[[nodiscard]] FString ToString() const { return Path.ToString(); }
	[[nodiscard]] FString GetAssetName() const { return Path.GetAssetName(); }
	[[nodiscard]] FString GetLongPackageName() const { return Path.GetLongPackageName(); }
	void Reset() { Path.Reset(); }

	explicit operator bool() const { return IsValid(); }
	bool operator==(const TSoftClassPtr& Other) const { return Path == Other.Path; }
	bool operator==(std::nullptr_t) const { return IsNull(); }
	friend uint32 GetTypeHash(const TSoftClassPtr& Ptr) { return GetTypeHash(Ptr.Path); }

private:
	// Applied to resolved and loaded classes alike, so a class outside T's hierarchy comes back as
	// null.
	static UClass* Filter(UClass* Class) { return (Class && Class->IsChildOf(T::StaticClass())) ? Class : nullptr; }

	FSoftObjectPath Path;
};
