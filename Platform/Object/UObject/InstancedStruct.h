// FInstancedStruct: one value of any described struct (KSTRUCT), held by value together with its
// descriptor, so that a payload of a derived struct travels through an interface that only names the
// base. Copies are deep (the descriptor's copy operation); typed access checks the struct type.
//
// Not synchronised: one value is used from one thread at a time.
// Leaves out: text and JSON forms, network serialisation.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "Core/CoreTypes.h"
#include "Core/Misc/AssertionMacros.h"
#include "Object/UObject/Class.h"

class FInstancedStruct
{
public:
	FInstancedStruct() = default;
	// A default-constructed value of InStruct (empty for null).
	explicit FInstancedStruct(const UScriptStruct* InStruct) { InitializeAs(InStruct, nullptr); }
	FInstancedStruct(const FInstancedStruct& Other) { InitializeAs(Other.ScriptStruct, Other.Memory); }
	FInstancedStruct(FInstancedStruct&& Other) noexcept
		: ScriptStruct(std::exchange(Other.ScriptStruct, nullptr)), Memory(std::exchange(Other.Memory, nullptr))
	{
	}
	FInstancedStruct& operator=(const FInstancedStruct& Other)
	{
		if (this != &Other)
		{
			InitializeAs(Other.ScriptStruct, Other.Memory);
		}
		return *this;
	}
	FInstancedStruct& operator=(FInstancedStruct&& Other) noexcept
	{
		if (this != &Other)
		{
			Reset();
			ScriptStruct = std::exchange(Other.ScriptStruct, nullptr);
			Memory = std::exchange(Other.Memory, nullptr);
		}
		return *this;
	}
	~FInstancedStruct() { Reset(); }

	// Replaces the value by a copy of the struct at InMemory (a default value when InMemory is null).
	void InitializeAs(const UScriptStruct* InStruct, const uint8* InMemory = nullptr);

	// Replaces the value by a T constructed from Args.
	template <typename T, typename... ArgTypes>
	void InitializeAs(ArgTypes&&... Args)
	{
		Reset();
		const UScriptStruct* Struct = T::StaticStruct();
		uint8* NewMemory = Allocate(Struct);
		::new (NewMemory) T(std::forward<ArgTypes>(Args)...);
		ScriptStruct = Struct;
		Memory = NewMemory;
	}

	template <typename T, typename... ArgTypes>
	static FInstancedStruct Make(ArgTypes&&... Args)
	{
		FInstancedStruct Result;
		Result.InitializeAs<std::decay_t<T>>(std::forward<ArgTypes>(Args)...);
		return Result;
	}
	template <typename T>
	static FInstancedStruct Make(const T& Value)
	{
		FInstancedStruct Result;
		Result.InitializeAs<T>(Value);
		return Result;
	}

	void Reset();

	bool IsValid() const { return ScriptStruct != nullptr && Memory != nullptr; }
	const UScriptStruct* GetScriptStruct() const { return ScriptStruct; }
	const uint8* GetMemory() const { return Memory; }
	uint8* GetMutableMemory() { return Memory; }

	// The value as T when it is a T or derived from T; null otherwise.
	template <typename T>
	const T* GetPtr() const
	{
		return IsA<T>() ? reinterpret_cast<const T*>(Memory) : nullptr;
	}
	template <typename T>
	T* GetMutablePtr()
	{
		return IsA<T>() ? reinterpret_cast<T*>(Memory) : nullptr;
	}
	// The value as T; checks that it is one.
	template <typename T>
	const T& Get() const
	{
		const T* Value = GetPtr<T>();
		checkf(Value != nullptr, TEXT("FInstancedStruct::Get: the value is not a %s"), *T::StaticStruct()->GetName());
		return *Value;
	}
	template <typename T>
	T& GetMutable()
	{
		T* Value = GetMutablePtr<T>();
		checkf(Value != nullptr, TEXT("FInstancedStruct::GetMutable: the value is not a %s"), *T::StaticStruct()->GetName());
		return *Value;
	}

	template <typename T>
	bool IsA() const
	{
		return IsValid() && ScriptStruct->IsChildOf(T::StaticStruct());
	}

	// Same struct type and equal values (the descriptor's comparison); two empty values are equal.
	bool operator==(const FInstancedStruct& Other) const;

private:
	static uint8* Allocate(const UScriptStruct* Struct);
	static void Free(const UScriptStruct* Struct, uint8* InMemory);

	const UScriptStruct* ScriptStruct = nullptr;
	uint8* Memory = nullptr;
};
