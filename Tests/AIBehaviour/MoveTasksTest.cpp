// The game's engine-style move task (a move replaced by a newer request leaves it running; its finish
// stops the move that ended; goal tracking moves again) and the behaviour-tree task "Move To" (moves
// through an engine move task, fails without a blackboard or with an empty goal, restarts on a goal
// that moved further than its tolerance, the deprecated-flag upgrade, descriptions, abort).
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardData.h"
#include "Engine/AI/BehaviorTree/BlackboardKeyType.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_AITask_MoveTo.h"
#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_BTTask_BlueprintBase.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_BTTask_MoveTo.h"
#include "Object/UObject/Package.h"

#include <gtest/gtest.h>

// Opens the finish of a request to the test, in the order the task's own handler runs it.
class UTestGXMoveTask : public UGX_AITask_MoveTo
{
	KCLASS(UTestGXMoveTask, UGX_AITask_MoveTo)

public:
	UTestGXMoveTask() = default;
	// The member id is cleared before FinishMoveTask runs, so finishing cannot lean on
	// MoveRequestID to know which move to stop and has to use the id passed in. Swapping the two
	// lines would lose the case these tests are after.
	void FinishAfterRequestEnded(FAIRequestID RequestID, EPathFollowingResult Code)
	{
		MoveRequestID = FAIRequestID::InvalidRequest;
		FinishMoveTask(RequestID, Code);
	}
};

// A script task that runs until the test finishes it, and records its abort event.
class UTestScriptBTTask : public UGX_BTTask_BlueprintBase
{
	KCLASS(UTestScriptBTTask, UGX_BTTask_BlueprintBase)

public:
	UTestScriptBTTask() = default;
	// The three records are static, so they are shared by the task's instances and carry over from
	// one test to the next. A test that counts aborts sets Aborts back to zero first.
	static inline AAIController* AbortedController = nullptr;
	static inline APawn* AbortedPawn = nullptr;
	static inline int32 Aborts = 0;

	// Opens ForceFinishTask to the test and hands OwnerComp on unchanged, null included, which is
	// how the test below reaches the ensure.
	void Finish(UBehaviorTreeComponent* OwnerComp, bool bSuccess) { ForceFinishTask(OwnerComp, bSuccess); }

protected:
	void OnAborted(AAIController* OwnerController, APawn* ControlledPawn) override
	{
		// Counting as well as keeping the pointers matters: a second abort would overwrite the
		// same controller and pawn unnoticed, while the count would show 2.
		++Aborts;
		AbortedController = OwnerController;
		AbortedPawn = ControlledPawn;
	}
};

namespace
{
	using namespace AIBehaviourTest;

	// Builds a path straight from the given points without asking navigation, so a test can hand
	// RequestMove a path of its own and stand in for some other user of the component.
	FNavPathSharedPtr Waypoints(std::initializer_list<FVector> Points)
	{
		TArray<FVector> List;
		for (const FVector& Point : Points)
		{
			List.Add(Point);
		}
		return MakeShared<FNavigationPath>(List);
	}

	// Creates, sets up and activates a move task, in that order, because activation starts the
	// move from the request given to SetUp. The type parameter lets a test start its own subclass.
	// The move is under way on return: a test below finds path following Moving without a tick.
	template <class T = UGX_AITask_MoveTo>
	T* StartMove(AAIController* Controller, const FAIMoveRequest& Request)
	{
		T* Task = UAITask::NewAITask<T>(*Controller, Controller, EAITaskPriority::High);
		Task->SetUp(Controller, Request);
		Task->ReadyForActivation();
		return Task;
	}

