// State trees loaded from JSON and run through execution contexts and UStateTreeComponent in a
// playing world: transitions, context and external data, bindings and their copy flags,
// parameters, the component's run control, the interval countdown and refused assets.
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/AIModuleClasses.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/EngineTestHelpers.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Object/UObject/Package.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeClasses.h"
#include "StateTree/StateTreeComponent.h"
#include "StateTree/StateTreeExecutionContext.h"
#include "StateTree/StateTreeExternalData.h"
#include "StateTree/StateTreeSchema.h"
#include "StateTree/StateTreeTaskBase.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Per-run state of the counter tasks. The task methods are const, so whatever changes while a
	// tree runs is kept here and reached through Context.GetInstanceData. Tests also cast
	// GetTaskInstanceMemory to this type, which holds only for tasks whose GetInstanceDataType
	// returns it.
	struct FTestTaskInstanceData
	{
		// Elapsed is left out of the property list: it is bookkeeping of Tick, while the listed
		// names are the ones the JSON of the tests can set or bind.
		KSTRUCT(FTestTaskInstanceData, KPROPERTY(Label), KPROPERTY(Ticks), KPROPERTY(bSucceed), KPROPERTY(Input), KPROPERTY(Output),
			KPROPERTY(Speed), KPROPERTY(Actor))
		FString Label;
		// Ends after this many ticks (0: never).
		int32 Ticks = 0;
		// Picks the result once Ticks is reached; it has no effect while Ticks is 0.
		bool bSucceed = true;
		int32 Input = 0;
		// Raised once per tick before anything is logged. A task lower in the tree that binds its
		// Input to this sees the count of the current tick if its properties are copied before
		// Tick.
		int32 Output = 0;
		float Speed = 0.f;
		AActor* Actor = nullptr;
		// Advances only when Ticks is above 0, because the condition in Tick short-circuits before
		// the increment.
		int32 Elapsed = 0;
		bool operator==(const FTestTaskInstanceData& Other) const = default;
	};

	// Joins label and event into one log line such as "a:enter". The tests count these exact
	// texts, so tasks of one tree need different labels to be told apart.
	void Record(const FString& Label, const char* Event) { EngineTest::Record(std::string(*Label) + ":" + Event); }

	// Counts ticks into Output, records the Input it sees on each tick as "<label>:in=<n>".
	struct FTestCounterTask : FStateTreeTaskBase
	{
		KSTRUCT(FTestCounterTask)
		const UScriptStruct* GetInstanceDataType() const override { return FTestTaskInstanceData::StaticStruct(); }
		// Stays Running even when Ticks is 1: the task can end only from Tick. Tests rely on this
		// when they expect Start to return Running.
		EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			Record(Context.GetInstanceData<FTestTaskInstanceData>(*this).Label, "enter");
			return EStateTreeRunStatus::Running;
		}
		void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			Record(Context.GetInstanceData<FTestTaskInstanceData>(*this).Label, "exit");
		}
		EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override
		{
			// Must be a reference. A copy would lose the counts after each call, and Ticks would
			// never be reached.
			FTestTaskInstanceData& Data = Context.GetInstanceData<FTestTaskInstanceData>(*this);
			++Data.Output;
			EngineTest::Record(std::string(*Data.Label) + ":in=" + std::to_string(Data.Input));
			// With Ticks 3, Elapsed becomes 1 and 2 on the first two ticks, which return Running;
			// the third makes it 3 and ends the task. The tick that ends the task is still counted
			// in Output and logged.
			if (Data.Ticks > 0 && ++Data.Elapsed >= Data.Ticks)
			{
				return Data.bSucceed ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
			}
			return EStateTreeRunStatus::Running;
		}
	};

	// Fails on entry.
	struct FTestFailOnEnterTask : FTestCounterTask
	{
		KSTRUCT(FTestFailOnEnterTask)
		EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			// Logged before failing, so a test can tell a state that was entered and failed from
			// one that was never entered. The "exit" line comes from the inherited ExitState.
			Record(Context.GetInstanceData<FTestTaskInstanceData>(*this).Label, "enter");
			return EStateTreeRunStatus::Failed;
		}
	};

	// The same, but bound properties are not copied before Tick or ExitState.
	struct FTestNoCopyTask : FTestCounterTask
	{
		KSTRUCT(FTestNoCopyTask)
		FTestNoCopyTask()
		{
			// Only these two flags differ from the counter task. The copy made on entry is not
			// switched off here, so a bound Input keeps its entry value for the whole stay in the
			// state.
			bShouldCopyBoundPropertiesOnTick = false;
			bShouldCopyBoundPropertiesOnExitState = false;
		}
	};

	// Stops the tree from its first Tick.
	struct FTestStopTask : FStateTreeTaskBase
	{
		KSTRUCT(FTestStopTask)
		EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override
		{
			// Has to come before Stop: stopping makes the active tasks exit and log, and the test
			// compares the order of the whole log.
			EngineTest::Record("stopper:tick");
			return Context.Stop(EStateTreeRunStatus::Stopped);
		}
	};

	// An empty class to be looked up by type. SetUp registers it before it creates the world, and
	// the collector test expects that world to hold an instance.
	class UTestStateTreeSubsystem : public UWorldSubsystem
	{
		KCLASS(UTestStateTreeSubsystem, UWorldSubsystem)
	};

	// No actor has this component from the start. A test that needs it adds it to the pawn, which
	// lets another test show what happens while required data is missing.
	class UTestStateTreeMarker : public UActorComponent
	{
		KCLASS(UTestStateTreeMarker, UActorComponent)
	};

	// Needs a world subsystem, a component and the pawn; records which it got.
	struct FTestExternalDataTask : FStateTreeAIActionTaskBase
	{
		KSTRUCT(FTestExternalDataTask)
		TStateTreeExternalDataHandle<UTestStateTreeSubsystem> Subsystem;
		TStateTreeExternalDataHandle<UTestStateTreeMarker> Marker;
		TStateTreeExternalDataHandle<APawn> Pawn;
		// Optional, unlike the three above, so the absence of a controller would not by itself
		// keep the tree from starting.
		TStateTreeExternalDataHandle<AAIController, EStateTreeExternalDataRequirement::Optional> Controller;
		// Asks for one item per handle, the optional one included; the loaded tree therefore lists
		// four external data descriptions. A handle that is not linked here has nothing to be
		// resolved with in EnterState.
		bool Link(FStateTreeLinker& Linker) override
		{
			Linker.LinkExternalData(Subsystem);
			Linker.LinkExternalData(Marker);
			Linker.LinkExternalData(Pawn);
			Linker.LinkExternalData(Controller);
			return true;
		}
		EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			// The three required items must be non-null. The controller is compared with what
			// GetAIController finds instead, so two nulls would also count as a match, in keeping
			// with its being optional.
			const bool bAll = Context.GetExternalDataPtr<UTestStateTreeSubsystem>(Subsystem) && Context.GetExternalDataPtr<UTestStateTreeMarker>(Marker)
				&& Context.GetExternalDataPtr<APawn>(Pawn) && Context.GetExternalDataPtr<AAIController>(Controller) == GetAIController(Context);
			EngineTest::Record(bAll ? "external:all" : "external:missing");
			return EStateTreeRunStatus::Running;
		}
	};

	// A task that is an object: its counters are its own members, and the instance memory looked
	// up for it is the object itself, not a separate data struct.
	class UTestScriptTask : public UStateTreeTaskBlueprintBase
	{
		KCLASS(UTestScriptTask, UStateTreeTaskBlueprintBase, KPROPERTY(FinishAfter), KPROPERTY(Seen))
	public:
		int32 FinishAfter = 2;
		int32 Seen = 0;
		void ReceiveTick(float DeltaTime) override
		{
			// With FinishAfter 3, Seen goes 1, 2, 3 and the third tick finishes the task. Using >=
			// also ends it on the first tick for a value of 0 or less.
			if (++Seen >= FinishAfter)
			{
				FinishTask(true);
			}
		}
	};

	// Used twice: written into the JSON as the id of "Start", and parsed again when a test marks
	// that parameter as overridden. Both have to be the same text, or the override would address
	// another parameter.
	constexpr const char* ParamID = "00000000000000000000000000000007";

	class StateTreeTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			RegisterAIModuleClasses();
			RegisterStateTreeClasses();
			// Task types must be registered before a tree is loaded, since the JSON names them by
			// text and an unknown name makes the tree refused. The tests write the names both with
			// and without the leading F.
			FStateTreeTaskRegistry::Register<FTestCounterTask>();
			FStateTreeTaskRegistry::Register<FTestNoCopyTask>();
			FStateTreeTaskRegistry::Register<FTestFailOnEnterTask>();
			FStateTreeTaskRegistry::Register<FTestExternalDataTask>();
			FStateTreeTaskRegistry::Register<FTestStopTask>();
			UTestStateTreeSubsystem::StaticClass();
			UTestStateTreeMarker::StaticClass();
			UTestScriptTask::StaticClass();
			ContentLoader::InstallLoaderHooks();
			// The log is shared by all tests of the process, so lines left by an earlier one would
			// spoil the counts.
			EngineTest::ClearLog();
			World = std::make_unique<EngineTest::FTestWorld>();
			Controller = (*World)->SpawnActor<AAIController>();
			Pawn = (*World)->SpawnActor<APawn>();
			// Links the two actors. The component tests depend on it, because the component finds
			// the pawn through its controller.
			Controller->Possess(Pawn);
		}
		// Controller and Pawn point to actors of this world and must not be used after it is gone.
		void TearDown() override { World.reset(); }

		// Writes the JSON as a content file, then loads it by object path: "ST_Delay" becomes
		// /Game/ST/ST_Delay.ST_Delay. A tree with errors still comes back as an object, so a
		// non-null result is not enough; callers also check IsReadyToRun.
		UStateTree* Load(const std::string& Name, const std::string& Json, FString* OutError = nullptr)
		{
			Project.Write("Content/ST/" + Name + ".json", Json);
			return LoadObject<UStateTree>(nullptr, FString::Printf(TEXT("/Game/ST/%s.%s"), Name.c_str(), Name.c_str()), OutError);
		}

		// Wraps States in a whole asset. The text goes between the brackets unchanged, so the
		// caller supplies the commas between states. Every tree gets the parameters "Start" (40,
		// with a fixed id) and "Speed" (1.5, without one), which bindings may name. States without
		// a "Parent" entry lie under the first one.
		static std::string Tree(const std::string& States, const std::string& Schema = R"({ "$Class": "StateTreeAIComponentSchema", "ContextActorClass": "/Script/Engine.Pawn" })")
		{
			return std::string(R"({ "$Class": "/Script/StateTreeModule.StateTree", "Schema": )") + Schema
				+ R"(, "Parameters": [ { "Name": "Start", "Type": "Int", "Value": "40", "ID": ")" + ParamID
				+ R"(" }, { "Name": "Speed", "Type": "Float", "Value": "1.5" } ], "States": [ )" + States + " ] }";
		}

		// A context on Controller with the AI schema's data.
		void FillContext(FStateTreeExecutionContext& Context) const
		{
			// Both items are required: with either one left out, Start fails before any task is
			// entered. "Actor" is the pawn, not the controller that owns the context.
			Context.SetContextDataByName(FName(TEXT("AIController")), FStateTreeDataView(Controller));
			Context.SetContextDataByName(FName(TEXT("Actor")), FStateTreeDataView(Pawn));
		}

		// Declared before World, so it is destroyed after it and the content files outlive the
		// world that loaded them.
		EngineTest::FTempProject Project;
		std::unique_ptr<EngineTest::FTestWorld> World;
		AAIController* Controller = nullptr;
		APawn* Pawn = nullptr;
	};

	// Builds the JSON of one task. Name is what bindings and GetTaskInstanceMemory refer to, while
	// the "Label" inside Values is what appears in the log. Bindings map a property of this task
	// to a source such as "Counter.Output", "Parameters.Start" or "Context.Actor". Values are
	// written as strings, numbers and booleans too.
	std::string Task(const std::string& Name, const std::string& Values, const std::string& Bindings = "{}", const std::string& Type = "TestCounterTask")
	{
		return R"({ "Name": ")" + Name + R"(", "Type": ")" + Type + R"(", "Values": )" + Values + R"(, "Bindings": )" + Bindings + " }";
	}
}

