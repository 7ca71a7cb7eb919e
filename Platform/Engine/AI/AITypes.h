// Shared AI vocabulary: request ids (FAIRequestID), the three-way option flag of move requests
// (EAIOptionFlag) and the AI system's invalid location, plus the behaviour-tree log category.
// Leaves out: perception stimuli, AI focus priorities, the AI resource lock of the engine's brain.
// Plain data; usable from any thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Object/UObject/Object.h"

#include <limits>

DECLARE_LOG_CATEGORY_EXTERN(LogBehaviorTree, Display, All);

// Id of a move (or any AI) request. All bits set is the invalid id; 0 stands for "any request"
// (a finish reported for the current request, whatever its number).
struct FAIRequestID
{
	static constexpr uint32 AnyRequestID = 0;
	static constexpr uint32 InvalidRequestID = std::numeric_limits<uint32>::max();

	static const FAIRequestID AnyRequest;
	// The engine's name for the any-request id when a caller means "whatever runs now".
	static const FAIRequestID CurrentRequest;
	static const FAIRequestID InvalidRequest;

	constexpr FAIRequestID() = default;
	constexpr FAIRequestID(uint32 InRequestID) : RequestID(InRequestID) {}

	// Two valid ids are equivalent when they are equal or either stands for any request; an invalid
	// id is equivalent to nothing, itself included.
	[[nodiscard]] constexpr bool IsEquivalent(uint32 OtherID) const
	{
		return OtherID != InvalidRequestID && IsValid()
			&& (RequestID == OtherID || RequestID == AnyRequestID || OtherID == AnyRequestID);
	}
	[[nodiscard]] constexpr bool IsEquivalent(FAIRequestID Other) const { return IsEquivalent(Other.RequestID); }
	[[nodiscard]] constexpr bool IsValid() const { return RequestID != InvalidRequestID; }
	[[nodiscard]] constexpr uint32 GetID() const { return RequestID; }
	void Invalidate() { RequestID = InvalidRequestID; }
	[[nodiscard]] FString ToString() const { return FString::Printf(TEXT("%u"), RequestID); }

	constexpr bool operator==(const FAIRequestID& Other) const = default;

private:
	uint32 RequestID = InvalidRequestID;
};

// A per-request override of a system-wide default.
enum class EAIOptionFlag : uint8
{
	Default,
	Enable,
	Disable,
};
KENUM(EAIOptionFlag, EAIOptionFlag::Default, EAIOptionFlag::Enable, EAIOptionFlag::Disable)

// Whether a request carries a forced value for one of its options.
enum class EAIForceParam : uint8
{
	Force,
	DoNotForce,
};

namespace FAISystem
{
	// The location that means "no location": every component the largest float.
	inline const FVector InvalidLocation = FVector(double(std::numeric_limits<float>::max()));
	inline const FVector InvalidDirection = FVector::ZeroVector;

	[[nodiscard]] inline bool IsValidLocation(const FVector& Location)
	{
		return Location.X != InvalidLocation.X && Location.Y != InvalidLocation.Y && Location.Z != InvalidLocation.Z;
	}
	[[nodiscard]] constexpr bool PickAIOption(EAIOptionFlag Option, bool bDefaultValue)
	{
		return Option == EAIOptionFlag::Default ? bDefaultValue : Option == EAIOptionFlag::Enable;
	}
	[[nodiscard]] constexpr EAIOptionFlag BoolToAIOption(bool bValue)
	{
		return bValue ? EAIOptionFlag::Enable : EAIOptionFlag::Disable;
	}
}