	TEST(GXAITaskMoveTo, AMoveReplacedByANewRequestLeavesTheTaskRunningOtherAbortsEndIt)
	{
		struct FRow
		{
			const char* Label;
			// 0: a new request of someone else; else AbortMove with these flags.
			FPathFollowingResultFlags::Type AbortFlags;
			bool bStillRunning;
		};
		using namespace FPathFollowingResultFlags;
		// The third row shows that the new-request flag does not decide alone: NewRequest keeps
		// the task running, but NewRequest together with ForcedScript ends it. The first row has
		// no flags and takes the RequestMove branch below instead of AbortMove.
		const FRow Rows[] = {
			{"a new request", 0, true},
			{"user abort with a new request", NewRequest, true},
			{"forced by script", static_cast<Type>(NewRequest | ForcedScript), false},
			{"owner finished", OwnerFinished, false},
		};
		for (const FRow& Row : Rows)
		{
			// A fresh scene per row, since the previous row leaves its path following either busy
			// with a foreign move or aborted.
			FScene Scene;
			ACharacter* Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
			UGX_AITask_MoveTo* Task = StartMove(Scene.Controller(), FAIMoveRequest(FVector(800.0, 800.0, 0.0)));
			Scene.Tick();
			// Without this check the rows that expect an ended task could pass on a move that had
			// failed before the abort.
			ASSERT_TRUE(Task->IsActive()) << Row.Label;
			UPathFollowingComponent& PF = *Scene.Controller()->GetPathFollowingComponent();
			if (Row.AbortFlags == 0)
			{
				// The request goes directly to path following and not through the task, so the
				// task sees its move replaced from outside. The new goal lies 400 units from the
				// character, far enough not to count as reached at once.
				PF.RequestMove(FAIMoveRequest(FVector(-800.0, 1200.0, 0.0)), Waypoints({Feet(*Character), FVector(-800.0, 1200.0, 0.0)}));
			}
			else
			{
				PF.AbortMove(*Scene.Controller(), Row.AbortFlags);
			}
			EXPECT_EQ(Task->IsActive(), Row.bStillRunning) << Row.Label;
			if (!Row.bStillRunning)
			{
				// The result is compared just for the rows that end the task; in the others the
				// task is still active and has no outcome yet.
				EXPECT_EQ(Task->GetMoveResult(), EPathFollowingResult::Aborted) << Row.Label;
			}
		}
	}

	TEST(GXAITaskMoveTo, FinishingStopsTheMoveThatEndedAndLeavesANewerOneAlone)
	{
		FScene Scene;
		Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		UPathFollowingComponent& PF = *Scene.Controller()->GetPathFollowingComponent();
		UTestGXMoveTask* Task = StartMove<UTestGXMoveTask>(Scene.Controller(), FAIMoveRequest(FVector(800.0, 800.0, 0.0)));
		// The move has to be running here, otherwise the Idle status checked after the finish
		// would prove nothing.
		ASSERT_EQ(PF.GetStatus(), EPathFollowingStatus::Moving);
		int32 Finished = 0;
		// The lambda counts broadcasts in a local variable, so the later check can demand exactly
		// one: a finish that raised the event twice would give 2.
		Task->OnMoveFinished.AddLambda([&Finished](EPathFollowingResult, AAIController*) { ++Finished; });
		// The task's own id is already invalid when it finishes: the request that ended is the one stopped.
		Task->FinishAfterRequestEnded(PF.GetCurrentRequestId(), EPathFollowingResult::Aborted);
		EXPECT_EQ(PF.GetStatus(), EPathFollowingStatus::Idle) << "the path following is idle afterwards";
		EXPECT_TRUE(Task->IsFinished());
		EXPECT_EQ(Finished, 1);

		// A newer move of someone else runs on.
		UTestGXMoveTask* Second = StartMove<UTestGXMoveTask>(Scene.Controller(), FAIMoveRequest(FVector(800.0, 1200.0, 0.0)));
		// Read before the next RequestMove, because from then on GetCurrentRequestId answers with
		// the newer request and the old id could no longer be asked for.
		const FAIRequestID Ended = PF.GetCurrentRequestId();
		PF.RequestMove(FAIMoveRequest(FVector(-800.0, 1200.0, 0.0)), Waypoints({FVector(-800.0, 800.0, 0.0), FVector(-800.0, 1200.0, 0.0)}));
		const FAIRequestID Newer = PF.GetCurrentRequestId();
		Second->FinishAfterRequestEnded(Ended, EPathFollowingResult::Aborted);
		EXPECT_EQ(PF.GetStatus(), EPathFollowingStatus::Moving);
		// The Moving status alone would also fit a restarted old move; comparing the id shows that
		// it is the newer request that survived the finish.
		EXPECT_EQ(PF.GetCurrentRequestId(), Newer);
	}

