// Behaviour trees run by real AI controllers in a playing world: composite outcomes, looped and single
// runs, stops and aborts (safe, latent, forced), node memory per instance, AI messages and AI tasks
// owned by a node.
#include "AI/BehaviorTree/BehaviorTreeTestNodes.h"
#include "Object/UObject/Package.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "GameplayTasks/GameplayTasksComponent.h"

#include <gtest/gtest.h>

namespace
{
	using EngineTest::CountOf;
	using EngineTest::Log;

	// Children run in the order they are added, so the order of AddTask calls is the order the
	// tests expect in the log. Ticks of 0 makes the task finish inside its own execute call.
	// Labels have to differ within a test where CountOf or Log is used to tell the tasks apart.
	UTestBTTask* AddTask(UBTCompositeNode* Parent, const char* Label, int32 Ticks, bool bSucceed = true)
	{
		UTestBTTask* Task = Parent->AddChild<UTestBTTask>();
		Task->Label = Label;
		Task->TicksToFinish = Ticks;
		Task->bSucceed = bSucceed;
		return Task;
	}

	class BehaviorTreeTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The classes are registered before the first object of the test is made. The event
			// log outlives a single test, so it is emptied here; otherwise CountOf would also
			// count events from an earlier test.
			RegisterBehaviorTreeTestClasses();
			EngineTest::ClearLog();
			Controller = SpawnController();
		}

		// Gives a controller that already possesses a pawn. Tests that compare runs, or that need
		// two brains at once, call this again so that no brain component or node memory is shared
		// with Controller.
		AAIController* SpawnController()
		{
			AAIController* NewController = World->SpawnActor<AAIController>();
			APawn* Pawn = World->SpawnActor<APawn>();
			NewController->Possess(Pawn);
			return NewController;
		}

		UBehaviorTree* NewTree()
		{
			return NewObject<UBehaviorTree>(GetTransientPackage());
		}

		// Runs Tree once on a tree component made for Runner (with the tree's blackboard).
		UBehaviorTreeComponent* RunSingle(AAIController* Runner, UBehaviorTree* Tree)
		{
			// RunBehaviorTree starts a looped run, so a single run needs its component built by
			// hand. It is registered and made the controller's brain before the start, because
			// tasks can execute within StartTree itself.
			UBehaviorTreeComponent* Brain = NewObject<UBehaviorTreeComponent>(Runner);
			Brain->RegisterComponent();
			Runner->SetBrainComponent(Brain);
			if (UBlackboardData* Board = Tree->GetBlackboardAsset())
			{
				// This has to come before StartTree, which refuses a tree whose blackboard the AI
				// does not have. Trees without a blackboard asset skip the step.
				UBlackboardComponent* Values = nullptr;
				EXPECT_TRUE(Runner->UseBlackboard(Board, Values));
			}
			EXPECT_TRUE(Brain->StartTree(*Tree, EBTExecutionMode::SingleRun));
			return Brain;
		}

		UBehaviorTreeComponent* TreeOf(AAIController* InController) const
		{
			return Cast<UBehaviorTreeComponent>(InController->GetBrainComponent());
		}

		EngineTest::FTestWorld World;
		AAIController* Controller = nullptr;
	};
}

