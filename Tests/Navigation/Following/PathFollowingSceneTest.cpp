// Moves of creatures on the navigation grid, end to end: a request through the navigation component,
// the move-to task's planning after its delay, the content's steering follower, the character's movement
// and the end of the move with its result, the AI message and the state line.
#include "Core/Misc/AssertionMacros.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/KestruneAITask_MoveTo.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneContent/AI/BP_PathFollower.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Following/PathFollowingTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace FollowingTest;

// The content's steering, counting the script events it receives.
class UCountingPathFollower : public UBP_PathFollower
{
	// Declared as an engine class so that StaticClass can be put into the navigation data and Cast
	// can recognise the follower later.
	KCLASS(UCountingPathFollower, UBP_PathFollower)

public:
	int32 FollowEvents = 0;
	int32 TickEvents = 0;

protected:
	FVector ReceiveOnFollowPathSegment(float DeltaTime, const FPathSegmentData& InPathSegmentData) override
	{
		++FollowEvents;
		// The parent's steering is returned unchanged, so a creature with this follower walks as
		// it would with the content's own.
		return Super::ReceiveOnFollowPathSegment(DeltaTime, InPathSegmentData);
	}
	// Counted only. Unlike the follow event, this one is not passed on to the parent.
	void ReceiveOnTick(float DeltaTime) override { ++TickEvents; }
};

namespace
{
	// Common height of the floors and goals in these tests.
	constexpr double FloorZ = 10.0;

	double Horizontal(const FVector& A, const FVector& B)
	{
		// Height is dropped because the feet need not rest at exactly the goal's Z. Points 30
		// apart in X, 40 in Y and 2 in Z give 50.
		return FVector(A.X - B.X, A.Y - B.Y, 0.0).Size();
	}

	// The only MoveFinished message the brain received, or null.
	const FAIMessage* OnlyMoveFinished(const FFollowingCreature& Creature)
	{
		// Null stands for no message as well as for several, so one null check in a test also
		// catches a move reported twice. The result points into the brain's own list and should be
		// read before more messages arrive.
		const FAIMessage* Found = nullptr;
		int32 Count = 0;
		for (const FAIMessage& Message : Creature.Brain->Messages)
		{
			if (Message.MessageName == UBrainComponent::AIMessage_MoveFinished)
			{
				Found = &Message;
				++Count;
			}
		}
		return Count == 1 ? Found : nullptr;
	}

	class PathFollowingScene : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The ensure counter is global. The reset keeps ensures fired by earlier tests out of
			// this test's count.
			FDebug::ResetEnsures();
			ASSERT_TRUE(Scene.IsHosted());
		}
		void TearDown() override
		{
			// Both debug flags are global too. Resetting them here also covers tests that stop
			// early at a failed assertion.
			SkarnNavigationDebug::bAllowedToMove = true;
			SkarnNavigationDebug::bDrawNavigationState = false;
		}

		// A floor of the given half size around (HalfX, 0) and one creature at Start, with its grid ready.
		FFollowingCreature Corridor(double HalfX, const FVector& Start)
		{
			// For a HalfX of 800 the centre is X 700 and the half width 900, so the floor runs
			// from X -200 to 1600. The far edge is at twice HalfX, the near one always at -200.
			Scene.Scene().Floor(FVector(HalfX - 100.0, 0.0, FloorZ), FVector2D(HalfX + 100.0, 400.0));
			const FFollowingCreature Creature = Scene.Spawn(Start);
			// Checked with EXPECT because gtest's fatal assertions can only be used in functions
			// that return void. A test that calls this goes on even when the set-up failed.
			EXPECT_NE(Creature.Character, nullptr);
			EXPECT_TRUE(Scene.WaitForGrid());
			// Gives the creature time to settle on the floor, so that positions read by the test
			// are steady.
			Scene.Tick(0.5f);
			return Creature;
		}

		FFollowingScene Scene;
	};
}