TEST_F(StateTreeTest, TransitionTable)
{
	struct FRow
	{
		const char* Trigger;
		bool bSucceed;
		const char* Type;
		// Expected afterwards: the run status and the active leaf (None when the tree ended).
		EStateTreeRunStatus Status;
		const TCHAR* Leaf;
		int32 EntriesOfA;
	};
	// When the trigger does not match the result, no transition is taken and the tree ends with
	// the result of the task: OnStateSucceeded with a failing task gives Failed. "Parent" leads to
	// Root, which enters its first child again, so A is entered twice.
	const FRow Rows[] = {
		{"OnStateCompleted", true, "GotoState", EStateTreeRunStatus::Running, TEXT("B"), 1},
		{"OnStateCompleted", false, "GotoState", EStateTreeRunStatus::Running, TEXT("B"), 1},
		{"OnStateSucceeded", true, "GotoState", EStateTreeRunStatus::Running, TEXT("B"), 1},
		{"OnStateSucceeded", false, "GotoState", EStateTreeRunStatus::Failed, nullptr, 1},
		{"OnStateFailed", false, "GotoState", EStateTreeRunStatus::Running, TEXT("B"), 1},
		{"OnStateFailed", true, "GotoState", EStateTreeRunStatus::Succeeded, nullptr, 1},
		{"OnStateCompleted", true, "Parent", EStateTreeRunStatus::Running, TEXT("A"), 2},
		{"OnStateCompleted", true, "Succeeded", EStateTreeRunStatus::Succeeded, nullptr, 1},
		{"OnStateCompleted", true, "Failed", EStateTreeRunStatus::Failed, nullptr, 1},
		{"OnStateSucceeded", true, "Failed", EStateTreeRunStatus::Failed, nullptr, 1},
	};
	int32 RowIndex = 0;
	for (const FRow& Row : Rows)
	{
		EngineTest::ClearLog();
		// Each row gets an asset name of its own, so no row can meet the tree loaded by an earlier
		// one.
		const std::string Name = "ST_Transition" + std::to_string(RowIndex++);
		UStateTree* StateTree = Load(Name, Tree(R"({ "Name": "Root" },
			{ "Name": "A", "Tasks": [ )" + Task("TaskA", std::string(R"({ "Label": "a", "Ticks": "1", "bSucceed": ")") + (Row.bSucceed ? "true" : "false") + R"(" })")
			+ R"( ], "Transitions": [ { "Trigger": ")" + Row.Trigger + R"(", "Type": ")" + Row.Type + R"(", "State": "B" } ] },
			{ "Name": "B", "Tasks": [ )" + Task("TaskB", R"({ "Label": "b" })") + R"( ] })"));
		ASSERT_NE(StateTree, nullptr);
		ASSERT_TRUE(StateTree->IsReadyToRun()) << *StateTree->GetLoadError();
		// Declared before the context, which works on it and must not outlive it. The test reads
		// the outcome from here.
		FStateTreeInstanceData Instance;
		FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
		FillContext(Context);
		ASSERT_EQ(Context.Start(), EStateTreeRunStatus::Running);
		EXPECT_EQ(Instance.GetActiveStateNames(), (TArray<FName>{FName(TEXT("Root")), FName(TEXT("A"))}));
		// A single tick does it all: TaskA has Ticks 1, so it finishes, its state completes and
		// the transition is taken within the same call.
		Context.Tick(0.1f);
		EXPECT_EQ(Instance.GetRunStatus(), Row.Status) << Row.Trigger << " " << Row.Type << " " << Row.bSucceed;
		const TArray<FName> Active = Instance.GetActiveStateNames();
		// A null Leaf means the tree ended, and then not even Root stays active. Otherwise the
		// path is Root plus one leaf, which is why index 1 is the leaf.
		if (Row.Leaf)
		{
			ASSERT_EQ(Active.Num(), 2) << Row.Trigger << " " << Row.Type;
			EXPECT_EQ(Active[1], FName(Row.Leaf)) << Row.Trigger << " " << Row.Type;
		}
		else
		{
			EXPECT_TRUE(Active.IsEmpty()) << Row.Trigger << " " << Row.Type;
		}
		EXPECT_EQ(EngineTest::CountOf("a:enter"), Row.EntriesOfA) << Row.Trigger << " " << Row.Type;
		// One exit in every row, also for "Parent": the first stay in A was left, the second is
		// still going on.
		EXPECT_EQ(EngineTest::CountOf("a:exit"), 1) << Row.Trigger << " " << Row.Type;
	}
}

TEST_F(StateTreeTest, TaskStoppingTheTreeFromItsTickEndsTheTick)
{
	// The root's task ticks first and stops the tree: the leaf's task exits and is not ticked after.
	UStateTree* StateTree = Load("ST_StopFromTick", Tree(R"({ "Name": "Root", "Tasks": [ { "Name": "Stopper", "Type": "TestStopTask" } ] },
		{ "Name": "Leaf", "Tasks": [ )" + Task("Leaf", R"({ "Label": "leaf" })") + R"( ] })"));
	ASSERT_NE(StateTree, nullptr);
	ASSERT_TRUE(StateTree->IsReadyToRun()) << *StateTree->GetLoadError();
	FStateTreeInstanceData Instance;
	FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
	FillContext(Context);
	ASSERT_EQ(Context.Start(), EStateTreeRunStatus::Running);
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Stopped);
	// The whole log is compared, so a "leaf:in=0" line would fail the test: that is how it shows
	// that the leaf was not ticked after the stop. The stopper itself logs neither entry nor exit.
	EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"leaf:enter", "stopper:tick", "leaf:exit"}));
	EXPECT_TRUE(Instance.GetActiveStateNames().IsEmpty());
	// A tick on a tree that has ended reports the old status again and runs no task, so the
	// stopper count stays at 1.
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Stopped);
	EXPECT_EQ(EngineTest::CountOf("stopper:tick"), 1);
}