TEST_F(BehaviorTreeTest, CompositeOutcomes)
{
	// One case: the outcomes of children a, b and c in order, the result the root should report
	// and how many of the children should get to execute. For {true, false, true} under a
	// sequence, a succeeds and b fails, so c is not reached and Executed is 2.
	struct FRow
	{
		const char* Name;
		bool bSelector;
		bool bResults[3];
		EBTNodeResult::Type Expected;
		int32 Executed;
	};
	const FRow Rows[] = {
		{"sequence all succeed", false, {true, true, true}, EBTNodeResult::Succeeded, 3},
		{"sequence stops at first failure", false, {true, false, true}, EBTNodeResult::Failed, 2},
		{"selector stops at first success", true, {false, true, false}, EBTNodeResult::Succeeded, 2},
		{"selector all fail", true, {false, false, false}, EBTNodeResult::Failed, 3},
	};
	for (const FRow& Row : Rows)
	{
		// The rows reuse the labels a, b and c, so the counts from the previous row must go first.
		EngineTest::ClearLog();
		UBehaviorTree* Tree = NewTree();
		// The casts give both branches one pointer type; the conditional operator finds no common
		// type for two sibling classes by itself.
		UBTCompositeNode* Root = Row.bSelector ? static_cast<UBTCompositeNode*>(Tree->CreateRoot<UBTComposite_Selector>())
											   : static_cast<UBTCompositeNode*>(Tree->CreateRoot<UBTComposite_Sequence>());
		// The tick counts mix a task that ends on a tick, one that ends at once and one that takes
		// two ticks, so a result has to travel up the tree both from within an execute call and
		// from a later tick.
		AddTask(Root, "a", 1, Row.bResults[0]);
		AddTask(Root, "b", 0, Row.bResults[1]);
		AddTask(Root, "c", 2, Row.bResults[2]);
		ASSERT_TRUE(Tree->InitializeTree()) << *Tree->GetLoadError();

		UBehaviorTreeComponent* Brain = RunSingle(SpawnController(), Tree);
		// The longest row needs one tick for a and two for c, so six leave some to spare. The
		// spare ticks also matter to the check below: a tree that wrongly looped would report more
		// than one finished run.
		World.Tick(6);
		EXPECT_FALSE(Brain->TreeHasBeenStarted()) << Row.Name;
		EXPECT_EQ(Brain->GetNumFinishedRuns(), 1) << Row.Name;
		EXPECT_EQ(Brain->GetLastRunResult(), Row.Expected) << Row.Name;
		EXPECT_EQ(CountOf("a:execute") + CountOf("b:execute") + CountOf("c:execute"), Row.Executed) << Row.Name;
	}
}

TEST_F(BehaviorTreeTest, NestedCompositeResultFlowsToItsParent)
{
	// Selector( Sequence(ok, fail), ok ): the inner sequence fails, so the selector runs its second child.
	UBehaviorTree* Tree = NewTree();
	UBTComposite_Selector* Root = Tree->CreateRoot<UBTComposite_Selector>();
	UBTComposite_Sequence* Inner = Root->AddChild<UBTComposite_Sequence>();
	AddTask(Inner, "inner-ok", 0);
	AddTask(Inner, "inner-fail", 1, false);
	AddTask(Root, "fallback", 0);
	ASSERT_TRUE(Tree->InitializeTree());
	UBehaviorTreeComponent* Brain = RunSingle(Controller, Tree);
	// Only inner-fail needs a tick; the other two tasks end as they execute. The remaining ticks
	// would show any extra run in the log.
	World.Tick(3);
	EXPECT_EQ(Brain->GetLastRunResult(), EBTNodeResult::Succeeded);
	// The whole log is compared, so both the order and the absence of further events are checked.
	// The cleanup entries come last, even for the inner sequence that ended earlier: node memory
	// lasts until the run is over, not until its branch is done.
	EXPECT_EQ(Log(), (std::vector<std::string>{"inner-ok:execute", "inner-ok:finished-succeeded", "inner-fail:execute",
		"inner-fail:finished-failed", "fallback:execute", "fallback:finished-succeeded", "inner-ok:cleanup", "inner-fail:cleanup",
		"fallback:cleanup"}));
}