	TEST(GXAITaskMoveTo, WithContinuousGoalTrackingAReachedActorIsFollowedAgain)
	{
		FScene Scene;
		Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		ACharacter* Goal = Scene.World()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(-500.0, 800.0, 90.0)));
		// StartMove is not used here because it activates at once: SetContinuousGoalTracking has
		// to come between SetUp and ReadyForActivation to be in force when the move begins.
		UGX_AITask_MoveTo* Task = UAITask::NewAITask<UGX_AITask_MoveTo>(*Scene.Controller(), Scene.Controller(), EAITaskPriority::High);
		Task->SetUp(Scene.Controller(), FAIMoveRequest(Goal));
		Task->SetContinuousGoalTracking(true);
		Task->ReadyForActivation();
		UPathFollowingComponent& PF = *Scene.Controller()->GetPathFollowingComponent();
		const FAIRequestID First = PF.GetCurrentRequestId();
		// Nobody else asks for moves in this scene, so a changed request id means that the task
		// itself has started another move after the first one.
		ASSERT_TRUE(Scene.TickUntil([&] { return PF.GetCurrentRequestId() != First; }));
		EXPECT_TRUE(Task->IsActive()) << "reaching a tracked goal does not end the task";
		Goal->SetActorLocation(FVector(-500.0, 1200.0, 90.0));
		// The goal jumped 400 units along Y, from 800 to 1200, so a pawn that stayed by the old
		// spot could not come within 120 of the new one. Height is left out of the distance
		// because the goal's actor location is at 90 and the feet are near the floor.
		EXPECT_TRUE(Scene.TickUntil([&] { return FVector::Dist2D(Feet(*Cast<ACharacter>(Scene.Controller()->GetPawn())), FVector(-500.0, 1200.0, 0.0)) < 120.0; }));
		EXPECT_TRUE(Task->IsActive());
	}

	class GXBTMoveToTest : public ::testing::Test
	{
	protected:
		// Sets up the two keys the move node can read: "Goal" as a vector and "Target" as an
		// object limited to actors. The trees of the fixture share this one asset, so it must be
		// validated before MoveTree uses it.
		GXBTMoveToTest()
		{
			Blackboard = NewObject<UBlackboardData>(GetTransientPackage());
			Blackboard->AddKey<UBlackboardKeyType_Vector>(FName(TEXT("Goal")));
			Blackboard->AddKey<UBlackboardKeyType_Object>(FName(TEXT("Target")))->BaseClass = AActor::StaticClass();
			// An EXPECT and not an ASSERT, because the ASSERT macros return from the function and
			// cannot be used in a constructor.
			EXPECT_TRUE(Blackboard->Validate());
		}

		// A looped tree of one "Move To" on Key; Setup changes the node before the tree is laid out.
		UBehaviorTree* MoveTree(const TCHAR* Key, const TFunction<void(UGX_BTTask_MoveTo&)>& Setup = nullptr)
		{
			UBehaviorTree* Tree = NewObject<UBehaviorTree>(GetTransientPackage());
			Tree->SetBlackboardAsset(Blackboard);
			UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
			// Node is overwritten by each call of MoveTree, so after a second tree has been built
			// it refers to that tree's task and no longer to the first one's.
			Node = Root->AddChild<UGX_BTTask_MoveTo>();
			Node->BlackboardKey.SelectedKeyName = FName(Key);
			// The default for the fixture's tests; Setup runs after this line and the key
			// selection, so it can override either.
			Node->AcceptableRadius = 20.f;
			if (Setup)
			{
				Setup(*Node);
			}
			// The node's settings must be final by now, since this is where the tree is laid out
			// and its key is checked. A failure is reported with the tree's own error text, and
			// the tree is returned even so.
			EXPECT_TRUE(Tree->InitializeTree()) << *Tree->GetLoadError();
			return Tree;
		}

		// Looked up on each call instead of being stored, because the brain component is put in
		// place later by the tests, through RunBehaviorTree or SetBrainComponent.
		UBehaviorTreeComponent* Brain() const { return Cast<UBehaviorTreeComponent>(Scene.Controller()->GetBrainComponent()); }
		UBlackboardComponent* Values() const { return Scene.Controller()->GetBlackboardComponent(); }

		FScene Scene;
		UBlackboardData* Blackboard = nullptr;
		UGX_BTTask_MoveTo* Node = nullptr;
	};

	TEST_F(GXBTMoveToTest, MovesToTheVectorGoalThroughAnEngineMoveTask)
	{
		ACharacter* Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		UBehaviorTree* Tree = MoveTree(TEXT("Goal"));
		UBlackboardComponent* Board = nullptr;
		ASSERT_TRUE(Scene.Controller()->UseBlackboard(Blackboard, Board));
		// The goal is written before the tree starts: the node runs within RunBehaviorTree and
		// would otherwise find the entry unset.
		Board->SetValueAsVector(FName(TEXT("Goal")), FVector(-300.0, 800.0, 0.0));
		ASSERT_TRUE(Scene.Controller()->RunBehaviorTree(Tree));
		// No tick has passed since RunBehaviorTree, so the node has to be active and its move
		// begun within that call.
		EXPECT_EQ(Brain()->GetActiveNode(), Node);
		EXPECT_EQ(Scene.Controller()->GetPathFollowingComponent()->GetStatus(), EPathFollowingStatus::Moving);
		// The condition is "at least one" because the tree is looped and may have begun its next
		// run by the time the scene is looked at.
		ASSERT_TRUE(Scene.TickUntil([&] { return Brain()->GetNumFinishedRuns() >= 1; }));
		EXPECT_EQ(Brain()->GetLastRunResult(), EBTNodeResult::Succeeded);
		// The bound adds up to 56, of which 20 is the acceptance radius set in MoveTree. The
		// character started 500 units away, at X -800 with the goal at -300, so it cannot pass
		// without having moved.
		EXPECT_LT(FVector::Dist2D(Feet(*Character), FVector(-300.0, 800.0, 0.0)), 20.0 + 34.0 + 2.0);
	}

	TEST_F(GXBTMoveToTest, FailsWithoutABlackboardAndForAnEmptyOrUnusableGoal)
	{
		Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		UBehaviorTree* Tree = MoveTree(TEXT("Target"));
		UBehaviorTreeComponent* Runner = NewObject<UBehaviorTreeComponent>(Scene.Controller());
		Runner->RegisterComponent();
		// The tree component is installed by hand while the controller still has no blackboard.
		// This has to happen before UseBlackboard below, or the first case could not be set up.
		Scene.Controller()->SetBrainComponent(Runner);
		// The tree component itself refuses a tree whose blackboard the AI lacks; the node alone fails.
		uint8 Memory[sizeof(FGX_BTMoveToTaskMemory) + 16] = {};
		// The node is driven directly, without a running tree, so the test supplies the node
		// memory itself and must initialize it before ExecuteTask reads it.
		Node->InitializeMemory(*Runner, Memory, EBTMemoryInit::Initialize);
		EXPECT_EQ(Node->ExecuteTask(*Runner, Memory), EBTNodeResult::Failed);

		FScopedLogCapture Capture(false);
		UBlackboardComponent* Board = nullptr;
		// From here on the blackboard exists, so the next failure comes from the unset "Target"
		// entry and not from a missing board.
		ASSERT_TRUE(Scene.Controller()->UseBlackboard(Blackboard, Board));
		ASSERT_TRUE(Runner->StartTree(*Tree, EBTExecutionMode::SingleRun));
		EXPECT_EQ(Runner->GetLastRunResult(), EBTNodeResult::Failed) << "an empty actor entry";
		// A single run that fails inside StartTree is counted at once, without a tick. In a looped
		// run the count would not be fixed at one.
		EXPECT_EQ(Runner->GetNumFinishedRuns(), 1);

		UBehaviorTree* VectorTree = MoveTree(TEXT("Goal"));
		// Just X is not a number, so one bad component has to be enough for the goal to be
		// refused.
		Board->SetValueAsVector(FName(TEXT("Goal")), FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
		ASSERT_TRUE(Runner->StartTree(*VectorTree, EBTExecutionMode::SingleRun));
		EXPECT_EQ(Runner->GetLastRunResult(), EBTNodeResult::Failed) << "a goal that is not finite";
		// Neither failed run may leave a move behind: the goal has to be refused before path
		// following gets a request, or the request must be gone again.
		EXPECT_EQ(Scene.Controller()->GetPathFollowingComponent()->GetStatus(), EPathFollowingStatus::Idle);
	}

	TEST_F(GXBTMoveToTest, AnObservedVectorGoalRestartsTheMoveOnlyWhenItMovedBeyondTheTolerance)
	{
		Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		// Both settings are made through Setup, before InitializeTree, so the node already has
		// them when the tree starts.
		UBehaviorTree* Tree = MoveTree(TEXT("Goal"), [](UGX_BTTask_MoveTo& Task) {
			Task.bObserveBlackboardValue = true;
			Task.ObservedBlackboardValueTolerance = 50.f;
		});
		UBlackboardComponent* Board = nullptr;
		ASSERT_TRUE(Scene.Controller()->UseBlackboard(Blackboard, Board));
		// The goal is 1600 units from the character, so the first move cannot end on its own while
		// the test changes the entry.
		Board->SetValueAsVector(FName(TEXT("Goal")), FVector(800.0, 800.0, 0.0));
		ASSERT_TRUE(Scene.Controller()->RunBehaviorTree(Tree));
		UPathFollowingComponent& PF = *Scene.Controller()->GetPathFollowingComponent();
		const FAIRequestID First = PF.GetCurrentRequestId();
		// The new value is 840 - 800 = 40 from the goal the move was started for, below the
		// tolerance of 50, so the request id has to stay the same.
		Board->SetValueAsVector(FName(TEXT("Goal")), FVector(800.0, 840.0, 0.0));
		EXPECT_EQ(PF.GetCurrentRequestId(), First) << "40 is within the tolerance of 50";
		// Now 900 - 800 = 100 from the goal of the running move, and still 60 from the value
		// written just before, so it is beyond 50 by either measure. No tick follows: the restart
		// has to happen while the value is being set.
		Board->SetValueAsVector(FName(TEXT("Goal")), FVector(800.0, 900.0, 0.0));
		EXPECT_NE(PF.GetCurrentRequestId(), First) << "100 is beyond it";
		// A new id alone could also be a restart towards the old goal, so the end of the path is
		// compared with the new one.
		EXPECT_LT(FVector::Dist2D(PF.GetPath()->GetEndLocation(), FVector(800.0, 900.0, 0.0)), 5.0);
		EXPECT_EQ(Brain()->GetActiveNode(), Node) << "the node keeps running";
	}

	TEST_F(GXBTMoveToTest, AnUntrackedActorGoalIsWhereTheActorStoodAndAbortingCancelsTheTask)
	{
		Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		ACharacter* Target = Scene.World()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(800.0, 800.0, 90.0)));
		UBehaviorTree* Tree = MoveTree(TEXT("Target"), [](UGX_BTTask_MoveTo& Task) { Task.bTrackMovingGoal = false; });
		UBlackboardComponent* Board = nullptr;
		ASSERT_TRUE(Scene.Controller()->UseBlackboard(Blackboard, Board));
		Board->SetValueAsObject(FName(TEXT("Target")), Target);
		ASSERT_TRUE(Scene.Controller()->RunBehaviorTree(Tree));
		UPathFollowingComponent& PF = *Scene.Controller()->GetPathFollowingComponent();
		ASSERT_EQ(PF.GetStatus(), EPathFollowingStatus::Moving);
		// With tracking off, the actor is turned into a location when the move starts, so path
		// following knows nothing of the actor and cannot follow it.
		EXPECT_FALSE(PF.GetCurrentRequest().IsMoveToActorRequest());
		// The target leaves by 500 units along Y. If the move followed it, the path's end would
		// lie near Y 1300 and miss the check against the old place by far more than the 5 allowed.
		Target->SetActorLocation(FVector(800.0, 1300.0, 90.0));
		Scene.Tick(3);
		EXPECT_LT(FVector::Dist2D(PF.GetPath()->GetEndLocation(), FVector(800.0, 800.0, 0.0)), 5.0) << "no following of the actor";

		// The tree is stopped while the node still runs, and the status is read without a tick, so
		// the abort has to cancel the move within this call.
		Brain()->StopTree(EBTStopMode::Forced);
		EXPECT_EQ(PF.GetStatus(), EPathFollowingStatus::Idle) << "the aborted node cancelled its move task";
	}

	TEST_F(GXBTMoveToTest, LoadingUpgradesTheDeprecatedFlagAndTheNodeDescribesItself)
	{
		UGX_BTTask_MoveTo* Loaded = NewObject<UGX_BTTask_MoveTo>(GetTransientPackage());
		// The state of an old asset: both flags set and no OnNodeCreated call. PostLoad then moves
		// the value across: the agent flag becomes true, the goal flag false, and the mark that an
		// update is due is cleared.
		Loaded->bStopOnOverlap = true;
		Loaded->bReachTestIncludesGoalRadius = true;
		Loaded->PostLoad();
		EXPECT_FALSE(Loaded->bStopOnOverlapNeedsUpdate);
		EXPECT_TRUE(Loaded->bReachTestIncludesAgentRadius);
		EXPECT_FALSE(Loaded->bReachTestIncludesGoalRadius);
		// The goal flag is now a deliberate choice. The second PostLoad has to leave it alone
		// because the update mark is already cleared; an upgrade on each load would wipe it.
		Loaded->bReachTestIncludesGoalRadius = true;
		Loaded->PostLoad();
		EXPECT_TRUE(Loaded->bReachTestIncludesGoalRadius) << "upgraded once";

		UGX_BTTask_MoveTo* Made = NewObject<UGX_BTTask_MoveTo>(GetTransientPackage());
		// This call sets a freshly made node apart from a loaded one. It comes before PostLoad,
		// which then leaves the goal flag as it was set.
		Made->OnNodeCreated();
		Made->bReachTestIncludesGoalRadius = true;
		Made->PostLoad();
		EXPECT_TRUE(Made->bReachTestIncludesGoalRadius) << "a node made in code needs no upgrade";
		EXPECT_EQ(Made->GetNodeName(), FString(TEXT("Move To")));
		EXPECT_EQ(Made->GetNodeIconName(), FString(TEXT("BTEditor.Graph.BTNode.Task.MoveTo.Icon")));
		// This node belongs to no tree and has no key chosen, hence "invalid". The one built by
		// MoveTree below has its key checked against a blackboard and names it.
		EXPECT_EQ(Made->GetStaticDescription(), FString(TEXT("Move To: invalid")));
		MoveTree(TEXT("Goal"));
		EXPECT_EQ(Node->GetStaticDescription(), FString(TEXT("Move To: Goal")));
		// The default tolerance is derived from the radius, at 95 percent of it; the small margin
		// covers float rounding.
		EXPECT_NEAR(Made->ObservedBlackboardValueTolerance, Made->AcceptableRadius * 0.95f, 1e-4f);
	}
}

