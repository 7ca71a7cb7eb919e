/*
 * Pins down the small value types that AI movement code passes around: request ids, option flags,
 * path-following results with their flag bits, and the AI system's settings. Most tests build a
 * value in place and compare it with a literal, several of them through a table of rows, so a
 * changed constant or matching rule shows up as a failed row. The settings tests work in two
 * steps: one reads the shared settings object under the project's own config, the other builds a
 * fresh object over a temporary config file. No test depends on another having run.
 */
#include "Engine/AI/AISystem.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/EngineTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
	struct FEquivalenceRow
	{
		uint32 A;
		uint32 B;
		bool bEquivalent;
	};

	// Raw numbers rather than FAIRequestID objects, so that one row can feed both the constructor
	// and the IsEquivalent overload that takes a plain uint32.
	constexpr uint32 Any = FAIRequestID::AnyRequestID;
	constexpr uint32 Invalid = FAIRequestID::InvalidRequestID;
}

TEST(AIRequestId, EquivalenceTable)
{
	// Any matches each valid id and itself, while Invalid matches nothing, not even Any or another
	// Invalid. Mixed pairs appear in both orders because the relation has to be symmetric.
	const FEquivalenceRow Rows[] = {
		{5, 5, true},
		{5, 6, false},
		{Any, 7, true},
		{7, Any, true},
		{Any, Any, true},
		{Invalid, 7, false},
		{7, Invalid, false},
		{Invalid, Any, false},
		{Any, Invalid, false},
		{Invalid, Invalid, false},
	};
	for (const FEquivalenceRow& Row : Rows)
	{
		const FAIRequestID A(Row.A);
		const FAIRequestID B(Row.B);
		EXPECT_EQ(A.IsEquivalent(B), Row.bEquivalent) << Row.A << " vs " << Row.B;
		EXPECT_EQ(A.IsEquivalent(Row.B), Row.bEquivalent) << Row.A << " vs raw " << Row.B;
	}
}

TEST(AIRequestId, DefaultIsInvalidAndInvalidateResets)
{
	FAIRequestID Id;
	EXPECT_FALSE(Id.IsValid());
	// Equality is a different relation from IsEquivalent: two invalid ids compare equal here,
	// although the table above says they are not equivalent.
	EXPECT_EQ(Id, FAIRequestID::InvalidRequest);
	Id = FAIRequestID(3);
	EXPECT_TRUE(Id.IsValid());
	EXPECT_TRUE(FAIRequestID::AnyRequest.IsValid());
	EXPECT_EQ(FAIRequestID::CurrentRequest, FAIRequestID::AnyRequest);
	Id.Invalidate();
	EXPECT_FALSE(Id.IsValid());
	EXPECT_EQ(Id.GetID(), 0xFFFFFFFFu);
}

TEST(AIOptionFlag, PickAIOption)
{
	// Default hands the decision to the second argument, while Enable and Disable override it,
	// which is why those two are tried with the opposite bool.
	EXPECT_TRUE(FAISystem::PickAIOption(EAIOptionFlag::Default, true));
	EXPECT_FALSE(FAISystem::PickAIOption(EAIOptionFlag::Default, false));
	EXPECT_TRUE(FAISystem::PickAIOption(EAIOptionFlag::Enable, false));
	EXPECT_FALSE(FAISystem::PickAIOption(EAIOptionFlag::Disable, true));
	EXPECT_EQ(FAISystem::BoolToAIOption(true), EAIOptionFlag::Enable);
	EXPECT_FALSE(FAISystem::IsValidLocation(FAISystem::InvalidLocation));
	EXPECT_TRUE(FAISystem::IsValidLocation(FVector(1.0, 2.0, 3.0)));
	// This is the largest float widened to double, not the largest double, so code that compares
	// against it must use the same value.
	EXPECT_DOUBLE_EQ(FAISystem::InvalidLocation.Z, 3.4028234663852886e38);
}

TEST(PathFollowingResult, CodeCarriesItsFlagAndExtras)
{
	struct FRow
	{
		EPathFollowingResult Code;
		FPathFollowingResultFlags::Type CodeFlag;
	};
	const FRow Rows[] = {
		{EPathFollowingResult::Success, FPathFollowingResultFlags::Success},
		{EPathFollowingResult::Blocked, FPathFollowingResultFlags::Blocked},
		{EPathFollowingResult::OffPath, FPathFollowingResultFlags::OffPath},
		{EPathFollowingResult::Aborted, FPathFollowingResultFlags::UserAbort},
		{EPathFollowingResult::Invalid, FPathFollowingResultFlags::InvalidPath},
	};
	for (const FRow& Row : Rows)
	{
		// No extra flags are passed, so whatever Flags holds was added by the constructor from the
		// code alone.
		const FPathFollowingResult Plain(Row.Code, FPathFollowingResultFlags::None);
		EXPECT_EQ(Plain.Flags, Row.CodeFlag) << *LexToString(Row.Code);
		EXPECT_EQ(Plain.IsSuccess(), Row.Code == EPathFollowingResult::Success);
		// Built back from its flags, the result gives the same code.
		EXPECT_EQ(FPathFollowingResult(Plain.Flags).Code, Row.Code) << *LexToString(Row.Code);

		// An extra flag is added to the code's own flag and does not replace it.
		const FPathFollowingResult WithStop(Row.Code, FPathFollowingResultFlags::MovementStop);
		EXPECT_TRUE(WithStop.HasFlag(FPathFollowingResultFlags::MovementStop));
		EXPECT_TRUE(WithStop.HasFlag(Row.CodeFlag));
	}
}