TEST_F(BehaviorTreeTest, LoopedTreeStartsOverOnTheNextTick)
{
	UBehaviorTree* Tree = NewTree();
	UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
	AddTask(Root, "a", 1);
	AddTask(Root, "b", 2);
	ASSERT_TRUE(Tree->InitializeTree());
	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	UBehaviorTreeComponent* Brain = TreeOf(Controller);
	// No tick has passed yet: RunBehaviorTree executes the first task before it returns.
	EXPECT_EQ(CountOf("a:execute"), 1);
	// a: 1 tick, b: 2 ticks, then the restart tick executes a again.
	World.Tick(4);
	EXPECT_EQ(Brain->GetNumFinishedRuns(), 1);
	EXPECT_EQ(CountOf("a:execute"), 2);
	// Each further run takes four ticks: the restart, a, and b's two.
	World.Tick(7);
	// Runs end on ticks 3, 7 and 11. After 4 + 7 = 11 ticks the third has just ended and its
	// restart is still due, yet the tree counts as running between two runs.
	EXPECT_EQ(Brain->GetNumFinishedRuns(), 3);
	EXPECT_TRUE(Brain->IsRunning());
	// Node memory is kept from one loop to the next and is released when the tree stops, so no
	// cleanup is logged here.
	EXPECT_EQ(CountOf("a:cleanup"), 0);
}

TEST_F(BehaviorTreeTest, SafeStopWaitsForALatentAbortForcedStopDoesNot)
{
	// Both modes run the same latent task, each with its own tree and controller, so that the stop
	// mode is the only difference.
	for (const bool bForced : {false, true})
	{
		EngineTest::ClearLog();
		UBehaviorTree* Tree = NewTree();
		UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
		// A hundred ticks are far more than the test runs, so the task can end by the stop alone
		// and not by finishing its work.
		UTestBTTask* Slow = AddTask(Root, "slow", 100);
		Slow->bLatentAbort = true;
		ASSERT_TRUE(Tree->InitializeTree());
		AAIController* Runner = SpawnController();
		ASSERT_TRUE(Runner->RunBehaviorTree(Tree));
		UBehaviorTreeComponent* Brain = TreeOf(Runner);
		World.Tick(2);

		Brain->StopTree(bForced ? EBTStopMode::Forced : EBTStopMode::Safe);
		// The task is asked to abort in both modes. The forced stop differs in that it does not
		// wait when AbortTask answers InProgress.
		EXPECT_EQ(CountOf("slow:abort"), 1);
		if (!bForced)
		{
			EXPECT_TRUE(Brain->TreeHasBeenStarted());
			// With a safe stop the task stays in the Aborting state, and the tree keeps its memory
			// and active node, until the abort is reported as done.
			EXPECT_EQ(Brain->GetTaskStatus(Slow), EBTTaskStatus::Aborting);
			World.Tick(3);
			// No ticks while aborting; still waiting.
			EXPECT_TRUE(Brain->TreeHasBeenStarted());
			// This completes the pending stop within the call; the checks below follow without a
			// tick.
			Slow->FinishLatentAbort(*Brain);
		}
		EXPECT_FALSE(Brain->TreeHasBeenStarted()) << (bForced ? "forced" : "safe");
		// Exactly one finish and one cleanup are expected in either mode, so a forced stop may not
		// skip the notifications that a safe stop gives.
		EXPECT_EQ(CountOf("slow:finished-aborted"), 1);
		EXPECT_EQ(CountOf("slow:cleanup"), 1);
		EXPECT_EQ(Brain->GetActiveNode(), nullptr);
	}
}

TEST_F(BehaviorTreeTest, RestartAbortsTheActiveTaskAndRunsFromTheRoot)
{
	UBehaviorTree* Tree = NewTree();
	UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
	// The first task ends at once and the second stays active, so a restart from the root can be
	// told from a restart of the active task: only the former logs first:execute again.
	AddTask(Root, "first", 0);
	AddTask(Root, "second", 50);
	ASSERT_TRUE(Tree->InitializeTree());
	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	UBehaviorTreeComponent* Brain = TreeOf(Controller);
	World.Tick();
	// The second task aborts at once because bLatentAbort is off, so the restart completes inside
	// this call and the log can be compared without another tick.
	Brain->RestartTree();
	EXPECT_EQ(Log(), (std::vector<std::string>{"first:execute", "first:finished-succeeded", "second:execute", "second:abort",
		"second:finished-aborted", "first:execute", "first:finished-succeeded", "second:execute"}));
	// A run cut short by a restart does not count as finished. The log above has no cleanup
	// entries either, as the restart keeps the node memory.
	EXPECT_EQ(Brain->GetNumFinishedRuns(), 0);
}