TEST_F(StateTreeTest, BindingsFromParametersContextAndTasksAboveFollowTheCopyFlags)
{
	UStateTree* StateTree = Load("ST_Bindings", Tree(R"({ "Name": "Root", "Tasks": [ )" + Task("Counter", R"({ "Label": "counter" })") + R"( ] },
		{ "Name": "Leaf", "Tasks": [ )"
		+ Task("Copy", R"({ "Label": "copy" })", R"({ "Input": "Counter.Output", "Speed": "Parameters.Speed", "Actor": "Context.Actor" })") + ", "
		+ Task("NoCopy", R"({ "Label": "nocopy" })", R"({ "Input": "Counter.Output" })", "TestNoCopyTask") + ", "
		+ Task("FromParam", R"({ "Label": "param" })", R"({ "Input": "Parameters.Start" })") + R"( ] })"));
	ASSERT_NE(StateTree, nullptr);
	ASSERT_TRUE(StateTree->IsReadyToRun()) << *StateTree->GetLoadError();
	FStateTreeInstanceData Instance;
	FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
	FillContext(Context);
	ASSERT_EQ(Context.Start(), EStateTreeRunStatus::Running);
	// Looked up by the task name, not its label. The cast is unchecked and fits because "Copy" is
	// a counter task.
	const auto* Copy = static_cast<const FTestTaskInstanceData*>(Instance.GetTaskInstanceMemory(FName(TEXT("Copy"))));
	ASSERT_NE(Copy, nullptr);
	// Checked before the first tick: bindings are already copied when the state is entered.
	EXPECT_EQ(Copy->Actor, Pawn);
	EXPECT_FLOAT_EQ(Copy->Speed, 1.5f);
	Context.Tick(0.1f);
	Context.Tick(0.1f);
	// The counter (above) ticks first, so a copy before Tick sees this tick's count; without copies the
	// value stays what it was on entry (0).
	EXPECT_EQ(EngineTest::CountOf("copy:in=1"), 1);
	EXPECT_EQ(EngineTest::CountOf("copy:in=2"), 1);
	EXPECT_EQ(EngineTest::CountOf("nocopy:in=0"), 2);
	// Start was called without parameters of its own, so the default of the tree, 40, is what the
	// binding delivers.
	EXPECT_EQ(EngineTest::CountOf("param:in=40"), 2);
}

TEST_F(StateTreeTest, ContextDataByNameAndTypeAndARequiredItemMissing)
{
	UStateTree* StateTree = Load("ST_Context", Tree(R"({ "Name": "Root", "Tasks": [ )" + Task("Only", R"({ "Label": "only" })") + " ] }"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun());
	FScopedLogCapture Capture(false);
	FStateTreeInstanceData Instance;
	FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
	EXPECT_FALSE(Context.SetContextDataByName(FName(TEXT("Nope")), FStateTreeDataView(Pawn)));
	// A controller is not a pawn.
	EXPECT_FALSE(Context.SetContextDataByName(FName(TEXT("Actor")), FStateTreeDataView(Controller)));
	EXPECT_TRUE(Context.SetContextDataByName(FName(TEXT("Actor")), FStateTreeDataView(Pawn)));
	EXPECT_EQ(Context.GetContextDataByName(FName(TEXT("Actor"))).GetObject(), Pawn);
	// Only "Actor" is set at this point; "AIController" is still missing.
	EXPECT_FALSE(Context.AreContextDataViewsValid());
	EXPECT_EQ(Context.Start(), EStateTreeRunStatus::Failed);
	EXPECT_TRUE(Capture.Contains(TEXT("missing required context data")));
	EXPECT_EQ(EngineTest::CountOf("only:enter"), 0);
	// A refused start leaves the instance Unset, not Failed, although Start itself returned
	// Failed. The same context can therefore be started once the missing item is supplied, as
	// happens next.
	EXPECT_EQ(Instance.GetRunStatus(), EStateTreeRunStatus::Unset);
	EXPECT_TRUE(Context.SetContextDataByName(FName(TEXT("AIController")), FStateTreeDataView(Controller)));
	EXPECT_EQ(Context.Start(), EStateTreeRunStatus::Running);
	EXPECT_EQ(EngineTest::CountOf("only:enter"), 1);
}

TEST_F(StateTreeTest, ComponentFillsContextAndEachKindOfExternalData)
{
	UStateTree* StateTree = Load("ST_External",
		Tree(R"({ "Name": "Root", "Tasks": [ { "Name": "Needs", "Type": "FTestExternalDataTask" } ] })"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun()) << (StateTree ? *StateTree->GetLoadError() : TEXT("not loaded"));
	// The optional controller counts here too: a description is listed for each linked handle,
	// whether required or not.
	EXPECT_EQ(StateTree->GetExternalDataDescs().Num(), 4);

	// Without the marker component the required data is missing: nothing starts.
	FScopedLogCapture Capture(false);
	UStateTreeComponent* Brain = NewObject<UStateTreeComponent>(Controller);
	// Keeps registration from starting the logic, so that the explicit StartLogic below is the one
	// being tested.
	Brain->bStartLogicAutomatically = false;
	Brain->RegisterComponent();
	Brain->SetStateTree(StateTree);
	Brain->StartLogic();
	EXPECT_FALSE(Brain->IsRunning());
	EXPECT_EQ(EngineTest::CountOf("external:all"), 0);

	// Placed on the pawn while the component sits on the controller: the start can succeed only if
	// components of the pawn are searched as well.
	UTestStateTreeMarker* Marker = NewObject<UTestStateTreeMarker>(Pawn);
	Marker->RegisterComponent();
	// The same component is simply started again. The external data is gathered anew on each
	// start, so the earlier failure leaves no trace.
	Brain->StartLogic();
	EXPECT_TRUE(Brain->IsRunning()) << *Capture.ToString();
	EXPECT_EQ(EngineTest::CountOf("external:all"), 1);
}

TEST_F(StateTreeTest, TwoContextsOnOneInstanceKeepTheirOwnExternalData)
{
	UStateTree* StateTree = Load("ST_ExternalTwice",
		Tree(R"({ "Name": "Root", "Tasks": [ { "Name": "Needs", "Type": "FTestExternalDataTask" } ] })"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun()) << (StateTree ? *StateTree->GetLoadError() : TEXT("not loaded"));
	NewObject<UTestStateTreeMarker>(Pawn)->RegisterComponent();
	// Serves only as the target of the callback. It is neither registered nor given a tree, and
	// one callback is enough for all the contexts below.
	UStateTreeComponent* Gatherer = NewObject<UStateTreeComponent>(Controller);
	const FOnCollectStateTreeExternalData Collect = FOnCollectStateTreeExternalData::CreateUObject(Gatherer, &UStateTreeComponent::CollectExternalData);
	FStateTreeInstanceData Instance;
	{
		FStateTreeExecutionContext Outer(*Controller, *StateTree, Instance);
		FillContext(Outer);
		Outer.SetCollectExternalDataCallback(Collect);
		ASSERT_EQ(Outer.Start(), EStateTreeRunStatus::Running);
		EXPECT_EQ(EngineTest::CountOf("external:all"), 1);
		{
			// A context made while the first is alive (a task stopping the tree from inside a tick, say).
			FStateTreeExecutionContext Inner(*Controller, *StateTree, Instance);
			// Sharing the instance does not share the views: the new context has none until it
			// gathers them itself.
			EXPECT_FALSE(Inner.AreExternalDataViewsValid());
			EXPECT_TRUE(Outer.AreExternalDataViewsValid());
			Inner.SetCollectExternalDataCallback(Collect);
			EXPECT_TRUE(Inner.CollectAndValidateExternalData());
			EXPECT_TRUE(Outer.AreExternalDataViewsValid());
		}
		// Checked again after the inner context is destroyed, since its clean-up must not clear
		// the views of the outer one, which may be in the middle of a tick.
		EXPECT_TRUE(Outer.AreExternalDataViewsValid());
	}
	// The next context of the instance starts from empty views again, and gathers them anew.
	FStateTreeExecutionContext Next(*Controller, *StateTree, Instance);
	EXPECT_FALSE(Next.AreExternalDataViewsValid());
	Next.SetCollectExternalDataCallback(Collect);
	EXPECT_TRUE(Next.CollectAndValidateExternalData());
}

TEST_F(StateTreeTest, TheSharedCollectorGivesEachItemOnlyAnObjectOfItsClass)
{
	NewObject<UTestStateTreeMarker>(Pawn)->RegisterComponent();
	FStateTreeExternalDataSources Sources;
	Sources.World = World->Get();
	// The two owners are places to look for components. The marker is on the pawn in slot 1 only,
	// so the search has to go past the controller in slot 0.
	Sources.ComponentOwners[0] = Controller;
	Sources.ComponentOwners[1] = Pawn;
	Sources.Pawn = Pawn;
	Sources.AIController = Controller;
	Sources.Actor = Pawn;
	const FGuid NoId;
	// Views are matched to descriptions by position, so the indices used below follow this order:
	// 3 is the character, 6 the payload.
	const TArray<FStateTreeExternalDataDesc> Descs = {
		FStateTreeExternalDataDesc(FName(TEXT("Subsystem")), UTestStateTreeSubsystem::StaticClass(), NoId),
		FStateTreeExternalDataDesc(FName(TEXT("Marker")), UTestStateTreeMarker::StaticClass(), NoId),
		FStateTreeExternalDataDesc(FName(TEXT("Pawn")), APawn::StaticClass(), NoId),
		FStateTreeExternalDataDesc(FName(TEXT("Character")), ACharacter::StaticClass(), NoId),
		FStateTreeExternalDataDesc(FName(TEXT("Controller")), AAIController::StaticClass(), NoId),
		FStateTreeExternalDataDesc(FName(TEXT("Actor")), AActor::StaticClass(), NoId),
		FStateTreeExternalDataDesc(FName(TEXT("Payload")), FStateTreeParameterDesc::StaticStruct(), NoId),
	};
	FStateTreeParameterDesc Payload;
	TArray<FStateTreeDataView> Views;
	// Collect wants exactly as many views as descriptions and does not grow the array itself.
	Views.SetNum(Descs.Num());
	// Views of earlier gatherings: a kind the collector answers is replaced, another is left.
	Views[3] = FStateTreeDataView(Pawn);
	Views[6] = FStateTreeDataView(FStateTreeParameterDesc::StaticStruct(), &Payload);
	// True even though no character can be supplied. The result does not mean that every view was
	// filled; whether a required item is missing has to be checked separately.
	ASSERT_TRUE(StateTreeExternalData::Collect(Sources, Descs, Views));
	EXPECT_EQ(Views[0].GetObject(), World->Get()->GetSubsystemBase(UTestStateTreeSubsystem::StaticClass()));
	EXPECT_NE(Views[0].GetObject(), nullptr);
	EXPECT_EQ(Views[1].GetObject(), Pawn->FindComponentByClass(UTestStateTreeMarker::StaticClass())) << "found on the second owner";
	EXPECT_EQ(Views[2].GetObject(), Pawn);
	EXPECT_FALSE(Views[3].IsValid()) << "the pawn is no character";
	EXPECT_EQ(Views[4].GetObject(), Controller);
	EXPECT_EQ(Views[5].GetObject(), Pawn);
	EXPECT_EQ(Views[6].Memory, &Payload);

	// One view short: refused, nothing touched.
	TArray<FStateTreeDataView> Short;
	// Six views for seven descriptions. All must still be invalid afterwards, which shows that the
	// sizes are compared before the first view is written.
	Short.SetNum(Descs.Num() - 1);
	EXPECT_FALSE(StateTreeExternalData::Collect(Sources, Descs, Short));
	for (const FStateTreeDataView& View : Short)
	{
		EXPECT_FALSE(View.IsValid());
	}
}

TEST_F(StateTreeTest, ComponentContextFollowsTheControllersPawn)
{
	UStateTree* StateTree = Load("ST_FollowPawn", Tree(R"({ "Name": "Root", "Tasks": [ )"
		+ Task("Work", R"({ "Label": "work" })", R"({ "Actor": "Context.Actor" })") + R"( ] })"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun()) << (StateTree ? *StateTree->GetLoadError() : TEXT("not loaded"));
	UStateTreeComponent* Brain = NewObject<UStateTreeComponent>(Controller);
	Brain->bStartLogicAutomatically = false;
	Brain->RegisterComponent();
	Brain->SetStateTree(StateTree);
	Brain->StartLogic();
	ASSERT_TRUE(Brain->IsRunning());
	// Kept across all the ticks below. That works because the logic is never restarted in this
	// test, so the same instance memory stays in use.
	const auto* Work = static_cast<const FTestTaskInstanceData*>(Brain->GetInstanceData().GetTaskInstanceMemory(FName(TEXT("Work"))));
	ASSERT_NE(Work, nullptr);
	// Ticks the component directly and not through the world, so each call is exactly one tick and
	// Output can be read as the number of ticks that ran.
	Brain->TickComponent(0.1f, LEVELTICK_All, nullptr);
	EXPECT_EQ(Work->Actor, Pawn);
	EXPECT_EQ(Work->Output, 1);

	// Another pawn: the next tick binds it.
	APawn* Other = (*World)->SpawnActor<APawn>();
	Controller->Possess(Other);
	Brain->TickComponent(0.1f, LEVELTICK_All, nullptr);
	EXPECT_EQ(Work->Actor, Other);
	EXPECT_EQ(Work->Output, 2);

	// No pawn (with the logic kept running on unpossession): the required actor is missing and the
	// tree does not tick; it goes on with the pawn back.
	Controller->bStopAILogicOnUnposses = false;
	Controller->UnPossess();
	Brain->TickComponent(0.1f, LEVELTICK_All, nullptr);
	EXPECT_EQ(Work->Output, 2);
	Controller->Possess(Pawn);
	Brain->TickComponent(0.1f, LEVELTICK_All, nullptr);
	EXPECT_EQ(Work->Actor, Pawn);
	// 3 and not 1: the run was continued, since a new start would have begun counting afresh.
	EXPECT_EQ(Work->Output, 3);
}

TEST_F(StateTreeTest, ComponentStartTickPauseStopCarryTheRunStatus)
{
	UStateTree* StateTree = Load("ST_Component", Tree(R"({ "Name": "Root", "Tasks": [ )"
		+ Task("Work", R"({ "Label": "work", "Ticks": "3", "bSucceed": "false" })") + R"( ] })"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun());
	FVisualLogger::Get().Clear();
	// Switched on before the component is registered, because registration already starts the tree
	// and its "Started" entry would be missed otherwise.
	FVisualLogger::Get().SetIsRecording(true);
	UStateTreeComponent* Brain = NewObject<UStateTreeComponent>(Controller);
	// Set before registration: the logic starts automatically when the component is registered,
	// and needs its tree by then.
	Brain->SetStateTree(StateTree);
	Brain->RegisterComponent();
	// Started automatically at BeginPlay (the world already plays).
	EXPECT_TRUE(Brain->IsRunning());
	EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
	World->Tick(1);
	Brain->PauseLogic(TEXT("test"));
	World->Tick(5);
	// One line from the tick before the pause and none from the five frames during it. Input is
	// not bound, so it reads 0.
	EXPECT_EQ(EngineTest::CountOf("work:in=0"), 1);
	EXPECT_EQ(Brain->ResumeLogic(TEXT("test")), EAILogicResuming::Continue);
	// The paused frames did not count towards Ticks 3: one tick before the pause and two now make
	// three, and with bSucceed false and no transition the tree ends as Failed.
	World->Tick(2);
	EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
	EXPECT_FALSE(Brain->IsRunning());
	EXPECT_EQ(EngineTest::CountOf("work:exit"), 1);

	// A tree that has failed can be started again. This second run is ended from outside by
	// StopLogic, which brings the exits to 2.
	Brain->StartLogic();
	EXPECT_TRUE(Brain->IsRunning());
	Brain->StopLogic(TEXT("test"));
	EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Stopped);
	EXPECT_EQ(EngineTest::CountOf("work:exit"), 2);

	// The run is in the visual log of the controller.
	TArray<FString> Texts;
	for (const FVisualLogEntry& Entry : FVisualLogger::Get().GetEntriesFor(Controller, FName(TEXT("LogStateTree"))))
	{
		Texts.Add(Entry.Text);
	}
	// The logger is shared by the whole process. It is reset before the assertion below, which
	// would leave the test on failure and keep the recording on.
	FVisualLogger::Get().SetIsRecording(false);
	FVisualLogger::Get().Clear();
	// Two runs with a start and an end each make four entries. The start of the second run, at
	// index 2, is not compared.
	ASSERT_EQ(Texts.Num(), 4);
	EXPECT_EQ(Texts[0], FString(TEXT("Started /Game/ST/ST_Component.ST_Component: Running.")));
	EXPECT_EQ(Texts[1], FString(TEXT("/Game/ST/ST_Component.ST_Component finished: Failed.")));
	EXPECT_EQ(Texts[3], FString(TEXT("Stopped /Game/ST/ST_Component.ST_Component (test).")));
}

TEST_F(StateTreeTest, ParametersFollowTheTreeUnlessOverriddenAfterSyncParameters)
{
	UStateTree* StateTree = Load("ST_Params", Tree(R"({ "Name": "Root", "Tasks": [ )"
		+ Task("P", R"({ "Label": "p" })", R"({ "Input": "Parameters.Start", "Speed": "Parameters.Speed" })") + " ] }"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun());
	FGuid StartID;
	ASSERT_TRUE(StateTreeGuid::Parse(FString(ParamID), StartID));

	FStateTreeReference Reference;
	Reference.SetStateTree(StateTree);
	EXPECT_EQ(Reference.GetParameters().GetInt(FName(TEXT("Start"))), 40);
	// Both parameters are changed, but only "Start" is marked as overridden below. The difference
	// after SyncParameters comes from that mark alone, not from the values.
	Reference.GetMutableParameters().SetInt(FName(TEXT("Start")), 7);
	Reference.GetMutableParameters().SetFloat(FName(TEXT("Speed")), 9.0);
	// Addresses the parameter by its id, not its name, so the id parsed above must be the one in
	// the JSON.
	Reference.SetPropertyOverridden(StartID, true);
	Reference.SyncParameters();
	// The overridden one keeps its value; the other goes back to the tree's default.
	EXPECT_EQ(Reference.GetParameters().GetInt(FName(TEXT("Start"))), 7);
	EXPECT_DOUBLE_EQ(Reference.GetParameters().GetFloat(FName(TEXT("Speed"))), 1.5);
	// The type has to fit: "Start" is an Int, so setting it as a float is refused.
	EXPECT_FALSE(Reference.GetMutableParameters().SetFloat(FName(TEXT("Start")), 1.0));

	FStateTreeInstanceData Instance;
	FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
	FillContext(Context);
	// Hands over the parameters of the reference for this run, together with a seed the instance
	// must keep.
	Context.Start(&Reference.GetParameters(), 12345);
	EXPECT_EQ(Instance.GetRandomSeed(), 12345);
	const auto* Data = static_cast<const FTestTaskInstanceData*>(Instance.GetTaskInstanceMemory(FName(TEXT("P"))));
	// 7 from the reference and not the 40 of the tree: bindings to "Parameters" read what was
	// passed to Start.
	EXPECT_EQ(Data->Input, 7);
	EXPECT_FLOAT_EQ(Data->Speed, 1.5f);
}

TEST_F(StateTreeTest, ScriptTaskRunsAsItsOwnInstance)
{
	UStateTree* StateTree = Load("ST_Script", Tree(R"({ "Name": "Root", "Tasks": [ { "Name": "S", "Type": "TestScriptTask", "Values": { "FinishAfter": "3" } } ],
		"Transitions": [ { "Trigger": "OnStateSucceeded", "Type": "Succeeded" } ] })"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun()) << (StateTree ? *StateTree->GetLoadError() : TEXT(""));
	FStateTreeInstanceData Instance;
	FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
	FillContext(Context);
	Context.Start();
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Running);
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Running);
	// The third call of ReceiveTick finishes the task, and the transition on success then ends the
	// tree in the same tick.
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Succeeded);
	// For a script task the memory is the object itself, so the cast goes to its class and not to
	// a data struct.
	const auto* Object = static_cast<UTestScriptTask*>(Instance.GetTaskInstanceMemory(FName(TEXT("S"))));
	EXPECT_EQ(Object->Seen, 3);
}

TEST_F(StateTreeTest, IntervalCountdown)
{
	// After firing, the full 0.5 is waited again: three frames of 0.2 leave 0.3, 0.1 and -0.1, so
	// frame 3 fires. The overshoot is not carried over; if the 0.2 of frame 0 were, frame 2 would
	// fire already.
	FIntervalCountdown Countdown(0.5f);
	TArray<int32> Fired;
	for (int32 Frame = 0; Frame < 8; ++Frame)
	{
		if (Countdown.Tick(0.2f))
		{
			Fired.Add(Frame);
		}
	}
	// The first frame fires at once (time left starts at 0), then every third frame.
	EXPECT_EQ(Fired, (TArray<int32>{0, 3, 6}));
	// Without an interval there is nothing to wait for, and each tick fires.
	FIntervalCountdown EveryTick;
	EXPECT_TRUE(EveryTick.Tick(0.1f));
	EXPECT_TRUE(EveryTick.Tick(0.1f));
}

TEST_F(StateTreeTest, BadAssetsAreRefusedAndStartingOneDoesNothing)
{
	struct FRow
	{
		const char* Name;
		std::string States;
		const TCHAR* Reason;
	};
	// Each row has a single defect, and Reason is only a part of the expected message. In
	// ST_TaskBelow the source exists but belongs to a child state; a binding may read only from
	// tasks above. In ST_WrongBindingType an Int parameter is bound to the text property Label.
	const FRow Rows[] = {
		{"ST_UnknownTask", R"({ "Name": "Root", "Tasks": [ { "Name": "X", "Type": "NoSuchTask" } ] })", TEXT("unknown task type 'NoSuchTask'")},
		{"ST_MissingBindingTarget", R"({ "Name": "Root", "Tasks": [ )" + Task("X", "{}", R"({ "Nope": "Parameters.Start" })") + " ] }",
			TEXT("missing property 'Nope'")},
		{"ST_WrongBindingType", R"({ "Name": "Root", "Tasks": [ )" + Task("X", "{}", R"({ "Label": "Parameters.Start" })") + " ] }",
			TEXT("type does not fit")},
		{"ST_MissingState", R"({ "Name": "Root", "Transitions": [ { "Type": "GotoState", "State": "Gone" } ] })", TEXT("missing state 'Gone'")},
		{"ST_SchemaLacksItem", R"({ "Name": "Root", "Tasks": [ )" + Task("X", "{}", R"({ "Actor": "Context.Driver" })") + " ] }",
			TEXT("no such context item")},
		{"ST_TaskBelow", R"({ "Name": "Root", "Tasks": [ )" + Task("X", "{}", R"({ "Input": "Y.Output" })") + R"( ] }, { "Name": "Child", "Tasks": [ )"
			+ Task("Y", "{}") + " ] }", TEXT("not above it")},
		{"ST_BadValue", R"({ "Name": "Root", "Tasks": [ )" + Task("X", R"({ "Ticks": "many" })") + " ] }", TEXT("value of 'Ticks'")},
		{"ST_RootParent", R"({ "Name": "Root", "Transitions": [ { "Type": "Parent" } ] })", TEXT("root has no parent")},
	};
	for (const FRow& Row : Rows)
	{
		// One capture per row, so that a message from an earlier row cannot satisfy the checks of
		// this one.
		FScopedLogCapture Capture(false);
		UStateTree* StateTree = Load(Row.Name, Tree(Row.States));
		// A refused tree is still loaded as an object; it carries the reason in GetLoadError.
		ASSERT_NE(StateTree, nullptr) << Row.Name;
		EXPECT_FALSE(StateTree->IsReadyToRun()) << Row.Name;
		EXPECT_NE(StateTree->GetLoadError().Find(Row.Reason), INDEX_NONE) << Row.Name << ": " << *StateTree->GetLoadError();
		const FString Path = FString::Printf(TEXT("/Game/ST/%s.%s"), Row.Name, Row.Name);
		EXPECT_TRUE(Capture.Contains(FName(TEXT("LogStateTree")), ELogVerbosity::Error, *Path)) << Row.Name;

		// Drops the messages of the load, so the "was refused at load" text checked below must
		// come from StartLogic.
		Capture.Clear();
		UStateTreeComponent* Brain = NewObject<UStateTreeComponent>(Controller);
		Brain->bStartLogicAutomatically = false;
		Brain->RegisterComponent();
		Brain->SetStateTree(StateTree);
		Brain->StartLogic();
		EXPECT_FALSE(Brain->IsRunning()) << Row.Name;
		// Unset and not Failed: the run never began.
		EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Unset) << Row.Name;
		EXPECT_TRUE(Capture.Contains(TEXT("was refused at load"))) << Row.Name;
	}
}

TEST_F(StateTreeTest, SchemasNameTheirContextData)
{
	// The class default object is enough, since the descriptions belong to the schema and not to a
	// loaded tree.
	const UStateTreeAIComponentSchema* AISchema = GetDefault<UStateTreeAIComponentSchema>();
	const TArray<FStateTreeExternalDataDesc>& Descs = AISchema->GetContextDataDescs();
	ASSERT_EQ(Descs.Num(), 2);
	EXPECT_EQ(Descs[0].Name, FName(TEXT("Actor")));
	EXPECT_EQ(Descs[1].Name, FName(TEXT("AIController")));
	EXPECT_EQ(Descs[1].Struct, AAIController::StaticClass());
	EXPECT_TRUE(Descs[1].IsRequired());
	// An all-zero id is a valid description id too.
	const FStateTreeExternalDataDesc ZeroID(FName(TEXT("Activity Context")), UObject::StaticClass(), FGuid());
	// The id being invalid does not make the item optional; the two are independent.
	EXPECT_FALSE(ZeroID.ID.IsValid());
	EXPECT_TRUE(ZeroID.IsRequired());
}

TEST_F(StateTreeTest, DelayTaskSucceedsOnceItsDurationHasPassed)
{
	UStateTree* StateTree = Load("ST_Delay", Tree(R"({ "Name": "Root", "Tasks": [ { "Name": "Wait", "Type": "StateTreeDelayTask",
		"Values": { "Duration": "0.25" } } ], "Transitions": [ { "Trigger": "OnStateSucceeded", "Type": "Succeeded" } ] })"));
	ASSERT_TRUE(StateTree && StateTree->IsReadyToRun()) << (StateTree ? *StateTree->GetLoadError() : TEXT(""));
	FStateTreeInstanceData Instance;
	FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
	FillContext(Context);
	Context.Start();
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Running);
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Running);
	// The time passed is 0.1, then 0.2, both below the duration of 0.25; the third tick brings it
	// to 0.3. The task then succeeds and its transition ends the tree in that same tick.
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Succeeded);
}