TEST_F(PathFollowingScene, AStraightCorridorIsWalkedToItsEnd)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	ASSERT_NE(Navigation->GetPathFollower(), nullptr);
	// The goal is 1100 units straight ahead on the creature's own lane, so no turn is needed.
	const FVector Goal(1250.0, 50.0, FloorZ);
	const FVector Start = Feet(Creature.Character);

	const FPathFollowingRequestResult Request = MoveTo(Navigation, Goal);
	ASSERT_EQ(Request.Code, EPathFollowingRequestResult::RequestSuccessful);
	EXPECT_TRUE(Request.MoveId.IsValid());
	// The component already knows the new id although nothing has been planned, so id and status
	// have to be read as separate things.
	EXPECT_EQ(Navigation->GetRequestId(), Request.MoveId);
	// Nothing is planned before the task's delay.
	Scene.Tick(0.1f);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Idle);
	// Together with the tick before, 0.3 seconds have passed. The task's delay therefore ends
	// between 0.1 and 0.3 seconds, and other tests rely on 0.3 being enough.
	Scene.Tick(0.2f);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);
	EXPECT_EQ(Navigation->GetNavigationStateText(), TEXT("Moving"));

	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	ASSERT_EQ(Creature.Recorder->Results.Num(), 1);
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	const FVector End = Feet(Creature.Character);
	// The follower may stop a little before the exact point, so the test allows 35 units, measured
	// flat.
	EXPECT_LT(Horizontal(End, Goal), 35.0) << "ended near the goal, from " << Horizontal(Start, Goal);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Idle);
	EXPECT_EQ(Navigation->GetNavigationStateText(), TEXT("Idling"));
	// The remembered location is the goal as requested, not the place where the feet stopped, so
	// exact equality holds.
	EXPECT_EQ(Navigation->GetLastSuccessfulGoalLocation(), Goal);
	EXPECT_FALSE(Navigation->GetPathPlan().IsValid()) << "the plan is released at the end";
	// These tiles stay available although the plan itself has just been released.
	EXPECT_GT(Navigation->GetLastSuccessfulPathTiles().Num(), 3);

	const FAIMessage* Finished = OnlyMoveFinished(Creature);
	ASSERT_NE(Finished, nullptr);
	EXPECT_TRUE(Finished->IsSuccess());
	// The id ties the message to this request. A listener waiting for another move can tell them
	// apart.
	EXPECT_EQ(Finished->RequestID, Request.MoveId);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);

	// No movement input after the end: the character comes to rest where the path ended.
	EXPECT_TRUE(Navigation->GetLastMovementInput().IsZero());
	// One more second would reveal input that is still being added or a second result. The 40
	// units below leave room for coasting to a stop.
	Scene.Tick(1.f);
	EXPECT_TRUE(Creature.Character->GetPendingMovementInputVector().IsZero());
	EXPECT_LT(Horizontal(Feet(Creature.Character), End), 40.0);
	EXPECT_EQ(Creature.Recorder->Results.Num(), 1);
}