TEST_F(BehaviorTreeTest, StartingAnotherTreeWhileALatentAbortRunsWaitsForIt)
{
	UBehaviorTree* Slow = NewTree();
	UTestBTTask* Latent = AddTask(Slow->CreateRoot<UBTComposite_Sequence>(), "slow", 100);
	Latent->bLatentAbort = true;
	UBehaviorTree* Quick = NewTree();
	AddTask(Quick->CreateRoot<UBTComposite_Sequence>(), "quick", 5);
	ASSERT_TRUE(Slow->InitializeTree());
	ASSERT_TRUE(Quick->InitializeTree());
	ASSERT_TRUE(Controller->RunBehaviorTree(Slow));
	UBehaviorTreeComponent* Brain = TreeOf(Controller);
	// The call succeeds although the new tree cannot start yet: the request is held until the old
	// tree's task has finished aborting. Until then the root tree is still the old one.
	ASSERT_TRUE(Controller->RunBehaviorTree(Quick));
	EXPECT_EQ(Brain->GetRootTree(), Slow);
	EXPECT_EQ(CountOf("quick:execute"), 0);
	// Ending the abort stops the old tree and starts the waiting one in the same call, so quick
	// has executed before the next line.
	Latent->FinishLatentAbort(*Brain);
	EXPECT_EQ(Brain->GetRootTree(), Quick);
	EXPECT_EQ(CountOf("quick:execute"), 1);
	// The component was reused.
	EXPECT_EQ(TreeOf(Controller), Brain);
}

TEST_F(BehaviorTreeTest, NodeMemoryIsKeptApartForTwoControllersOnOneTree)
{
	UBehaviorTree* Tree = NewTree();
	// Both controllers run this one node object, so anything that differs per run must live in
	// node memory and not in the node's fields. Ten ticks keep the task active throughout; a
	// finished task would execute again and reset its count.
	UTestBTTask* Task = AddTask(Tree->CreateRoot<UBTComposite_Sequence>(), "shared", 10);
	ASSERT_TRUE(Tree->InitializeTree());
	AAIController* Other = SpawnController();
	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	// The starts are staggered to give the two counters different values: the first controller
	// gets 3 + 2 = 5 ticks, the second only the last 2.
	World.Tick(3);
	ASSERT_TRUE(Other->RunBehaviorTree(Tree));
	World.Tick(2);

	const auto* MemoryA = reinterpret_cast<UTestBTTask::FMemory*>(TreeOf(Controller)->GetNodeMemory(Task));
	const auto* MemoryB = reinterpret_cast<UTestBTTask::FMemory*>(TreeOf(Other)->GetNodeMemory(Task));
	ASSERT_NE(MemoryA, nullptr);
	ASSERT_NE(MemoryB, nullptr);
	EXPECT_NE(MemoryA, MemoryB);
	EXPECT_EQ(MemoryA->Ticks, 5);
	EXPECT_EQ(MemoryB->Ticks, 2);
	EXPECT_EQ(MemoryA->InitializedMagic, UTestBTTask::Magic);
	// The mark shows that InitializeMemory ran on this block, and the missing dirty-memory entry
	// shows that the block was zero before that.
	EXPECT_EQ(CountOf("shared:dirty-memory"), 0);
	// The text comes from DescribeRuntimeValues, which must therefore be given the memory of this
	// controller and not that of the other one.
	EXPECT_NE(TreeOf(Controller)->GetDebugInfoString().Find(TEXT("ticks: 5")), INDEX_NONE) << *TreeOf(Controller)->GetDebugInfoString();

	// Stopping one leaves the other's memory alone.
	TreeOf(Other)->StopTree(EBTStopMode::Forced);
	// Memory is gone once the tree has stopped, so pointers such as MemoryB must not be read from
	// here on. That is why the last check fetches the block again.
	EXPECT_EQ(TreeOf(Other)->GetNodeMemory(Task), nullptr);
	World.Tick();
	EXPECT_EQ(reinterpret_cast<UTestBTTask::FMemory*>(TreeOf(Controller)->GetNodeMemory(Task))->Ticks, 6);
}

