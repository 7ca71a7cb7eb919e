// The path-following component and the engine-style move task on a real character in a playing world:
// waypoint paths followed with acceleration and with direct moves, the reach test, deceleration inside
// the braking distance, block detection against a wall, aborts and request ids, the post-process-move
// delegate, the controller's move on the navigation mesh (around a wall, already at the goal, refused
// goals) and the move task's ends (success, new request, external cancel, goal tracking, failed repath).
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/AI/Tasks/AITask_MoveTo.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// A brain that keeps the AI messages it receives.
class UTestMessageBrain : public UBrainComponent
{
	KCLASS(UTestMessageBrain, UBrainComponent)

public:
	UTestMessageBrain() = default;
	TArray<FAIMessage> Received;

protected:
	// Stores the message and does not pass it to the base class, so a test can count and read what
	// the brain was sent. The failed-repath test reads Received[0] after its last tick.
	void OnMessage(const FAIMessage& Message) override { Received.Add(Message); }
};

namespace
{
	// One simulated step of 1/30 second. Frame limits in the tests convert through it: 600 frames
	// are 20 seconds, 150 are 5.
	constexpr float Frame = 1.f / 30.f;

	// Runs as the argument of World's constructor, so the navigation system's class object is
	// asked for before the world exists. Calling it in the fixture's constructor body would be too
	// late for that.
	EWorldType::Type GameWorldWithNavigation()
	{
		UNavigationSystemV1::StaticClass();
		return EWorldType::Game;
	}

	// Every end of a move the component reports, in order.
	struct FFinishedMoves
	{
		// Pairs of request id and result, appended as they are broadcast, so index 0 is the oldest
		// end since the last clear. Tests check the size before indexing, because a move that
		// never ended leaves this empty.
		std::vector<std::pair<FAIRequestID, FPathFollowingResult>> Moves;
		void Listen(UPathFollowingComponent& Component)
		{
			Component.OnRequestFinished.AddLambda([this](FAIRequestID Id, const FPathFollowingResult& Result) { Moves.emplace_back(Id, Result); });
		}
	};

	// Floor: X, Y in [-1500, 1500] at Z = 0; a wall along X at Y = 0 from X = -200 to 200 (300 high).
	// A second floor B at X in [1700, 2300], 200 units of gap away: reachable from nowhere.
	class PathFollowingTest : public ::testing::Test
	{
	protected:
		// World has to be built before Scene, which takes the world in its constructor. The order
		// comes from the member declarations at the end of the class, not from this list.
		PathFollowingTest() : World(GameWorldWithNavigation()), Scene(World.Get())
		{
			UTestMessageBrain::StaticClass();
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(1500.0, 1500.0))
				.Wall(FVector(0.0, -10.0, 0.0), 400.0, 300.0)
				.Floor(FVector(2000.0, 0.0, 0.0), FVector2D(300.0, 300.0));
		}