TEST_F(PathFollowingScene, APathAcrossTwoPartitionsAsksForTheNextPartsTiles)
{
	// Partitions are 1600 units wide: the floor runs across the border at X 1600. Tile searches are held
	// to a few expansions, so that every tile path stops short and the follower plans stretch by stretch.
	UKestruneNavigationDeveloperSettings* Settings = GetMutableDefault<UKestruneNavigationDeveloperSettings>();
	// The settings object is shared by the whole process, so the old limit is kept and put back
	// afterwards.
	const int32 Loops = Settings->MaxAStarLoops;
	Settings->MaxAStarLoops = 6;
	// Restoring in a destructor also works when an ASSERT returns early. Otherwise later tests
	// would search with six expansions.
	struct FRestore
	{
		UKestruneNavigationDeveloperSettings* Settings;
		int32 Loops;
		~FRestore() { Settings->MaxAStarLoops = Loops; }
	} Restore{Settings, Loops};
	// The floor reaches from X -200 to 3000 (centre 1400, half width 1600), which takes in the
	// border at 1600 and the goal beyond it.
	const FFollowingCreature Creature = Corridor(1500.0, FVector(150.0, 50.0, FloorZ));
	const FVector Goal(2650.0, 50.0, FloorZ);
	ASSERT_EQ(MoveTo(Creature.Navigation(), Goal).Code, EPathFollowingRequestResult::RequestSuccessful);
	Scene.Tick(0.3f);
	// The component hands out a weak pointer. Pinning it keeps the plan alive while its fields are
	// read.
	const TSharedPtr<FGX_PathPlan> Plan = Creature.Navigation()->GetPathPlan().Pin();
	ASSERT_TRUE(Plan.IsValid());
	// One part on each side of the border: the start at X 150 and the goal at X 2650 lie in
	// neighbouring partitions.
	EXPECT_EQ(Plan->GridTilePartPath.GetPathLength(), 2);
	EXPECT_NE(Plan->TilePath.GetLastTile().GetValue(), Plan->GridTilePartPath.TargetTile) << "the first tile path stops short";
	int32 LastPart = 0;
	// At most 2400 frames, or 40 seconds of game time, so a stuck creature fails the test instead
	// of hanging it. The loop ticks frame by frame because the part index has to be watched on the
	// way.
	for (int32 Frame = 0; Frame < 60 * 40 && Creature.Recorder->Results.IsEmpty(); ++Frame)
	{
		Scene.Tick(1.f / 60.f);
		// The highest index is kept, so the check does not depend on what the follower reports
		// once the move has ended.
		LastPart = FMath::Max(LastPart, Creature.Navigation()->GetPathFollower()->GetGridTilePartSegmentIndex());
	}
	ASSERT_EQ(Creature.Recorder->Results.Num(), 1);
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	EXPECT_LT(Horizontal(Feet(Creature.Character), Goal), 35.0);
	// The index starts at zero, so 1 is the second of the two parts.
	EXPECT_EQ(LastPart, 1) << "the follower planned its way into the second part";
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(PathFollowingScene, AMoveToWhereTheCreatureStandsSucceedsAtOnce)
{
	const FFollowingCreature Creature = Corridor(600.0, FVector(350.0, 50.0, FloorZ));
	// The goal is the creature's own position after settling, so the distance to cover is zero.
	const FVector Here = Feet(Creature.Character);
	// The grid answers "already at goal" when the feet lie inside the acceptance radius of the goal tile.
	const FPathFollowingRequestResult Request = MoveTo(Creature.Navigation(), Here, 100.f);
	ASSERT_EQ(Request.Code, EPathFollowingRequestResult::RequestSuccessful);
	ASSERT_TRUE(Scene.TickUntilFinished(Creature, 1, 1.f));
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	// This line is set by the move-to task, which shows that the success was decided there and not
	// by walking a path.
	EXPECT_EQ(Creature.Navigation()->GetNavigationStateText(), TEXT("MoveToTask: Already at goal"));
	const FAIMessage* Finished = OnlyMoveFinished(Creature);
	ASSERT_NE(Finished, nullptr);
	EXPECT_TRUE(Finished->IsSuccess());
}

TEST_F(PathFollowingScene, ASecondRequestReusesTheTaskAndOnlyItIsFinished)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	const FPathFollowingRequestResult First = MoveTo(Navigation, FVector(1250.0, 50.0, FloorZ));
	// Long enough to be well into the first walk, so the second request really interrupts
	// something.
	Scene.Tick(1.f);
	ASSERT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);
	UKestruneAITask_MoveTo* Task = Navigation->GetMoveToTask();
	ASSERT_NE(Task, nullptr);

	// Off the first route, at Y -150 instead of 50, so reaching it cannot be a leftover of the
	// first move.
	const FVector Goal(350.0, -150.0, FloorZ);
	const FPathFollowingRequestResult Second = MoveTo(Navigation, Goal);
	ASSERT_EQ(Second.Code, EPathFollowingRequestResult::RequestSuccessful);
	EXPECT_EQ(Second.MoveId.GetID(), First.MoveId.GetID() + 1);
	EXPECT_EQ(Navigation->GetMoveToTask(), Task) << "the running task is reused";
	// The reused task carries the new id. Code that holds on to the task has to compare ids to
	// know which request it is serving.
	EXPECT_EQ(Task->GetRequestId(), Second.MoveId);
	// Until the new plan begins no input is added.
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Idle);
	// One frame is inside the new delay. Input left over from the old path would show up here.
	Scene.Tick(1.f / 60.f);
	EXPECT_TRUE(Navigation->GetLastMovementInput().IsZero());

	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	// Extra time after the end, so that a late result for the replaced request would still be
	// caught.
	Scene.Tick(0.5f);
	ASSERT_EQ(Creature.Recorder->Results.Num(), 1) << "the replaced request is not finished";
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	EXPECT_LT(Horizontal(Feet(Creature.Character), Goal), 35.0);
	const FAIMessage* Finished = OnlyMoveFinished(Creature);
	ASSERT_NE(Finished, nullptr);
	// The single message carries the second id, so the first request ends without a word to the
	// brain.
	EXPECT_EQ(Finished->RequestID, Second.MoveId);
}