TEST_F(StateTreeTest, AStateThatFailsOnEntryEntersNoChildStateAndTakesItsFailedTransition)
{
	// The parent picks what the child works on; when picking fails, the child does not start on nothing.
	UStateTree* StateTree = Load("ST_FailOnEntry", Tree(R"({ "Name": "Root" },
		{ "Name": "Pick", "Parent": "Root", "Tasks": [ )" + Task("Picker", R"({ "Label": "pick", "Output": "7" })", "{}", "TestFailOnEnterTask") + R"( ],
		  "Transitions": [ { "Trigger": "OnStateFailed", "Type": "GotoState", "State": "Rest" } ] },
		{ "Name": "Use", "Parent": "Pick", "Tasks": [ )" + Task("User", R"({ "Label": "use" })", R"({ "Input": "Picker.Output" })") + R"( ] },
		{ "Name": "Rest", "Parent": "Root", "Tasks": [ )" + Task("Rest", R"({ "Label": "rest" })") + R"( ] })"));
	ASSERT_NE(StateTree, nullptr);
	ASSERT_TRUE(StateTree->IsReadyToRun()) << *StateTree->GetLoadError();
	FStateTreeInstanceData Instance;
	FStateTreeExecutionContext Context(*Controller, *StateTree, Instance);
	FillContext(Context);
	// A failure on entry does not fail the start. The tree stays Running, and the OnStateFailed
	// transition is taken by the next tick.
	ASSERT_EQ(Context.Start(), EStateTreeRunStatus::Running);
	// "Use" lies below "Pick" and would normally be entered with it; the path stops at the state
	// that failed.
	EXPECT_EQ(Instance.GetActiveStateNames(), (TArray<FName>{FName(TEXT("Root")), FName(TEXT("Pick"))}));
	EXPECT_EQ(Context.Tick(0.1f), EStateTreeRunStatus::Running);
	EXPECT_EQ(Instance.GetActiveStateNames(), (TArray<FName>{FName(TEXT("Root")), FName(TEXT("Rest"))}));
	// No "pick:in" line: a task that failed on entry is exited without being ticked. No "use" line
	// appears either, and "Rest" is entered during this tick but not ticked in it.
	EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"pick:enter", "pick:exit", "rest:enter"}));
}