		// Spawns the pawn 90 above the wanted feet position, gives it a fresh AI controller and
		// runs five frames before returning. Callers then read the real position with Feet() for
		// their first waypoint instead of trusting the height they passed in. Each call overwrites
		// Controller, so a second pawn that serves as a goal is spawned directly on the world;
		// otherwise PathFollowing() would switch to the goal's controller.
		ACharacter* SpawnCharacter(const FVector& Feet, bool bUseAcceleration)
		{
			ACharacter* Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(Feet + FVector(0.0, 0.0, 90.0)));
			Character->GetCharacterMovement()->bUseAccelerationForPaths = bUseAcceleration;
			Controller = World->SpawnActor<AAIController>();
			Controller->Possess(Character);
			for (int32 Index = 0; Index < 5; ++Index)
			{
				World.Tick(Frame);
			}
			return Character;
		}

		// The bounds run from X = -1600 to 2400, so floor B lies inside them as well: a move there
		// fails for want of a connection, not for want of bounds. The assertion is fatal for this
		// helper alone; after a failed build the calling test still goes on.
		void BuildNavigation()
		{
			UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World.Get());
			NavSys->AddNavigationBounds(FBox(FVector(-1600.0, -1600.0, -100.0), FVector(2400.0, 1600.0, 500.0)));
			ASSERT_TRUE(NavSys->Build());
		}

		// Needs SpawnCharacter first, as Controller is null until then.
		UPathFollowingComponent& PathFollowing() const { return *Controller->GetPathFollowingComponent(); }

		// Builds a path straight from the given points without asking the navigation system. It
		// may therefore run through the wall, which the block detection tests rely on, and it
		// needs no built navigation data.
		static FNavPathSharedPtr Waypoints(std::initializer_list<FVector> Points)
		{
			TArray<FVector> List;
			for (const FVector& Point : Points)
			{
				List.Add(Point);
			}
			return MakeShared<FNavigationPath>(List);
		}

		// Looks at the status before each tick, so a move that is already idle costs no frame, and
		// once more after the last tick, so a move that ends in the final frame still counts. Idle
		// says nothing about success: callers check the reported result or the pawn's position. A
		// false return means the move was still going after MaxFrames.
		bool TickUntilIdle(int32 MaxFrames = 600)
		{
			for (int32 Index = 0; Index < MaxFrames; ++Index)
			{
				if (PathFollowing().GetStatus() == EPathFollowingStatus::Idle)
				{
					return true;
				}
				World.Tick(Frame);
			}
			return PathFollowing().GetStatus() == EPathFollowingStatus::Idle;
		}

		static FVector Feet(const ACharacter& Character) { return Character.GetCharacterMovement()->GetActorFeetLocation(); }

		// Must stay declared before Scene, which is constructed from it and, by the reverse order
		// of destruction, goes away first.
		FTestWorld World;
		FTestSceneBuilder Scene;
		// The controller of the latest SpawnCharacter call, spawned into World and not deleted by
		// the fixture.
		AAIController* Controller = nullptr;
	};

	struct FFollowCase
	{
		// Becomes part of the generated test name, so it has to be unique among the cases and free
		// of spaces and punctuation.
		const char* Label;
		bool bUseAcceleration;
	};

	class PathFollowingModeTest : public PathFollowingTest, public ::testing::WithParamInterface<FFollowCase>
	{
	};

	// Runs once with acceleration and once with direct velocity requests. The route is 500 units
	// along X and then about 721 diagonally (600 by 400), roughly two seconds at the walking speed
	// of 600, so the limit of 600 frames stops a hung move without cutting off a slow one.
	TEST_P(PathFollowingModeTest, AWaypointPathIsFollowedPointByPointToItsEnd)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 400.0, 0.0), GetParam().bUseAcceleration);
		FFinishedMoves Finished;
		Finished.Listen(PathFollowing());
		const FAIRequestID Id = PathFollowing().RequestMove(FAIMoveRequest(FVector(300.0, 800.0, 0.0)).SetAcceptanceRadius(10.f),
			Waypoints({Feet(*Character), FVector(-300.0, 400.0, 0.0), FVector(300.0, 800.0, 0.0)}));
		ASSERT_TRUE(Id.IsValid());
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Moving);
		EXPECT_EQ(PathFollowing().GetCurrentPathIndex(), 0);

		// Holds the frame index at which segment 1 was first seen, with 0 meaning not yet. That
		// works because index 0 cannot be a real hit: one frame at 600 units per second covers 20
		// units and the first segment is 500 long.
		int32 ReachedSecondSegment = 0;
		for (int32 Index = 0; Index < 600 && PathFollowing().GetStatus() != EPathFollowingStatus::Idle; ++Index)
		{
			World.Tick(Frame);
			if (PathFollowing().GetCurrentPathIndex() == 1 && ReachedSecondSegment == 0)
			{
				ReachedSecondSegment = Index;
				EXPECT_LT(FVector::Dist2D(Feet(*Character), FVector(-300.0, 400.0, 0.0)), 40.0) << "the middle point was reached first";
			}
		}
		EXPECT_GT(ReachedSecondSegment, 0);
		ASSERT_EQ(Finished.Moves.size(), 1u);
		EXPECT_EQ(Finished.Moves[0].first, Id);
		EXPECT_EQ(Finished.Moves[0].second.Code, EPathFollowingResult::Success);
		// The reach test includes the capsule radius (34) by default.
		EXPECT_LE(FVector::Dist2D(Feet(*Character), FVector(300.0, 800.0, 0.0)), 10.0 + 34.0 + 1.0);
		if (GetParam().bUseAcceleration)
		{
			EXPECT_NEAR(PathFollowing().GetLastMoveInput().Size(), 1.0, 1.0) << "path moves are unit input at most";
		}
		EXPECT_LT(Character->GetVelocity().Size(), 1.0) << "the move stops the pawn when it ends";
	}

	INSTANTIATE_TEST_SUITE_P(Modes, PathFollowingModeTest,
		::testing::Values(FFollowCase{"Acceleration", true}, FFollowCase{"Direct", false}),
		[](const ::testing::TestParamInfo<FFollowCase>& Info) { return std::string(Info.param.Label); });

	TEST_F(PathFollowingTest, DirectMovesAskForTheVelocityThatReachesTheSegmentEndThisFrame)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 400.0, 0.0), false);
		const FVector Start = Feet(*Character);
		// The end point takes the height of the feet, so the requested velocity has no vertical
		// part from a difference in Z.
		PathFollowing().RequestMove(FAIMoveRequest(FVector(-700.0, 400.0, 0.0)), Waypoints({Start, FVector(-700.0, 400.0, Start.Z)}));
		World.Tick(Frame);
		// The first frame's request: (target - feet) / delta time, at most the walking speed when moved.
		EXPECT_NEAR(PathFollowing().GetLastMoveInput().X, (-700.0 - Start.X) / Frame, 1.0);
		EXPECT_NEAR(PathFollowing().GetLastMoveInput().Y, 0.0, 1.0);
	}

	TEST_F(PathFollowingTest, AFrameOfNoTimeAsksForNoDirectMove)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 400.0, 0.0), false);
		PathFollowing().RequestMove(FAIMoveRequest(FVector(0.0, 400.0, 0.0)), Waypoints({Feet(*Character), FVector(0.0, 400.0, 0.0)}));
		World.Tick(0.f);
		EXPECT_TRUE(PathFollowing().GetLastMoveInput().IsZero()) << "no velocity of a division by zero";
		EXPECT_FALSE(PathFollowing().GetLastMoveInput().ContainsNaN());
		// An ordinary frame after the empty one shows that the move survived it and was not ended
		// or left stuck at zero input.
		World.Tick(Frame);
		EXPECT_GT(PathFollowing().GetLastMoveInput().X, 0.0);
	}

	TEST_F(PathFollowingTest, InsideTheBrakingDistanceThePathMoveInputShrinksWithTheDistanceLeft)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 400.0, 0.0), true);
		const FVector End(-760.0, 400.0, 0.0);
		// The end is just 40 units away. Counting the capsule radius of 34 in the reach test would
		// leave about 6 units to walk, and a further acceptance radius could end the move at once,
		// so both are taken out.
		PathFollowing().RequestMove(FAIMoveRequest(End).SetAcceptanceRadius(0.f).SetReachTestIncludesAgentRadius(false),
			Waypoints({Feet(*Character), End}));
		// Walking at 600 with 2048 of braking: 600 * 600 / (2 * 2048) units.
		const float Braking = PathFollowing().GetBrakingDistance();
		// 360000 / 4096 is about 87.9 units, more than the 40 left to walk, so the pawn is inside
		// the braking distance from the first frame.
		EXPECT_NEAR(Braking, 600.f * 600.f / (2.f * 2048.f), 0.01f);
		EXPECT_EQ(PathFollowing().GetDecelerationSegmentIndex(), 0);
		// Measured before the tick, because the pawn moves during it and the input is compared
		// with the distance it had left at the start.
		const double Distance = FVector::Dist(Feet(*Character), End);
		World.Tick(Frame);
		EXPECT_TRUE(PathFollowing().IsDecelerating());
		// About 40 / 87.9, so an input near 0.46 instead of 1.
		EXPECT_NEAR(PathFollowing().GetLastMoveInput().Size(), Distance / Braking, 0.02);

		// Without stop-on-finish there is no slowing down.
		PathFollowing().SetStopMovementOnFinish(false);
		// Replaces the first move, which is still running, after the setting has changed. The
		// remaining distance is again well inside the braking distance, so the full input below
		// comes from the setting and not from a longer way to go.
		PathFollowing().RequestMove(FAIMoveRequest(End).SetAcceptanceRadius(0.f).SetReachTestIncludesAgentRadius(false),
			Waypoints({Feet(*Character), End + FVector(-2.0, 0.0, 0.0)}));
		World.Tick(Frame);
		EXPECT_FALSE(PathFollowing().IsDecelerating());
		EXPECT_NEAR(PathFollowing().GetLastMoveInput().Size(), 1.0, 1e-6);
	}

	TEST_F(PathFollowingTest, ALongPathStartsDeceleratingOnlyOnItsLastSegments)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 400.0, 0.0), true);
		PathFollowing().RequestMove(FAIMoveRequest(FVector(400.0, 400.0, 0.0)),
			Waypoints({Feet(*Character), FVector(-400.0, 400.0, 0.0), FVector(0.0, 400.0, 0.0), FVector(350.0, 400.0, 0.0),
				FVector(400.0, 400.0, 0.0)}));
		// Braking distance ~88: the last segment (50 long) is not enough, the one before it is.
		EXPECT_EQ(PathFollowing().GetDecelerationSegmentIndex(), 2);
		World.Tick(Frame);
		// After one frame the pawn is still on segment 0, ahead of the deceleration segment, so it
		// has not begun to slow down.
		EXPECT_FALSE(PathFollowing().IsDecelerating());
	}

	// The path is handed over as two points, so nothing leads the pawn around the wall and it
	// keeps pushing against it. The move has to end by itself within 300 frames, which is 10
	// seconds, and be reported exactly once.
	TEST_F(PathFollowingTest, APawnHeldByAWallEndsItsMoveAsBlocked)
	{
		ACharacter* Character = SpawnCharacter(FVector(0.0, -200.0, 0.0), true);
		FFinishedMoves Finished;
		Finished.Listen(PathFollowing());
		PathFollowing().SetBlockDetection(true, 10.f, 0.2f, 4);
		// Straight through the wall at Y = 0.
		const FAIRequestID Id = PathFollowing().RequestMove(FAIMoveRequest(FVector(0.0, 300.0, 0.0)), Waypoints({Feet(*Character), FVector(0.0, 300.0, 0.0)}));
		ASSERT_TRUE(TickUntilIdle(300));
		ASSERT_EQ(Finished.Moves.size(), 1u);
		EXPECT_EQ(Finished.Moves[0].first, Id);
		EXPECT_EQ(Finished.Moves[0].second.Code, EPathFollowingResult::Blocked);
		EXPECT_LT(Feet(*Character).Y, 0.0) << "it never got through";
	}

	TEST_F(PathFollowingTest, WithoutBlockDetectionAHeldPawnKeepsTrying)
	{
		ACharacter* Character = SpawnCharacter(FVector(0.0, -200.0, 0.0), true);
		// The same numbers as in the blocked case with the switch off, so the switch alone
		// accounts for the different outcome.
		PathFollowing().SetBlockDetection(false, 10.f, 0.2f, 4);
		PathFollowing().RequestMove(FAIMoveRequest(FVector(0.0, 300.0, 0.0)), Waypoints({Feet(*Character), FVector(0.0, 300.0, 0.0)}));
		// Here false is the wanted answer: after 150 frames, 5 seconds, the move has neither
		// succeeded nor been given up.
		EXPECT_FALSE(TickUntilIdle(150));
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Moving);
	}

	// A false alarm check: 2400 units take about 4 seconds at walking speed, long enough for block
	// detection to judge the pawn many times over. The route at Y = 800 stays clear of the wall.
	TEST_F(PathFollowingTest, AMovingPawnIsNotBlocked)
	{
		ACharacter* Character = SpawnCharacter(FVector(-1200.0, 800.0, 0.0), true);
		FFinishedMoves Finished;
		Finished.Listen(PathFollowing());
		PathFollowing().SetBlockDetection(true, 10.f, 0.1f, 3);
		PathFollowing().RequestMove(FAIMoveRequest(FVector(1200.0, 800.0, 0.0)), Waypoints({Feet(*Character), FVector(1200.0, 800.0, 0.0)}));
		ASSERT_TRUE(TickUntilIdle(600));
		ASSERT_EQ(Finished.Moves.size(), 1u);
		EXPECT_EQ(Finished.Moves[0].second.Code, EPathFollowingResult::Success);
	}

	TEST_F(PathFollowingTest, AbortsEndOnlyTheMoveTheirIdStandsFor)
	{
		struct FAbortCase
		{
			const char* Label;
			// Offset from the running move's id; or a fixed id.
			int32 Offset;
			// Chooses between the two ways to name the move: true passes Fixed as it stands, false
			// adds Offset to the id the running move has just been given.
			bool bFixed;
			FAIRequestID Fixed;
			bool bAborts;
		};
		const FAbortCase Cases[] = {
			{"the running move's id", 0, false, {}, true},
			{"the next id", 1, false, {}, false},
			{"an earlier id", -1, false, {}, false},
			{"the any-request id", 0, true, FAIRequestID::AnyRequest, true},
			{"the current-request id", 0, true, FAIRequestID::CurrentRequest, true},
			{"the invalid id", 0, true, FAIRequestID::InvalidRequest, false},
		};
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		FFinishedMoves Finished;
		Finished.Listen(PathFollowing());
		for (const FAbortCase& Case : Cases)
		{
			Finished.Moves.clear();
			const FAIRequestID Id = PathFollowing().RequestMove(FAIMoveRequest(FVector(800.0, 800.0, 0.0)),
				Waypoints({Feet(*Character), FVector(800.0, 800.0, 0.0)}));
			// Cleared a second time because a case that aborts nothing leaves its move running,
			// and the next case's RequestMove ends that move and reports it. Without this, the
			// "earlier id" case would find the report of the "next id" case's move and fail.
			Finished.Moves.clear();
			// The sum is taken in 64-bit signed arithmetic, so an offset of -1 on id 7 gives 6
			// before the cast back to the unsigned id type.
			const FAIRequestID AbortId = Case.bFixed ? Case.Fixed : FAIRequestID(uint32(int64(Id.GetID()) + Case.Offset));
			PathFollowing().AbortMove(*Controller, FPathFollowingResultFlags::OwnerFinished, AbortId);
			if (Case.bAborts)
			{
				ASSERT_EQ(Finished.Moves.size(), 1u) << Case.Label;
				EXPECT_EQ(Finished.Moves[0].first, Id) << Case.Label;
				EXPECT_EQ(Finished.Moves[0].second.Code, EPathFollowingResult::Aborted) << Case.Label;
				EXPECT_TRUE(Finished.Moves[0].second.HasFlag(FPathFollowingResultFlags::OwnerFinished)) << Case.Label;
				EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Idle) << Case.Label;
			}
			else
			{
				EXPECT_TRUE(Finished.Moves.empty()) << Case.Label;
				EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Moving) << Case.Label;
			}
		}
		// Nothing runs: no abort reports anything.
		PathFollowing().AbortMove(*Controller, FPathFollowingResultFlags::OwnerFinished);
		// The table's last case uses the invalid id and leaves its move running, so the abort just
		// above ends that move. Its report is dropped here, which makes the next abort the one
		// that truly meets an idle component.
		Finished.Moves.clear();
		PathFollowing().AbortMove(*Controller, FPathFollowingResultFlags::OwnerFinished, FAIRequestID::AnyRequest);
		EXPECT_TRUE(Finished.Moves.empty());
	}

	TEST_F(PathFollowingTest, ANewRequestEndsTheRunningMoveAsAbortedByANewRequestAndTakesTheNextId)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		FFinishedMoves Finished;
		Finished.Listen(PathFollowing());
		const FAIRequestID First = PathFollowing().RequestMove(FAIMoveRequest(FVector(800.0, 800.0, 0.0)),
			Waypoints({Feet(*Character), FVector(800.0, 800.0, 0.0)}));
		World.Tick(Frame);
		const FAIRequestID Second = PathFollowing().RequestMove(FAIMoveRequest(FVector(-800.0, 1200.0, 0.0)),
			Waypoints({Feet(*Character), FVector(-800.0, 1200.0, 0.0)}));
		EXPECT_EQ(Second.GetID(), First.GetID() + 1);
		// No tick lies between the second request and this check, so the first move's end was
		// reported from inside RequestMove, not on a later frame.
		ASSERT_EQ(Finished.Moves.size(), 1u);
		EXPECT_EQ(Finished.Moves[0].first, First);
		EXPECT_EQ(Finished.Moves[0].second.Code, EPathFollowingResult::Aborted);
		EXPECT_TRUE(Finished.Moves[0].second.HasFlag(FPathFollowingResultFlags::UserAbort));
		EXPECT_TRUE(Finished.Moves[0].second.HasFlag(FPathFollowingResultFlags::NewRequest));
		EXPECT_EQ(PathFollowing().GetCurrentRequestId(), Second);
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Moving);
	}

	TEST_F(PathFollowingTest, RefusedRequestsLeaveTheRunningMoveAlone)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		const FAIRequestID Running = PathFollowing().RequestMove(FAIMoveRequest(FVector(800.0, 800.0, 0.0)),
			Waypoints({Feet(*Character), FVector(800.0, 800.0, 0.0)}));
		// Opened after the accepted request, so the count below covers the four refused ones
		// alone, one warning each.
		FScopedLogCapture Capture(false);
		const double NaN = std::numeric_limits<double>::quiet_NaN();
		const double Inf = std::numeric_limits<double>::infinity();
		// This request and the next two come with a usable path, so the goal alone is the reason
		// for the refusal. The last one turns it round: a finite goal with no path.
		EXPECT_FALSE(PathFollowing().RequestMove(FAIMoveRequest(FVector(NaN, 0.0, 0.0)), Waypoints({Feet(*Character), FVector::ZeroVector})).IsValid());
		EXPECT_FALSE(PathFollowing().RequestMove(FAIMoveRequest(FVector(0.0, Inf, 0.0)), Waypoints({Feet(*Character), FVector::ZeroVector})).IsValid());
		// The cast selects the actor form of the request, giving an actor goal that is null.
		EXPECT_FALSE(PathFollowing().RequestMove(FAIMoveRequest(static_cast<const AActor*>(nullptr)), Waypoints({Feet(*Character), FVector::ZeroVector})).IsValid());
		EXPECT_FALSE(PathFollowing().RequestMove(FAIMoveRequest(FVector(100.0, 0.0, 0.0)), nullptr).IsValid());
		EXPECT_EQ(Capture.Count(FName(TEXT("LogPathFollowing")), ELogVerbosity::Warning), 4) << *Capture.ToString();
		EXPECT_EQ(PathFollowing().GetCurrentRequestId(), Running);
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Moving);
	}

	TEST_F(PathFollowingTest, APathThatIsNotReadyWaitsAndThenMoves)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		FNavPathSharedPtr Path = Waypoints({Feet(*Character), FVector(-600.0, 800.0, 0.0)});
		// Must come before the request, since a path from Waypoints is otherwise ready and the
		// move would start at once.
		Path->SetIsReady(false);
		PathFollowing().RequestMove(FAIMoveRequest(FVector(-600.0, 800.0, 0.0)), Path);
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Waiting);
		const FVector Before = Feet(*Character);
		World.Tick(Frame);
		World.Tick(Frame);
		EXPECT_NEAR(FVector::Dist2D(Feet(*Character), Before), 0.0, 0.01);
		Path->MarkReady();
		// The move is expected to be under way one frame after the path becomes ready; whether it
		// resumes in MarkReady or in the tick is left open.
		World.Tick(Frame);
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Moving);
		ASSERT_TRUE(TickUntilIdle());
		EXPECT_LT(FVector::Dist2D(Feet(*Character), FVector(-600.0, 800.0, 0.0)), 50.0);
	}

	TEST_F(PathFollowingTest, ThePostProcessMoveDelegateHasTheLastWordOnTheInput)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		int32 Calls = 0;
		// Receives the input by reference, so what it writes replaces the computed value before
		// the pawn is moved.
		PathFollowing().PostProcessMove.BindLambda([&Calls](UPathFollowingComponent*, FVector& Input) {
			++Calls;
			Input = FVector::ZeroVector;
		});
		const FVector Before = Feet(*Character);
		PathFollowing().RequestMove(FAIMoveRequest(FVector(0.0, 800.0, 0.0)), Waypoints({Before, FVector(0.0, 800.0, 0.0)}));
		for (int32 Index = 0; Index < 10; ++Index)
		{
			World.Tick(Frame);
		}
		// One call per frame for ten frames. Overriding the input neither ends the move nor keeps
		// the delegate from being called again.
		EXPECT_EQ(Calls, 10);
		EXPECT_NEAR(FVector::Dist2D(Feet(*Character), Before), 0.0, 0.5) << "the delegate stopped every move";
	}

	TEST_F(PathFollowingTest, ReachingAGoalActorCountsItsCapsuleWhenAsked)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		// The goal below is spawned without a controller, so this remains the controller of the
		// character that would move.
		AController* Mover = Controller;
		ACharacter* Goal = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(-800.0 + 100.0, 800.0, 90.0)));
		World.Tick(Frame);
		UPathFollowingComponent& Component = *static_cast<AAIController*>(Mover)->GetPathFollowingComponent();
		const FVector Location = Feet(*Character);
		struct FReachCase
		{
			const char* Label;
			float Radius;
			bool bAgent;
			bool bGoal;
			bool bReached;
		};
		// 100 apart: 34 (agent) + 34 (goal) + radius.
		const FReachCase Cases[] = {
			{"radius alone short", 50.f, false, false, false},
			{"radius alone long enough", 101.f, false, false, true},
			{"agent radius added", 70.f, true, false, true},
			{"both radii added", 33.f, true, true, true},
			{"both radii just short", 30.f, true, true, false},
		};
		for (const FReachCase& Case : Cases)
		{
			const FAIMoveRequest Request =
				FAIMoveRequest(Goal).SetAcceptanceRadius(Case.Radius).SetReachTestIncludesAgentRadius(Case.bAgent).SetReachTestIncludesGoalRadius(Case.bGoal);
			// Asks about a location and a request directly, with no move running. With both radii,
			// 33 + 34 + 34 = 101 covers the 100 units while 30 + 34 + 34 = 98 does not; with the
			// agent's alone, 70 + 34 = 104 does. No case sits exactly on the limit, so small
			// position errors cannot flip a result.
			EXPECT_EQ(Component.HasReachedRequestGoal(Location, Request), Case.bReached) << Case.Label;
		}
	}

	TEST_F(PathFollowingTest, TheControllersMoveFindsAPathAroundTheWall)
	{
		BuildNavigation();
		ACharacter* Character = SpawnCharacter(FVector(0.0, -300.0, 0.0), true);
		FNavPathSharedPtr Path;
		const FPathFollowingRequestResult Result = Controller->MoveTo(FAIMoveRequest(FVector(0.0, 300.0, 0.0)), &Path);
		ASSERT_EQ(Result.Code, EPathFollowingRequestResult::RequestSuccessful);
		ASSERT_TRUE(Path.IsValid());
		// Start and goal face each other across the wall at X = 0, so a straight two-point path
		// would cross it. One turn at least makes three points.
		EXPECT_GE(Path->GetNumPoints(), 3) << "the path turns round the wall";
		// Compares the shared pointers: the path handed back to the caller is the very one being
		// followed, not a copy.
		EXPECT_EQ(PathFollowing().GetPath(), Path);
		ASSERT_TRUE(TickUntilIdle(900));
		EXPECT_LT(FVector::Dist2D(Feet(*Character), FVector(0.0, 300.0, 0.0)), 50.0);
	}

	TEST_F(PathFollowingTest, TheControllersMoveAnswersAlreadyAtGoalFailedAndRefused)
	{
		BuildNavigation();
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		FFinishedMoves Finished;
		Finished.Listen(PathFollowing());

		const FPathFollowingRequestResult AtGoal = Controller->MoveTo(FAIMoveRequest(Feet(*Character) + FVector(10.0, 0.0, 0.0)));
		EXPECT_EQ(AtGoal.Code, EPathFollowingRequestResult::AlreadyAtGoal);
		ASSERT_EQ(Finished.Moves.size(), 1u);
		// Even a move with nothing to do gets an id and reports an end under it, so listeners need
		// no special case.
		EXPECT_EQ(Finished.Moves[0].first, AtGoal.MoveId);
		EXPECT_TRUE(Finished.Moves[0].second.HasFlag(FPathFollowingResultFlags::AlreadyAtGoal));

		// Floor B cannot be reached; without partial paths there is nothing to follow.
		const FPathFollowingRequestResult Unreachable = Controller->MoveTo(FAIMoveRequest(FVector(2000.0, 0.0, 0.0)).SetAllowPartialPath(false));
		EXPECT_EQ(Unreachable.Code, EPathFollowingRequestResult::Failed);
		// With partial paths the move goes as far as it can.
		FNavPathSharedPtr Partial;
		const FPathFollowingRequestResult Toward = Controller->MoveTo(FAIMoveRequest(FVector(2000.0, 0.0, 0.0)).SetAllowPartialPath(true), &Partial);
		EXPECT_EQ(Toward.Code, EPathFollowingRequestResult::RequestSuccessful);
		ASSERT_TRUE(Partial.IsValid());
		EXPECT_TRUE(Partial->IsPartial());

		FScopedLogCapture Capture(false);
		const FPathFollowingRequestResult NotFinite =
			Controller->MoveTo(FAIMoveRequest(FVector(std::numeric_limits<double>::infinity(), 0.0, 0.0)));
		EXPECT_EQ(NotFinite.Code, EPathFollowingRequestResult::Failed);
		EXPECT_FALSE(NotFinite.MoveId.IsValid());
		EXPECT_TRUE(Capture.Contains(TEXT("not a finite location"))) << *Capture.ToString();
		// Off the navigation data, high above it: projection fails and the end must be navigable.
		const FPathFollowingRequestResult OffData = Controller->MoveTo(FAIMoveRequest(FVector(0.0, 800.0, 5000.0)));
		EXPECT_EQ(OffData.Code, EPathFollowingRequestResult::Failed);
		// Toward was the last accepted move, and two refused ones followed it: the infinite goal
		// and the goal 5000 units up.
		EXPECT_EQ(PathFollowing().GetCurrentRequestId(), Toward.MoveId) << "a refused move leaves the running one alone";
	}

	TEST_F(PathFollowingTest, TheMoveTaskEndsWithTheMovesResult)
	{
		BuildNavigation();
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		UAITask_MoveTo* Task = UAITask_MoveTo::AIMoveTo(Controller, FAIMoveRequest(FVector(-300.0, 800.0, 0.0)));
		ASSERT_NE(Task, nullptr);
		int32 Finished = 0;
		// Starts as Invalid so that Success can come from the delegate alone.
		EPathFollowingResult FinishedWith = EPathFollowingResult::Invalid;
		// Bound before activation, so that an end reported during activation would be counted too.
		Task->OnMoveFinished.AddLambda([&](EPathFollowingResult Result, AAIController* By) {
			++Finished;
			FinishedWith = Result;
			EXPECT_EQ(By, Controller);
		});
		Task->ReadyForActivation();
		EXPECT_TRUE(Task->IsActive());
		// The id is there without a tick, so activation itself made the request.
		EXPECT_TRUE(Task->GetMoveRequestID().IsValid());
		for (int32 Index = 0; Index < 600 && !Task->IsFinished(); ++Index)
		{
			World.Tick(Frame);
		}
		ASSERT_TRUE(Task->IsFinished());
		EXPECT_TRUE(Task->WasMoveSuccessful());
		EXPECT_EQ(Finished, 1);
		EXPECT_EQ(FinishedWith, EPathFollowingResult::Success);
		EXPECT_LT(FVector::Dist2D(Feet(*Character), FVector(-300.0, 800.0, 0.0)), 50.0);
	}

	TEST_F(PathFollowingTest, TheMoveTaskKeepsRunningWhenItsMoveIsReplacedAndEndsOnExternalCancel)
	{
		BuildNavigation();
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		UAITask_MoveTo* Task = UAITask_MoveTo::AIMoveTo(Controller, FAIMoveRequest(FVector(800.0, 800.0, 0.0)));
		Task->ReadyForActivation();
		World.Tick(Frame);
		// Someone else moves the pawn: the task's move is aborted by a new request.
		PathFollowing().RequestMove(FAIMoveRequest(FVector(-800.0, 1200.0, 0.0)), Waypoints({Feet(*Character), FVector(-800.0, 1200.0, 0.0)}));
		EXPECT_TRUE(Task->IsActive()) << "a move aborted by a new request does not end the task";

		// A cancel ends the task and aborts a move of its own.
		UAITask_MoveTo* Second = UAITask_MoveTo::AIMoveTo(Controller, FAIMoveRequest(FVector(800.0, 1200.0, 0.0)));
		Second->ReadyForActivation();
		EXPECT_TRUE(Task->IsFinished()) << "the newer move task took the movement resource";
		ASSERT_TRUE(Second->IsActive());
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Moving);
		Second->ExternalCancel();
		EXPECT_TRUE(Second->IsFinished());
		EXPECT_EQ(Second->GetMoveResult(), EPathFollowingResult::Aborted);
		// No tick has run since the cancel, so cancelling stops the path following at once and
		// does not leave it to the next frame.
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Idle);
	}

	TEST_F(PathFollowingTest, TheMoveTaskFollowsAMovingGoalAndReportsAFailedRepath)
	{
		BuildNavigation();
		SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		UTestMessageBrain* Brain = NewObject<UTestMessageBrain>(Controller);
		Brain->RegisterComponent();
		// The brain has to be in place before the task runs, as the failure is reported as a
		// message to the controller's brain.
		Controller->SetBrainComponent(Brain);
		ACharacter* Goal = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(800.0, 800.0, 90.0)));
		UAITask_MoveTo* Task = UAITask_MoveTo::AIMoveTo(Controller, FAIMoveRequest(Goal));
		Task->ReadyForActivation();
		World.Tick(Frame);
		// Keeping this shared pointer holds the old path alive, so a new path cannot reuse its
		// address and pass for the same one below.
		const FNavPathSharedPtr FirstPath = PathFollowing().GetPath();
		const FAIRequestID FirstId = Task->GetMoveRequestID();
		Goal->SetActorLocation(FVector(800.0, 1200.0, 90.0));
		World.Tick(Frame);
		EXPECT_TRUE(Task->IsActive());
		EXPECT_NE(PathFollowing().GetPath(), FirstPath) << "a goal that moved away gets a new path";
		// Following the goal is done by a fresh request with a new id, so an id kept from before
		// the goal moved no longer names the task's move.
		EXPECT_NE(Task->GetMoveRequestID(), FirstId);
		EXPECT_LT(FVector::Dist2D(PathFollowing().GetPath()->GetEndLocation(), FVector(800.0, 1200.0, 0.0)), 10.0);

		// Onto floor B, which cannot be reached: the task asks for a path in vain.
		Goal->SetActorLocation(FVector(2000.0, 0.0, 90.0));
		// Needed for the failure: with partial paths allowed, a move towards floor B is accepted
		// and runs as far as it can, so the repath would not fail.
		Task->GetMoveRequestRef().SetAllowPartialPath(false);
		World.Tick(Frame);
		World.Tick(Frame);
		EXPECT_TRUE(Task->IsFinished());
		EXPECT_EQ(Task->GetMoveResult(), EPathFollowingResult::Invalid);
		// One message although two frames ran, so the failure is not repeated once the task has
		// ended.
		ASSERT_EQ(Brain->Received.Num(), 1);
		EXPECT_EQ(Brain->Received[0].MessageName, UBrainComponent::AIMessage_RepathFailed);
		EXPECT_FALSE(Brain->Received[0].IsSuccess());
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Idle);
	}

	// Leaves out BuildNavigation at first. The task must stay active without a move and then start
	// one by itself once the data is built, with no second activation from the test.
	TEST_F(PathFollowingTest, TheMoveTaskWaitsForNavigationDataBeforeMoving)
	{
		ACharacter* Character = SpawnCharacter(FVector(-800.0, 800.0, 0.0), true);
		UAITask_MoveTo* Task = UAITask_MoveTo::AIMoveTo(Controller, FAIMoveRequest(FVector(-300.0, 800.0, 0.0)));
		Task->ReadyForActivation();
		for (int32 Index = 0; Index < 10; ++Index)
		{
			World.Tick(Frame);
		}
		EXPECT_TRUE(Task->IsActive());
		EXPECT_EQ(PathFollowing().GetStatus(), EPathFollowingStatus::Idle) << "no path before the data is built";
		BuildNavigation();
		for (int32 Index = 0; Index < 600 && !Task->IsFinished(); ++Index)
		{
			World.Tick(Frame);
		}
		EXPECT_TRUE(Task->WasMoveSuccessful());
		EXPECT_LT(FVector::Dist2D(Feet(*Character), FVector(-300.0, 800.0, 0.0)), 50.0);
	}
}