TEST_F(PathFollowingScene, RequestIdsCountAcrossComponents)
{
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	const FFollowingCreature A = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	const FFollowingCreature B = Scene.Spawn(FVector(150.0, -250.0, FloorZ));
	ASSERT_TRUE(Scene.WaitForGrid());
	// All ids come from one counter: if A gets 5, B gets 6, and A's next request gets 7. The
	// counter may have advanced in earlier tests, so only differences are compared and the first
	// id merely has to be at least 1.
	const uint32 IdA = MoveTo(A.Navigation(), FVector(900.0, 50.0, FloorZ)).MoveId.GetID();
	const uint32 IdB = MoveTo(B.Navigation(), FVector(900.0, -250.0, FloorZ)).MoveId.GetID();
	const uint32 IdA2 = MoveTo(A.Navigation(), FVector(800.0, 50.0, FloorZ)).MoveId.GetID();
	EXPECT_GE(IdA, 1u);
	EXPECT_EQ(IdB, IdA + 1);
	EXPECT_EQ(IdA2, IdB + 1);
	// A refused request takes no id.
	EXPECT_FALSE(MoveTo(A.Navigation(), FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0)).MoveId.IsValid());
	EXPECT_EQ(MoveTo(B.Navigation(), FVector(700.0, -250.0, FloorZ)).MoveId.GetID(), IdA2 + 1);
}

TEST_F(PathFollowingScene, AnAbortEndsTheMoveWithAborted)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	const FPathFollowingRequestResult Request = MoveTo(Navigation, FVector(1250.0, 50.0, FloorZ));
	Scene.Tick(0.6f);
	ASSERT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);
	// The abort names the request it is meant for, using the id returned by MoveTo.
	Navigation->AbortMovement(Request.MoveId);
	// No tick runs in between, so the result must be broadcast inside AbortMovement. Listeners
	// have to expect the call back while they are still in it.
	ASSERT_EQ(Creature.Recorder->Results.Num(), 1);
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Aborted);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Idle);
	const FAIMessage* Finished = OnlyMoveFinished(Creature);
	ASSERT_NE(Finished, nullptr);
	EXPECT_FALSE(Finished->IsSuccess());
	// The flag gives the reason for the end, which a plain failure in the message would not tell.
	EXPECT_TRUE(Finished->HasFlag(uint8(FPathFollowingResultFlags::MovementStop)));
	const FVector Stopped = Feet(Creature.Character);
	Scene.Tick(1.f);
	// The creature was walking when it was aborted and still coasts a little, hence 40 units
	// rather than zero.
	EXPECT_LT(Horizontal(Feet(Creature.Character), Stopped), 40.0) << "no input after the abort";
	EXPECT_EQ(Creature.Recorder->Results.Num(), 1);
}

TEST_F(PathFollowingScene, WithMovementNotAllowedNothingMovesWhileTheMoveStaysMoving)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	// Turned off before the request, to show that planning and the change to Moving do not depend
	// on the flag.
	SkarnNavigationDebug::bAllowedToMove = false;
	MoveTo(Navigation, FVector(1250.0, 50.0, FloorZ));
	Scene.Tick(0.3f);
	// Taken after the delay, when the move is already Moving, so the second that follows is one in
	// which the creature would otherwise walk.
	const FVector Before = Feet(Creature.Character);
	Scene.Tick(1.f);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);
	EXPECT_TRUE(Navigation->GetLastMovementInput().IsZero());
	EXPECT_LT(Horizontal(Feet(Creature.Character), Before), 1.0);
	EXPECT_TRUE(Creature.Recorder->Results.IsEmpty());

	// Nothing is requested again: the same move picks up where it was held and ends normally.
	SkarnNavigationDebug::bAllowedToMove = true;
	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
}

