// Shared vocabulary of gameplay tasks: task states, the priorities, and resources as a small bit set
// (FGameplayResourceSet) of resource ids, one id per UGameplayTaskResource class.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/String/String.h"

DECLARE_LOG_CATEGORY_EXTERN(LogGameplayTasks, Log, All);

enum class EGameplayTaskState : uint8
{
	Uninitialized,
	// Ready for activation, waiting for the tasks component to activate it (its resources may be taken).
	AwaitingActivation,
	// Was active; a task of higher or equal priority took a resource it needs.
	Paused,
	Active,
	Finished,
};

namespace FGameplayTasks
{
	// Priority a task gets when its owner names none.
	inline constexpr uint8 DefaultPriority = 127;
	// Priority of tasks started from scripts.
	inline constexpr uint8 ScriptedPriority = 192;
}

FString LexToString(EGameplayTaskState State);

// A set of resource ids (at most 16 resources in a program).
struct FGameplayResourceSet
{
	using FFlagContainer = uint16;
	using FResourceID = uint8;
	static constexpr uint8 MaxResources = 16;

	constexpr FGameplayResourceSet() = default;
	constexpr explicit FGameplayResourceSet(FFlagContainer InFlags) : Flags(InFlags) {}

	FGameplayResourceSet& AddID(FResourceID ResourceID)
	{
		Flags = static_cast<FFlagContainer>(Flags | (1u << ResourceID));
		return *this;
	}
	FGameplayResourceSet& AddSet(const FGameplayResourceSet& Other)
	{
		Flags = static_cast<FFlagContainer>(Flags | Other.Flags);
		return *this;
	}
	FGameplayResourceSet& RemoveSet(const FGameplayResourceSet& Other)
	{
		Flags = static_cast<FFlagContainer>(Flags & ~Other.Flags);
		return *this;
	}
	[[nodiscard]] constexpr bool HasID(FResourceID ResourceID) const { return (Flags & (1u << ResourceID)) != 0; }
	[[nodiscard]] constexpr bool HasAnyID(const FGameplayResourceSet& Other) const { return (Flags & Other.Flags) != 0; }
	[[nodiscard]] constexpr bool HasAllIDs(const FGameplayResourceSet& Other) const { return (Flags & Other.Flags) == Other.Flags; }
	[[nodiscard]] constexpr FGameplayResourceSet GetOverlap(const FGameplayResourceSet& Other) const
	{
		return FGameplayResourceSet(static_cast<FFlagContainer>(Flags & Other.Flags));
	}
	[[nodiscard]] constexpr bool IsEmpty() const { return Flags == 0; }
	[[nodiscard]] constexpr FFlagContainer GetFlags() const { return Flags; }
	constexpr bool operator==(const FGameplayResourceSet& Other) const = default;

private:
	FFlagContainer Flags = 0;
};
