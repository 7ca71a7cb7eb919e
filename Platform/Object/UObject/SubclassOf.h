// TSubclassOf<T>: a UClass* that is T's class or a class derived from it. Assigning any other class
// leaves it null, as the engine does.
#pragma once

#include "Object/UObject/Object.h"

#include <cstddef>

template <typename T>
class TSubclassOf
{
public:
	using ElementType = T;

	TSubclassOf() = default;
	TSubclassOf(std::nullptr_t) {}
	TSubclassOf(UClass* InClass) { operator=(InClass); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get())
	{
	}

	TSubclassOf& operator=(UClass* InClass)
	{
		Class = (InClass && InClass->IsChildOf(T::StaticClass())) ? InClass : nullptr;
		return *this;
	}

	[[nodiscard]] UClass* Get() const { return Class; }
	operator UClass*() const { return Class; }
	UClass* operator->() const { return Class; }
	UClass& operator*() const { return *Class; }
	explicit operator bool() const { return Class != nullptr; }

	// The class default object as a T, or null for a null class.
	[[nodiscard]] T* GetDefaultObject() const { return Class ? static_cast<T*>(Class->GetDefaultObject()) : nullptr; }

	bool operator==(const TSubclassOf& Other) const { return Class == Other.Class; }
	bool operator==(const UClass* Other) const { return Class == Other; }
	friend uint32 GetTypeHash(const TSubclassOf& Value) { return PointerHash(Value.Class); }

private:
	UClass* Class = nullptr;
};