TEST_F(PathFollowingScene, AKindWithoutAFollowerClassGetsNoFollowerAndItsMovesEndInvalid)
{
	// Cleared before the spawn, since the follower is chosen there. This test sets up no game
	// instance whose AI subsystem could supply a default.
	Scene.NavigationData()->PathFollower = nullptr;
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	const FFollowingCreature Creature = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	// The one ensure is expected, so this test checks for exactly one where others check for none.
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1) << "PathFollowingSubComponent was not defaulted";
	EXPECT_EQ(Creature.Navigation()->GetPathFollower(), nullptr);
	ASSERT_TRUE(Scene.WaitForGrid()) << "the creature is registered with the grid all the same";
	// The request is accepted even without a follower. The trouble surfaces later as an Invalid
	// result, so a successful code only means that the move was taken on.
	ASSERT_EQ(MoveTo(Creature.Navigation(), FVector(900.0, 50.0, FloorZ)).Code, EPathFollowingRequestResult::RequestSuccessful);
	ASSERT_TRUE(Scene.TickUntilFinished(Creature, 1, 1.f));
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Invalid);
	const FAIMessage* Finished = OnlyMoveFinished(Creature);
	ASSERT_NE(Finished, nullptr);
	EXPECT_FALSE(Finished->IsSuccess());
}

TEST_F(PathFollowingScene, AControllerDestroyedBeforePlanningEndsTheMoveOnceInvalid)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	ASSERT_EQ(MoveTo(Creature.Navigation(), FVector(1250.0, 50.0, FloorZ)).Code, EPathFollowingRequestResult::RequestSuccessful);
	// A single frame is well within the task's delay, so the controller goes away while the
	// request is waiting to be planned.
	Scene.Tick(1.f / 60.f);
	Creature.Controller->Destroy();
	Scene.Tick(1.f);
	// Exactly one result: the destruction and the end of the delay must not each report the move.
	ASSERT_EQ(Creature.Recorder->Results.Num(), 1);
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Invalid);
	EXPECT_EQ(Creature.Navigation()->GetStatus(), EPathFollowingStatus::Idle);
}

TEST_F(PathFollowingScene, RefusedRequestsLeaveARunningMoveAlone)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	const FPathFollowingRequestResult Running = MoveTo(Navigation, FVector(1250.0, 50.0, FloorZ));
	Scene.Tick(0.5f);
	ASSERT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);

	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();
	// Each axis is bad once, with NaN and both infinities among them, so a check of only one
	// component or one kind of value would not pass.
	const FVector Bad[] = {FVector(NaN, 0.0, 0.0), FVector(0.0, Inf, 0.0), FVector(0.0, 0.0, -Inf)};
	for (const FVector& Goal : Bad)
	{
		const FPathFollowingRequestResult Refused = MoveTo(Navigation, Goal);
		EXPECT_EQ(Refused.Code, EPathFollowingRequestResult::Failed);
		EXPECT_FALSE(Refused.MoveId.IsValid());
		// The state line does change on a refusal, although the running move is untouched. It
		// tells of the latest event, not of the current status.
		EXPECT_EQ(Navigation->GetNavigationStateText(), TEXT("Request Move: No goal was set"));
	}
	// Here the location is not set at all, which must be refused just like one that is not finite.
	const FPathFollowingRequestResult NoGoal =
		Navigation->RequestMoveTo(TOptional<FVector>(), nullptr, 5.f, EAIOptionFlag::Default, true, EAIOptionFlag::Default);
	EXPECT_EQ(NoGoal.Code, EPathFollowingRequestResult::Failed);
	// Id and status still belong to the first request, and the walk that follows shows that its
	// plan was not harmed either.
	EXPECT_EQ(Navigation->GetRequestId(), Running.MoveId);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);
	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);

	// Without an AI controller nothing is asked of the grid.
	Creature.Controller->UnPossess();
	const FFollowingCreature Other = Scene.Spawn(FVector(150.0, -250.0, FloorZ));
	Other.Controller->UnPossess();
	const FPathFollowingRequestResult NoController = MoveTo(Other.Navigation(), FVector(900.0, -250.0, FloorZ));
	EXPECT_EQ(NoController.Code, EPathFollowingRequestResult::Failed);
	EXPECT_EQ(Other.Navigation()->GetNavigationStateText(), TEXT("Request Move: Could not find AIController"));
}