TEST(PathFollowingResult, FlagsPickTheFirstCodeAndInterruptions)
{
	using namespace FPathFollowingResultFlags;
	// AlreadyAtGoal carries no code of its own, so Success decides. With both Blocked and
	// UserAbort set, Blocked wins, and OwnerFinished alone names no code and falls back to
	// Invalid.
	EXPECT_EQ(FPathFollowingResult(Success | AlreadyAtGoal).Code, EPathFollowingResult::Success);
	EXPECT_EQ(FPathFollowingResult(Blocked | UserAbort).Code, EPathFollowingResult::Blocked);
	EXPECT_EQ(FPathFollowingResult(OwnerFinished).Code, EPathFollowingResult::Invalid);

	// Both results are aborts, but one caused by a new request does not count as an interruption.
	const FPathFollowingResult Aborted(EPathFollowingResult::Aborted, OwnerFinished);
	EXPECT_TRUE(Aborted.IsInterrupted());
	EXPECT_TRUE(Aborted.IsFailure());
	const FPathFollowingResult Replaced(EPathFollowingResult::Aborted, NewRequest);
	EXPECT_FALSE(Replaced.IsInterrupted());

	// The message flags of a move's AI message are the low eight bits of the result.
	const uint8 MessageFlags = uint8(FPathFollowingResult(EPathFollowingResult::Aborted, MovementStop | ForcedScript).Flags & 0xFF);
	// UserAbort was never passed in; it comes from the Aborted code. ForcedScript lies above bit
	// 7, so the 0xFF mask drops it.
	EXPECT_EQ(MessageFlags, uint8(UserAbort | MovementStop));
	EXPECT_NE(UserAbortFlagMask & UserAbort, 0);
	EXPECT_EQ(UserAbortFlagMask & Success, 0);
}

TEST(PathFollowingResult, TextNamesCodeAndFlags)
{
	using namespace FPathFollowingResultFlags;
	// Only MovementStop is passed, yet UserAbort is printed too, because the text is made from the
	// stored flags.
	EXPECT_EQ(FPathFollowingResult(EPathFollowingResult::Aborted, MovementStop).ToString(), FString(TEXT("Aborted[UserAbort|MovementStop]")));
	EXPECT_EQ(FPathFollowingResultFlags::ToString(None), FString(TEXT("None")));
	// Gameplay bits are printed shifted down by FirstGameplayFlagShift, so the first of them reads
	// 0x1.
	EXPECT_EQ(FPathFollowingResultFlags::ToString(Type(1 << FirstGameplayFlagShift)), FString(TEXT("Gameplay(0x1)")));
	EXPECT_EQ(LexToString(EPathFollowingStatus::Moving), FString(TEXT("Moving")));
}

TEST(PathFollowingRequestResult, DefaultsToFailedWithoutId)
{
	FPathFollowingRequestResult Result;
	EXPECT_EQ(Result.Code, EPathFollowingRequestResult::Failed);
	EXPECT_FALSE(Result.MoveId.IsValid());
	Result.Code = EPathFollowingRequestResult::RequestSuccessful;
	EXPECT_TRUE(Result == EPathFollowingRequestResult::RequestSuccessful);
}

TEST(AISystemSettings, ProjectConfigHoldsTheDefaults)
{
	const UAISystem* Settings = UAISystem::Get();
	ASSERT_NE(Settings, nullptr);
	EXPECT_EQ(Settings->GetConfigSectionName(), FString(TEXT("/Script/AIModule.AISystem")));
	EXPECT_EQ(Settings->GetConfigFileName(), FString(TEXT("Engine")));
	EXPECT_FLOAT_EQ(Settings->AcceptanceRadius, 5.f);
	EXPECT_TRUE(Settings->bFinishMoveOnGoalOverlap);
	EXPECT_TRUE(Settings->bAcceptPartialPaths);
	EXPECT_FALSE(Settings->bAllowStrafing);
}

TEST(AISystemSettings, ReadsEveryKeyFromTheEngineSection)
{
	// The temporary project and its ini must exist before the settings object is created, since
	// the values are expected on it straight after construction.
	EngineTest::FTempProject Project;
	Project.Write("Config/DefaultEngine.ini",
		"[/Script/AIModule.AISystem]\nAcceptanceRadius=12.5\nbFinishMoveOnGoalOverlap=False\nbAcceptPartialPaths=False\nbAllowStrafing=True\n");
	UAISystem* Settings = NewObject<UAISystem>();
	// Each value differs from the one in the test above (12.5 against 5, and all three bools
	// flipped), so a key that was not read would leave its default and fail.
	EXPECT_FLOAT_EQ(Settings->AcceptanceRadius, 12.5f);
	EXPECT_FALSE(Settings->bFinishMoveOnGoalOverlap);
	EXPECT_FALSE(Settings->bAcceptPartialPaths);
	EXPECT_TRUE(Settings->bAllowStrafing);
	Settings->MarkAsGarbage();
}