TEST_F(BehaviorTreeTest, MessageReachesTheWaitingTaskWithItsRequestId)
{
	UBehaviorTree* Tree = NewTree();
	// The tick count of 0 has no effect here: a task with WaitMessage set returns InProgress
	// before TicksToFinish is looked at.
	UTestBTTask* Waiting = AddTask(Tree->CreateRoot<UBTComposite_Sequence>(), "waiting", 0);
	Waiting->WaitMessage = UBrainComponent::AIMessage_MoveFinished;
	Waiting->WaitRequestID = FAIRequestID(7);
	ASSERT_TRUE(Tree->InitializeTree());
	UBehaviorTreeComponent* Brain = RunSingle(Controller, Tree);

	// Another name, another request: not delivered.
	FAIMessage::Send(Controller, FAIMessage(UBrainComponent::AIMessage_RepathFailed, Controller, FAIRequestID(7), true));
	FAIMessage::Send(Controller, FAIMessage(UBrainComponent::AIMessage_MoveFinished, Controller, FAIRequestID(8), true));
	// Messages are delivered on a tick, so without this one the check below would pass even if the
	// filter let them through.
	World.Tick();
	EXPECT_EQ(Brain->GetTaskStatus(Waiting), EBTTaskStatus::Active);

	// Queued until the next tick, then delivered once.
	FAIMessage::Send(Controller->GetPawn(), FAIMessage(UBrainComponent::AIMessage_MoveFinished, Controller, FAIRequestID(7), false));
	EXPECT_EQ(CountOf("waiting:message-failure"), 0);
	World.Tick();
	EXPECT_EQ(CountOf("waiting:message-failure"), 1);
	// The message carries false as its success flag, which fails the task, and with it the
	// sequence and the run.
	EXPECT_EQ(Brain->GetLastRunResult(), EBTNodeResult::Failed);
	EXPECT_FALSE(Brain->TreeHasBeenStarted());
}

TEST_F(BehaviorTreeTest, MessagesForAControllerThatIsGoneAreDropped)
{
	FScopedLogCapture Capture(false);
	AAIController* Gone = SpawnController();
	Gone->Destroy();
	FAIMessage::Send(Gone, FAIMessage(UBrainComponent::AIMessage_MoveFinished, nullptr, FAIRequestID(1), true));
	// The cast selects the overload that takes a brain component, which a bare nullptr could not
	// do. A null receiver has to be tolerated.
	FAIMessage::Send(static_cast<UBrainComponent*>(nullptr), FAIMessage(UBrainComponent::AIMessage_MoveFinished, nullptr));
	// A destroyed controller cannot own new tasks, so the factory returns null instead of a task
	// that would never be ticked.
	EXPECT_EQ(UAITask::NewAITask<UTestAITask>(*Gone), nullptr);
	World.Tick();
	EXPECT_EQ(CountOf("runs-ai-task:deactivated"), 0);
}

TEST_F(BehaviorTreeTest, NodeOwningAnAITaskHearsItsDeactivation)
{
	UBehaviorTree* Tree = NewTree();
	UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
	Root->AddChild<UTestBTTask_RunsAITask>();
	AddTask(Root, "after", 0);
	ASSERT_TRUE(Tree->InitializeTree());
	UBehaviorTreeComponent* Brain = RunSingle(Controller, Tree);
	UGameplayTasksComponent* Tasks = Controller->GetGameplayTasksComponent();
	// The AI task is already known without a tick, as the node creates and readies it while
	// executing. The check is fatal because the next line reads element 0.
	ASSERT_EQ(Tasks->GetKnownTasks().Num(), 1);
	const UGameplayTask* Task = Tasks->GetKnownTasks()[0];
	EXPECT_EQ(Task->GetInstanceName(), FName(TEXT("Behavior")));
	EXPECT_EQ(Task->GetPriority(), EAITaskPriority::High);
	// The owner is the controller that runs the logic, while the avatar is the pawn that acts in
	// the world.
	EXPECT_EQ(Task->GetOwnerActor(), Controller);
	EXPECT_EQ(Task->GetAvatarActor(), Controller->GetPawn());
	// UTestAITask ends on its second tick. Its deactivation finishes the node, which lets the
	// sequence go on to the task labelled after; the third tick is spare.
	World.Tick(3);
	EXPECT_EQ(CountOf("runs-ai-task:deactivated"), 1);
	EXPECT_EQ(CountOf("after:execute"), 1);
	EXPECT_EQ(Brain->GetLastRunResult(), EBTNodeResult::Succeeded);
}