TEST_F(PathFollowingScene, ANegativeOrNaNRadiusTakesTheAssetsDefault)
{
	const FFollowingCreature Creature = Corridor(600.0, FVector(150.0, 50.0, FloorZ));
	// NaN needs a check of its own: comparing it with zero is false either way, so a plain test
	// for a negative radius would let it through.
	for (const float Radius : {-1.f, std::numeric_limits<float>::quiet_NaN()})
	{
		ASSERT_EQ(MoveTo(Creature.Navigation(), FVector(900.0, 50.0, FloorZ), Radius).Code, EPathFollowingRequestResult::RequestSuccessful);
		// Read straight after the request, with no tick: the default is filled in when the request
		// is taken on, not when it is planned.
		EXPECT_EQ(Creature.Navigation()->GetMoveRequest().AcceptanceRadius, Scene.Asset()->DefaultAcceptableRadius);
	}
}

TEST_F(PathFollowingScene, AVanishedPartMakesTheFollowerPlanAgainFromTheFeet)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	const FVector Goal(1250.0, 50.0, FloorZ);
	const FPathFollowingRequestResult Request = MoveTo(Navigation, Goal);
	Scene.Tick(0.8f);
	ASSERT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);
	const TSharedPtr<FGX_PathPlan> Plan = Navigation->GetPathPlan().Pin();
	ASSERT_TRUE(Plan.IsValid());
	// The whole way from X 150 to 1250 lies in one partition, so the plan has a single part and
	// clearing index 0 takes away all of it.
	ASSERT_EQ(Plan->GridTilePartPath.GetPathLength(), 1);
	// Copied now, because the plan is about to be replaced and the old start is needed for the
	// comparison.
	const FKestruneTile FirstStart = Plan->GridTilePartPath.StartTile;

	// The plan's part goes away under the follower.
	Plan->GridTilePartPath.GridTileParts[0].Reset();
	const FVector Here = Feet(Creature.Character);
	Scene.Tick(1.f / 60.f);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving);
	// Planning again is not a new request: the id stays, and whoever waits for it still gets the
	// result.
	EXPECT_EQ(Navigation->GetRequestId(), Request.MoveId);
	// The plan is fetched again, since the earlier pointer may still hold the old one.
	const TSharedPtr<FGX_PathPlan> Replanned = Navigation->GetPathPlan().Pin();
	ASSERT_TRUE(Replanned.IsValid());
	ASSERT_EQ(Replanned->GridTilePartPath.GetPathLength(), 1);
	EXPECT_TRUE(Replanned->GridTilePartPath.GridTileParts[0].IsValid());
	EXPECT_FALSE(Replanned->IsDirty);
	// Planned from where the creature stood, not from where the move began.
	const FKestruneTile HereTile = UTileFunctionLibrary::GetTileByWorld(Here, Navigation->GetTileSize());
	// After 0.8 seconds the creature has left its first tile. The next check allows one tile of
	// difference, as the position was read a frame before planning.
	EXPECT_NE(Replanned->GridTilePartPath.StartTile, FirstStart);
	EXPECT_LE(FMath::Abs(Replanned->GridTilePartPath.StartTile.X - HereTile.X), 1);
	EXPECT_EQ(Creature.Recorder->Results.Num(), 0);

	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	ASSERT_EQ(Creature.Recorder->Results.Num(), 1);
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	EXPECT_LT(Horizontal(Feet(Creature.Character), Goal), 35.0);
	const FAIMessage* Finished = OnlyMoveFinished(Creature);
	ASSERT_NE(Finished, nullptr);
	EXPECT_TRUE(Finished->IsSuccess());
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(PathFollowingScene, WhileThePlanIsDirtyTheFollowerWaits)
{
	// Has to be set before Corridor spawns the creature, otherwise it would get the usual follower
	// and the cast below would give null.
	Scene.NavigationData()->PathFollower = UCountingPathFollower::StaticClass();
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	UCountingPathFollower* Follower = Cast<UCountingPathFollower>(Navigation->GetPathFollower());
	ASSERT_NE(Follower, nullptr);
	const FVector Goal(1250.0, 50.0, FloorZ);
	MoveTo(Navigation, Goal);
	Scene.Tick(0.6f);
	const TSharedPtr<FGX_PathPlan> Plan = Navigation->GetPathPlan().Pin();
	ASSERT_TRUE(Plan.IsValid());
	// Without events before the pause, unchanged counters during it would prove nothing.
	ASSERT_GT(Follower->FollowEvents, 0);

	// Set by hand on the shared plan, to hold the dirty state for as long as the test needs.
	Plan->IsDirty = true;
	const int32 Follows = Follower->FollowEvents;
	const int32 Ticks = Follower->TickEvents;
	const int32 Segment = Follower->GetTilePathSegmentIndex();
	Scene.Tick(0.5f);
	EXPECT_EQ(Follower->FollowEvents, Follows);
	EXPECT_EQ(Follower->TickEvents, Ticks);
	// The segment index is compared too, so the follower must neither steer nor skip ahead while
	// it waits.
	EXPECT_EQ(Follower->GetTilePathSegmentIndex(), Segment);
	EXPECT_EQ(Navigation->GetStatus(), EPathFollowingStatus::Moving) << "a dirty plan pauses the path, it does not end it";
	EXPECT_TRUE(Creature.Recorder->Results.IsEmpty());

	// Clearing the flag is enough to go on: no new request is made and the same plan is walked to
	// its end.
	Plan->IsDirty = false;
	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	EXPECT_GT(Follower->FollowEvents, Follows);
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	EXPECT_LT(Horizontal(Feet(Creature.Character), Goal), 35.0);
}

