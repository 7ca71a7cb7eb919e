// TOptional: a value that may be unset, over std::optional. GetValue on an unset optional stops the
// program; Get(Default) does not.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/ContainerAllocators.h"
#include "Core/Templates/TypeHash.h"
#include "Core/Templates/Utility.h"

#include <optional>
#include <type_traits>
#include <utility>

struct FNullOpt
{
	// There is no default constructor, so an empty {} cannot turn into an FNullOpt.
	explicit constexpr FNullOpt(int) {}
};
inline constexpr FNullOpt NullOpt{0};

template <typename OptionalType>
class TOptional
{
public:
	using ElementType = OptionalType;

	TOptional() = default;
	TOptional(FNullOpt) {}
	TOptional(const OptionalType& InValue) : Value(InValue) {}
	TOptional(OptionalType&& InValue) : Value(MoveTemp(InValue)) {}
	// Builds the value in place. With no further arguments the optional is set and holds
	// OptionalType(), unlike the default constructor, which leaves it unset.
	template <typename... ArgTypes>
	explicit TOptional(EInPlace, ArgTypes&&... Args) : Value(std::in_place, Forward<ArgTypes>(Args)...)
	{
	}

	TOptional& operator=(FNullOpt)
	{
		Value.reset();
		return *this;
	}
	TOptional& operator=(const OptionalType& InValue)
	{
		// Assigns to the held value when set, constructs a new one when unset.
		Value = InValue;
		return *this;
	}
	TOptional& operator=(OptionalType&& InValue)
	{
		Value = MoveTemp(InValue);
		return *this;
	}

	template <typename... ArgsType>
	OptionalType& Emplace(ArgsType&&... Args)
	{
		// Destroys any held value before building the new one, so Args must not refer to the old
		// value.
		return Value.emplace(Forward<ArgsType>(Args)...);
	}

	void Reset() { Value.reset(); }

	[[nodiscard]] bool IsSet() const { return Value.has_value(); }
	explicit operator bool() const { return Value.has_value(); }

	[[nodiscard]] const OptionalType& GetValue() const
	{
		CheckSet();
		return *Value;
	}
	[[nodiscard]] OptionalType& GetValue()
	{
		CheckSet();
		return *Value;
	}
	// Returns a reference, not a copy: an unset optional hands back DefaultValue itself, so a
	// temporary passed there must be used before the statement ends.
	[[nodiscard]] const OptionalType& Get(const OptionalType& DefaultValue) const { return Value.has_value() ? *Value : DefaultValue; }
	[[nodiscard]] OptionalType* GetPtrOrNull() { return Value.has_value() ? &*Value : nullptr; }
	[[nodiscard]] const OptionalType* GetPtrOrNull() const { return Value.has_value() ? &*Value : nullptr; }

	// Checked, unlike the operators of std::optional: these four go through GetValue.
	const OptionalType& operator*() const { return GetValue(); }
	OptionalType& operator*() { return GetValue(); }
	const OptionalType* operator->() const { return &GetValue(); }
	OptionalType* operator->() { return &GetValue(); }

	// Two unset optionals are equal; an unset one never equals a set one.
	bool operator==(const TOptional& Other) const { return Value == Other.Value; }
	bool operator==(FNullOpt) const { return !Value.has_value(); }

	// An unset optional hashes to 0. A set value may hash to 0 too; operator== still tells them
	// apart.
	friend uint32 GetTypeHash(const TOptional& Optional)
		requires CHasTypeHash<OptionalType>
	{
		return Optional.IsSet() ? GetTypeHash(*Optional.Value) : 0u;
	}

private:
	void CheckSet() const
	{
		if (UNLIKELY(!Value.has_value()))
		{
			Kestrune::ContainerPrivate::ContainerFailure("TOptional::GetValue on an unset optional");
		}
	}

	std::optional<OptionalType> Value;
};