TEST_F(BehaviorTreeTest, UnpossessStopsTheTreeAndStartLogicRunsItAgain)
{
	UBehaviorTree* Tree = NewTree();
	AddTask(Tree->CreateRoot<UBTComposite_Sequence>(), "idle", 100);
	ASSERT_TRUE(Tree->InitializeTree());
	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	UBehaviorTreeComponent* Brain = TreeOf(Controller);
	// The pawn is remembered before UnPossess so that the controller can take the same one back.
	APawn* Pawn = Controller->GetPawn();
	Controller->UnPossess();
	EXPECT_FALSE(Brain->TreeHasBeenStarted());
	EXPECT_EQ(CountOf("idle:abort"), 1);
	Controller->Possess(Pawn);
	// StartLogic is given no tree: the component still knows the one it ran before the stop, and
	// executes its first task at once.
	Brain->StartLogic();
	EXPECT_TRUE(Brain->IsRunning());
	EXPECT_EQ(CountOf("idle:execute"), 2);

	Brain->PauseLogic(TEXT("test"));
	EXPECT_FALSE(Brain->IsRunning());
	World.Tick(3);
	// The restart set the counter to 0, and three ticks while paused leave it there. The cast
	// holds because the only task in this tree is a UTestBTTask.
	EXPECT_EQ(reinterpret_cast<UTestBTTask::FMemory*>(Brain->GetNodeMemory(Brain->GetActiveNode()))->Ticks, 0);
	// Continue means that the task goes on where it was. The count of 1 after the next tick agrees
	// with that.
	EXPECT_EQ(Brain->ResumeLogic(TEXT("test")), EAILogicResuming::Continue);
	World.Tick();
	EXPECT_EQ(reinterpret_cast<UTestBTTask::FMemory*>(Brain->GetNodeMemory(Brain->GetActiveNode()))->Ticks, 1);
}

TEST_F(BehaviorTreeTest, TreeWithABlackboardGetsItFromRunBehaviorTree)
{
	UBlackboardData* Blackboard = NewObject<UBlackboardData>(GetTransientPackage());
	// The base class matches the object filter of UTestBTTask_KeySet, so the task's selector can
	// accept this key.
	Blackboard->AddKey<UBlackboardKeyType_Object>(FName(TEXT("Target")))->BaseClass = AActor::StaticClass();
	ASSERT_TRUE(Blackboard->Validate());
	UBehaviorTree* Tree = NewTree();
	// The asset is attached before InitializeTree, since the selector below holds only a key name
	// that must be looked up in it.
	Tree->SetBlackboardAsset(Blackboard);
	UBTComposite_Selector* Root = Tree->CreateRoot<UBTComposite_Selector>();
	Root->AddChild<UTestBTTask_KeySet>()->BlackboardKey.SelectedKeyName = FName(TEXT("Target"));
	AddTask(Root, "no-target", 0, false);
	ASSERT_TRUE(Tree->InitializeTree()) << *Tree->GetLoadError();

	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	UBlackboardComponent* Values = Controller->GetBlackboardComponent();
	ASSERT_NE(Values, nullptr);
	EXPECT_TRUE(Values->IsCompatibleWith(Blackboard));
	EXPECT_EQ(Values->GetBrainComponent(), Controller->GetBrainComponent());
	// With no target set, the first child fails at once and the selector falls through to this
	// one, so the first run has already failed when RunBehaviorTree returns.
	EXPECT_EQ(CountOf("no-target:execute"), 1);
	// The value is set before the next tick, which is when the loop starts over. From then on the
	// first child succeeds and the fallback is not executed again.
	Values->SetValueAsObject(FName(TEXT("Target")), Controller->GetPawn());
	World.Tick(2);
	EXPECT_EQ(CountOf("no-target:execute"), 1);
	EXPECT_EQ(TreeOf(Controller)->GetLastRunResult(), EBTNodeResult::Succeeded);

	// A tree component asked directly for a tree whose blackboard its AI lacks refuses to start.
	FScopedLogCapture Capture(false);
	AAIController* Bare = SpawnController();
	UBehaviorTreeComponent* BareBrain = NewObject<UBehaviorTreeComponent>(Bare);
	BareBrain->RegisterComponent();
	Bare->SetBrainComponent(BareBrain);
	// RunSingle calls UseBlackboard before this point; leaving that out is what makes the start
	// fail here.
	EXPECT_FALSE(BareBrain->StartTree(*Tree));
	EXPECT_TRUE(Capture.Contains(TEXT("needs the blackboard")));
}