namespace
{
	using namespace AIBehaviourTest;

	TEST(GXBTTaskBlueprintBase, ForceFinishEndsTheTaskAndAbortingRaisesTheEventWithControllerAndPawn)
	{
		FScene Scene(false);
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		UBehaviorTree* Tree = NewObject<UBehaviorTree>(GetTransientPackage());
		UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
		// The script task is the sole child of a looped sequence and needs no blackboard, so it
		// becomes active at the start and comes back after each finish.
		UTestScriptBTTask* Task = Root->AddChild<UTestScriptBTTask>();
		ASSERT_TRUE(Tree->InitializeTree()) << *Tree->GetLoadError();
		ASSERT_TRUE(Scene.Controller()->RunBehaviorTree(Tree));
		UBehaviorTreeComponent* Brain = Cast<UBehaviorTreeComponent>(Scene.Controller()->GetBrainComponent());
		ASSERT_EQ(Brain->GetActiveNode(), Task);

		// Without a tree component: only the ensure; the node keeps running.
		FDebug::ResetEnsures();
		// The first argument is null on purpose. Counting from the reset above, exactly one ensure
		// may fire.
		Task->Finish(nullptr, true);
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
		// A frame passes before the check, so that a finish which was merely put off to the next
		// tick would show as well.
		Scene.Tick();
		EXPECT_EQ(Brain->GetActiveNode(), Task);
		EXPECT_EQ(Brain->GetNumFinishedRuns(), 0);

		// Finished with false, so the task's failure has to come out as the result of the run: the
		// sequence has no other child that could change it.
		Task->Finish(Brain, false);
		Scene.Tick();
		EXPECT_GE(Brain->GetNumFinishedRuns(), 1);
		EXPECT_EQ(Brain->GetLastRunResult(), EBTNodeResult::Failed);

		// Reset after the forced finish, so that the count covers the stop below and nothing
		// before it.
		UTestScriptBTTask::Aborts = 0;
		Scene.Tick(2);
		ASSERT_EQ(Brain->GetActiveNode(), Task) << "the looped tree runs the task again";
		Brain->StopTree(EBTStopMode::Forced);
		// Exactly one event for one stop. The controller and pawn checked next are the ones the
		// tree was running for.
		EXPECT_EQ(UTestScriptBTTask::Aborts, 1);
		EXPECT_EQ(UTestScriptBTTask::AbortedController, Scene.Controller());
		EXPECT_EQ(UTestScriptBTTask::AbortedPawn, Character);
	}

