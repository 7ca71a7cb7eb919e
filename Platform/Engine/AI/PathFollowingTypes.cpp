/*
 * Turns path-following flags, results and status codes into log text. Each flag is tested against
 * one name table, and bits above the named ones are printed as a raw hex number, so gameplay flags
 * show up without this code knowing them.
 */
#include "Engine/AI/PathFollowingTypes.h"

DEFINE_LOG_CATEGORY(LogPathFollowing);

namespace
{
	struct FFlagName
	{
		FPathFollowingResultFlags::Type Flag;
		const TCHAR* Name;
	};
	// Table order is output order. A flag missing here leaves no trace in the text, since only
	// bits from FirstGameplayFlagShift on get the hex fallback.
	constexpr FFlagName FlagNames[] = {
		{FPathFollowingResultFlags::Success, TEXT("Success")},
		{FPathFollowingResultFlags::Blocked, TEXT("Blocked")},
		{FPathFollowingResultFlags::OffPath, TEXT("OffPath")},
		{FPathFollowingResultFlags::UserAbort, TEXT("UserAbort")},
		{FPathFollowingResultFlags::OwnerFinished, TEXT("OwnerFinished")},
		{FPathFollowingResultFlags::InvalidPath, TEXT("InvalidPath")},
		{FPathFollowingResultFlags::MovementStop, TEXT("MovementStop")},
		{FPathFollowingResultFlags::NewRequest, TEXT("NewRequest")},
		{FPathFollowingResultFlags::ForcedScript, TEXT("ForcedScript")},
		{FPathFollowingResultFlags::AlreadyAtGoal, TEXT("AlreadyAtGoal")},
	};
}

FString FPathFollowingResultFlags::ToString(Type Flags)
{
	FString Result;
	for (const FFlagName& Entry : FlagNames)
	{
		if (Flags & Entry.Flag)
		{
			if (!Result.IsEmpty())
			{
				Result += TEXT("|");
			}
			Result += Entry.Name;
		}
	}
	// The shift by 10 drops the named bits 0 to 9. For example 0x0401 gives "Success" from the
	// table, then 0x0401 >> 10 = 1, so the text is "Success|Gameplay(0x1)".
	const Type Gameplay = static_cast<Type>(Flags >> FirstGameplayFlagShift);
	if (Gameplay != 0)
	{
		Result += FString::Printf(TEXT("%sGameplay(0x%x)"), Result.IsEmpty() ? TEXT("") : TEXT("|"), unsigned(Gameplay));
	}
	return Result.IsEmpty() ? FString(TEXT("None")) : Result;
}

FString FPathFollowingResult::ToString() const
{
	return FString::Printf(TEXT("%s[%s]"), *LexToString(Code), *FPathFollowingResultFlags::ToString(Flags));
}

FString LexToString(EPathFollowingResult Code)
{
	switch (Code)
	{
	case EPathFollowingResult::Success: return TEXT("Success");
	case EPathFollowingResult::Blocked: return TEXT("Blocked");
	case EPathFollowingResult::OffPath: return TEXT("OffPath");
	case EPathFollowingResult::Aborted: return TEXT("Aborted");
	case EPathFollowingResult::Invalid: return TEXT("Invalid");
	}
	// Reached only by a value outside the enumerators, such as one cast from an integer.
	return TEXT("Unknown");
}

FString LexToString(EPathFollowingStatus Status)
{
	switch (Status)
	{
	case EPathFollowingStatus::Idle: return TEXT("Idle");
	case EPathFollowingStatus::Waiting: return TEXT("Waiting");
	case EPathFollowingStatus::Paused: return TEXT("Paused");
	case EPathFollowingStatus::Moving: return TEXT("Moving");
	}
	return TEXT("Unknown");
}