TEST_F(PathFollowingScene, APartitionAnalysedAgainDuringTheMoveIsWalkedToTheEnd)
{
	const FFollowingCreature Creature = Corridor(800.0, FVector(150.0, 50.0, FloorZ));
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	const FVector Goal(1250.0, 50.0, FloorZ);
	MoveTo(Navigation, Goal);
	Scene.Tick(0.6f);
	const TSharedPtr<FGX_PathPlan> Plan = Navigation->GetPathPlan().Pin();
	ASSERT_TRUE(Plan.IsValid());
	// Holding the part by shared pointer keeps it alive after the grid has dropped it, so its
	// dirty mark can still be read below.
	const TSharedPtr<FKestruneGridTilePart> Walked = Plan->GridTilePartPath.GridTileParts[0];
	ASSERT_TRUE(Walked.IsValid());

	// Something new in the partition, away from the path: the partition is analysed again and its parts
	// replaced while the creature walks. It holds still until the analysis has come back (the workers
	// take longer in wall time than the rest of the walk in game time).
	Scene.Scene().Step(FVector(600.0, -300.0, FloorZ), FVector2D(50.0, 50.0), 40.0);
	UGX_WorldGridController* Controller = Scene.GridController();
	SkarnNavigationDebug::bAllowedToMove = false;
	// The partition is looked up from the creature's feet, so it is the one being walked that gets
	// analysed again.
	Controller->AnalyzeGrid(Controller->GetGridTileOfLocation(Feet(Creature.Character)), 0);
	ASSERT_TRUE(Scene.WaitForGrid());
	// Confirms that the replacement really happened before the walk goes on. Otherwise the success
	// below would only show an ordinary move.
	ASSERT_TRUE(Walked->IsDirty()) << "the part the plan held was replaced during the move";
	SkarnNavigationDebug::bAllowedToMove = true;
	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	EXPECT_LT(Horizontal(Feet(Creature.Character), Goal), 35.0);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}