	TEST(GXBTMoveToKeys, ATreeWhoseMoveKeyIsNeitherAnActorNorAVectorIsRefusedAtLoad)
	{
		FScene Scene(false);
		UBlackboardData* Blackboard = NewObject<UBlackboardData>(GetTransientPackage());
		// The board has one key of a type the move node cannot use. "Flag" therefore exists with
		// the wrong type, while "Missing" does not exist at all; both have to be refused.
		Blackboard->AddKey<UBlackboardKeyType_Bool>(FName(TEXT("Flag")));
		ASSERT_TRUE(Blackboard->Validate());
		for (const TCHAR* Key : {TEXT("Flag"), TEXT("Missing")})
		{
			UBehaviorTree* Tree = NewObject<UBehaviorTree>(GetTransientPackage());
			Tree->SetBlackboardAsset(Blackboard);
			UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
			// The key is named before InitializeTree, which is the call that compares it with the
			// blackboard.
			Root->AddChild<UGX_BTTask_MoveTo>()->BlackboardKey.SelectedKeyName = FName(Key);
			FScopedLogCapture Capture(false);
			EXPECT_FALSE(Tree->InitializeTree()) << Key;
			// A refused tree must also say that it is not ready, so that code which ignored the
			// return value can still find out.
			EXPECT_FALSE(Tree->IsReadyToRun()) << Key;
		}
	}
}
