// The path-following vocabulary every move speaks, whoever follows the path: the result of a finished
// move (EPathFollowingResult with FPathFollowingResultFlags, carried together as FPathFollowingResult),
// the follower's status (EPathFollowingStatus) and the answer to a move request
// (FPathFollowingRequestResult).
// Leaves out: the engine's path-following component itself (the game follows its own grid paths) and
// the deprecated "skipped" result.
// Plain data; usable from any thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/AI/AITypes.h"
#include "Object/UObject/Object.h"

// Path following and its visual-log entries.
DECLARE_LOG_CATEGORY_EXTERN(LogPathFollowing, Log, All);

// How a move ended.
enum class EPathFollowingResult : uint8
{
	// Reached the destination.
	Success,
	// Movement was blocked.
	Blocked,
	// The agent is not on the path.
	OffPath,
	// Aborted and stopped (failure).
	Aborted,
	// The request was invalid.
	Invalid,
};
KENUM(EPathFollowingResult, EPathFollowingResult::Success, EPathFollowingResult::Blocked, EPathFollowingResult::OffPath,
	EPathFollowingResult::Aborted, EPathFollowingResult::Invalid)

// Detail flags of a result. The first five mirror the codes; the rest say why a move ended. Bits from
// FirstGameplayFlagShift on are free for gameplay code.
namespace FPathFollowingResultFlags
{
	using Type = uint16;

	inline constexpr Type None = 0;
	inline constexpr Type Success = 1 << 0;
	inline constexpr Type Blocked = 1 << 1;
	inline constexpr Type OffPath = 1 << 2;
	// Aborted by an explicit request (the code Aborted).
	inline constexpr Type UserAbort = 1 << 3;
	// The owner of the move (a task, a tree node) finished and took the move with it.
	inline constexpr Type OwnerFinished = 1 << 4;
	// The path was invalid (the code Invalid).
	inline constexpr Type InvalidPath = 1 << 5;
	// The movement component stopped the move.
	inline constexpr Type MovementStop = 1 << 6;
	// A newer request replaced this one.
	inline constexpr Type NewRequest = 1 << 7;
	// Forced by a script.
	inline constexpr Type ForcedScript = 1 << 8;
	// The agent stood at the goal when the request came.
	inline constexpr Type AlreadyAtGoal = 1 << 9;
	inline constexpr int32 FirstGameplayFlagShift = 10;

	// The flags that say a move was aborted rather than finished.
	inline constexpr Type UserAbortFlagMask = static_cast<Type>(~(Success | Blocked | OffPath));

	// The flag that stands for a result code.
	[[nodiscard]] constexpr Type FromCode(EPathFollowingResult Code)
	{
		switch (Code)
		{
		case EPathFollowingResult::Success: return Success;
		case EPathFollowingResult::Blocked: return Blocked;
		case EPathFollowingResult::OffPath: return OffPath;
		case EPathFollowingResult::Aborted: return UserAbort;
		case EPathFollowingResult::Invalid: return InvalidPath;
		}
		return None;
	}
	// Names of the set flags joined by '|' ("None" when there is none).
	FString ToString(Type Flags);
}

struct FPathFollowingResult
{
	EPathFollowingResult Code = EPathFollowingResult::Invalid;
	FPathFollowingResultFlags::Type Flags = FPathFollowingResultFlags::None;

	constexpr FPathFollowingResult() = default;
	// From flags: the code is the first of Success, Blocked, OffPath, UserAbort that is set, else Invalid.
	constexpr explicit FPathFollowingResult(FPathFollowingResultFlags::Type InFlags) : Code(CodeFromFlags(InFlags)), Flags(InFlags) {}
	// From a code: its flag plus ExtraFlags.
	constexpr FPathFollowingResult(EPathFollowingResult ResultCode, FPathFollowingResultFlags::Type ExtraFlags)
		: Code(ResultCode), Flags(static_cast<FPathFollowingResultFlags::Type>(FPathFollowingResultFlags::FromCode(ResultCode) | ExtraFlags))
	{
	}

	[[nodiscard]] constexpr bool HasFlag(FPathFollowingResultFlags::Type Flag) const { return (Flags & Flag) != 0; }
	[[nodiscard]] constexpr bool IsSuccess() const { return HasFlag(FPathFollowingResultFlags::Success); }
	[[nodiscard]] constexpr bool IsFailure() const { return !IsSuccess(); }
	// Aborted by something other than a newer request of the same agent.
	[[nodiscard]] constexpr bool IsInterrupted() const
	{
		return HasFlag(FPathFollowingResultFlags::UserAbort) && !HasFlag(FPathFollowingResultFlags::NewRequest);
	}
	// "Success[Success|AlreadyAtGoal]" style text for logs.
	[[nodiscard]] FString ToString() const;

	constexpr bool operator==(const FPathFollowingResult& Other) const = default;

private:
	static constexpr EPathFollowingResult CodeFromFlags(FPathFollowingResultFlags::Type InFlags)
	{
		using namespace FPathFollowingResultFlags;
		return (InFlags & Success) ? EPathFollowingResult::Success
			: (InFlags & Blocked) ? EPathFollowingResult::Blocked
			: (InFlags & OffPath) ? EPathFollowingResult::OffPath
			: (InFlags & UserAbort) ? EPathFollowingResult::Aborted
			: EPathFollowingResult::Invalid;
	}
};

// What a path follower is doing.
enum class EPathFollowingStatus : uint8
{
	// No request.
	Idle,
	// Request with an incomplete path: waits for the path to be ready.
	Waiting,
	// Request paused; resumes where it stopped.
	Paused,
	// Following a path.
	Moving,
};
KENUM(EPathFollowingStatus, EPathFollowingStatus::Idle, EPathFollowingStatus::Waiting, EPathFollowingStatus::Paused,
	EPathFollowingStatus::Moving)

namespace EPathFollowingRequestResult
{
	enum Type : uint8
	{
		Failed,
		AlreadyAtGoal,
		RequestSuccessful,
	};
}

// The answer to a move request: its code and, when it was accepted, the id of the new move.
struct FPathFollowingRequestResult
{
	FAIRequestID MoveId = FAIRequestID::InvalidRequest;
	EPathFollowingRequestResult::Type Code = EPathFollowingRequestResult::Failed;

	FPathFollowingRequestResult() = default;
	operator EPathFollowingRequestResult::Type() const { return Code; }
};

// Name of a result code ("Success", "Aborted", ...).
FString LexToString(EPathFollowingResult Code);
FString LexToString(EPathFollowingStatus Status);