TEST_F(BehaviorTreeTest, TheRunIsInTheVisualLogOfTheController)
{
	UBehaviorTree* Tree = NewTree();
	UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
	AddTask(Root, "a", 1)->NodeName = TEXT("First");
	AddTask(Root, "b", 1);
	ASSERT_TRUE(Tree->InitializeTree());
	// This tree gets a root but no InitializeTree call, which is the reason for its refusal later
	// on.
	UBehaviorTree* Refused = NewTree();
	Refused->CreateRoot<UBTComposite_Sequence>();

	// Nothing is kept while the visual logger does not record.
	FVisualLogger::Get().Clear();
	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	TreeOf(Controller)->StopTree(EBTStopMode::Forced);
	EXPECT_TRUE(FVisualLogger::Get().GetEntries().IsEmpty());

	FVisualLogger::Get().SetIsRecording(true);
	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	UBehaviorTreeComponent* Brain = TreeOf(Controller);
	// a ends on the first tick, b on the second; the third starts over with a.
	World.Tick(3);
	// The loop has just executed a again, so the abort entry names that task by its NodeName,
	// First, and not by its label.
	Brain->StopTree(EBTStopMode::Forced);
	{
		FScopedLogCapture Capture(false);
		EXPECT_FALSE(Brain->StartTree(*Refused));
	}
	// The entries are held in a local array, so they remain usable after the logger is cleared.
	// Recording is switched off again because the logger is global and would go on collecting in
	// later tests.
	const TArray<FVisualLogEntry> Entries = FVisualLogger::Get().GetEntriesFor(Controller, FName(TEXT("LogBehaviorTree")));
	FVisualLogger::Get().SetIsRecording(false);
	FVisualLogger::Get().Clear();

	const FString Path = Tree->GetPathName();
	// The list has one finished run and no entry for the loop's restart, so starting over is not
	// logged as a new start.
	const std::vector<std::string> Expected = {
		"Started " + std::string(*Path) + " (looped).",
		std::string(*Path) + " finished a run: Succeeded.",
		"Aborting First (forced stop).",
		"Stopped " + std::string(*Path) + ".",
		std::string(*Refused->GetPathName()) + " was refused at load (not initialised); nothing runs.",
	};
	std::vector<std::string> Texts;
	for (const FVisualLogEntry& Entry : Entries)
	{
		Texts.push_back(std::string(*Entry.Text));
	}
	EXPECT_EQ(Texts, Expected);
	// This check is fatal, unlike the comparison above, because the lines after it index entries 0
	// and 4.
	ASSERT_EQ(Entries.Num(), 5);
	EXPECT_EQ(Entries[0].Verbosity, ELogVerbosity::Log);
	EXPECT_EQ(Entries[4].Verbosity, ELogVerbosity::Error);
}
