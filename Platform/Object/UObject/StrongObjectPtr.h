// TStrongObjectPtr<T>: keeps its object alive through garbage collection for as long as it holds it
// (a counted root). The object can still be marked as garbage; it is then freed once the last strong
// pointer lets go and a collection runs. Copying is thread-safe; the pointer itself is not shared.
#pragma once

#include "Object/UObject/Object.h"

#include <utility>

template <typename T>
class TStrongObjectPtr
{
public:
	TStrongObjectPtr() = default;
	explicit TStrongObjectPtr(T* InObject) { Reset(InObject); }
	TStrongObjectPtr(const TStrongObjectPtr& Other) { Reset(Other.Object); }
	TStrongObjectPtr(TStrongObjectPtr&& Other) noexcept : Object(std::exchange(Other.Object, nullptr)) {}
	~TStrongObjectPtr() { Reset(); }

	TStrongObjectPtr& operator=(const TStrongObjectPtr& Other)
	{
		if (this != &Other)
		{
			Reset(Other.Object);
		}
		return *this;
	}
	TStrongObjectPtr& operator=(TStrongObjectPtr&& Other) noexcept
	{
		if (this != &Other)
		{
			Reset();
			Object = std::exchange(Other.Object, nullptr);
		}
		return *this;
	}

	void Reset(T* NewObject = nullptr)
	{
		if (NewObject)
		{
			static_cast<UObject*>(NewObject)->StrongRefCount.fetch_add(1, std::memory_order_relaxed);
		}
		if (Object)
		{
			static_cast<UObject*>(Object)->StrongRefCount.fetch_sub(1, std::memory_order_relaxed);
		}
		Object = NewObject;
	}

	[[nodiscard]] T* Get() const { return Object; }
	T* operator->() const { return Object; }
	T& operator*() const { return *Object; }
	explicit operator bool() const { return Object != nullptr; }
	[[nodiscard]] bool IsValid() const { return ::IsValid(Object); }

private:
	T* Object = nullptr;
};
