// The state-tree component: where its tree comes from, where and for whom it starts (never on a client
// nor for a pawn a player controls), the context it fills (the context actor by the schema's class, the
// error lines only when asked), the external data and the path-point hand-over buffer; and the script
// task base's tick interval and set-up check.
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeTaskBlueprintBase.h"
#include "KestruneGame/Character/BehaviourComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/Package.h"
#include "StateTree/StateTreeExecutionContext.h"
#include "StateTree/StateTreeSchema.h"

#include <gtest/gtest.h>

#include <vector>

namespace StateTreeComponentTestState
{
	// The probe reports through globals because its task methods are const and a test holds no
	// pointer to the task. The pointers are borrowed from the scene and own nothing.
	inline AActor* SeenActor = nullptr;
	inline AAIController* SeenController = nullptr;
	inline int32 Entered = 0;
}

struct FTestContextProbeData
{
	// The property names are what ProbeTree's bindings refer to, so renaming Actor or AIController
	// here means changing the binding keys there too.
	KSTRUCT(FTestContextProbeData, KPROPERTY(Actor, CPF_Edit), KPROPERTY(AIController, CPF_Edit))
	AActor* Actor = nullptr;
	AAIController* AIController = nullptr;
	// Memberwise comparison, so two records are equal when they point at the same actor and
	// controller, whatever state those are in.
	bool operator==(const FTestContextProbeData& Other) const = default;
};

// Records the context it was entered with and runs until stopped.
struct FTestContextProbeTask : FStateTreeTaskBase
{
	KSTRUCT(FTestContextProbeTask)
	const UScriptStruct* GetInstanceDataType() const override { return FTestContextProbeData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
	{
		// Both fields are filled by the bindings to Context.Actor and Context.AIController, so
		// what is recorded here is what the component put into the context.
		const FTestContextProbeData& Data = Context.GetInstanceData<FTestContextProbeData>(*this);
		StateTreeComponentTestState::SeenActor = Data.Actor;
		StateTreeComponentTestState::SeenController = Data.AIController;
		// Counted separately from the pointers, so that a test can tell a task that was never
		// entered from one entered with a null context.
		++StateTreeComponentTestState::Entered;
		// Staying in Running keeps the one-state tree alive, so that IsRunning afterwards means
		// "was started" and does not depend on how quickly the task finished.
		return EStateTreeRunStatus::Running;
	}
};

// Adds nothing to its base; the test fills the inherited AIController and BaseStateTree.
class UTestStateTreeBehaviour : public UBehaviourComponentDataAsset
{
	KCLASS(UTestStateTreeBehaviour, UBehaviourComponentDataAsset)
};

class UTestStateTreeKind : public UCharacterPrimaryDataAsset
{
	KCLASS(UTestStateTreeKind, UCharacterPrimaryDataAsset)

public:
	// Must be filled before a creature that uses this asset is spawned, because the tree is looked
	// up while the spawn is in progress.
	TArray<UCharacterComponentDataAsset*> Components;

protected:
	// Assigns and does not append, so entries already in Out are dropped and the caller sees
	// exactly Components.
	void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& Out) const override { Out = Components; }
};

// A character base with a state-tree component; its data asset is NextKind when it is made.
class ATestStateTreeCreature : public AGX_CharacterBase
{
	KCLASS_DECLARE(ATestStateTreeCreature, AGX_CharacterBase)

public:
	ATestStateTreeCreature()
	{
		// Taken in the constructor because the component looks for its tree during SpawnActor;
		// setting the asset on the returned actor would come too late.
		CharacterDataAsset = NextKind;
		StateTree = CreateDefaultSubobject<UGX_StateTreeComponent>(FName(TEXT("StateTreeComponent")));
	}
	// Shared by every creature made while it is set. Set it just before a spawn and put it back to
	// null afterwards, or the next creature picks up the same data.
	static inline UCharacterPrimaryDataAsset* NextKind = nullptr;
	UGX_StateTreeComponent* StateTree = nullptr;
};

KCLASS_DEFINE(ATestStateTreeCreature)

// Records the time each script tick is given.
class UTestIntervalTask : public UGX_StateTreeTaskBlueprintBase
{
	KCLASS(UTestIntervalTask, UGX_StateTreeTaskBlueprintBase)

public:
	UTestIntervalTask() = default;
	// One entry for each script tick that really ran; a frame the interval holds back leaves no
	// entry.
	std::vector<float> Deltas;
	bool bSetupValid = true;
	FString SetupError;

	// Tests call Tick, and the base decides whether and with what time this is reached, which is
	// the behaviour being measured.
	void ReceiveTick(float DeltaTime) override { Deltas.push_back(DeltaTime); }

protected:
	bool IsStateTreeSetupValid(FString& ErrorMsg) const override
	{
		// The message is written whether or not the set-up is valid, so the result and the text
		// can be varied independently.
		ErrorMsg = SetupError;
		return bSetupValid;
	}
};

namespace
{
	using namespace AIBehaviourTest;

	// Builds a tree whose single state runs the probe. With a null class the context actor is
	// expected to be the controlled pawn; a test passes another class to have the component look
	// for that instead.
	UStateTree* ProbeTree(UClass* ContextActorClass = nullptr)
	{
		// The task description below names the struct by text, so the struct and its registration
		// have to be in place before MakeTree resolves it. This runs again for each tree a test
		// builds.
		FTestContextProbeTask::StaticStruct();
		FStateTreeTaskRegistry::Register<FTestContextProbeTask>();
		FStateTreeStateDesc Root;
		Root.Name = FName(TEXT("Root"));
		Root.Tasks.Add(TaskDesc(TEXT("Probe"), TEXT("TestContextProbeTask"), {},
			{{FName(TEXT("Actor")), TEXT("Context.Actor")}, {FName(TEXT("AIController")), TEXT("Context.AIController")}}));
		UStateTree* Tree = MakeTree({Root}, ContextActorClass);
		// A non-fatal check, since the fatal form cannot be used in a function that returns a
		// value. A tree that failed to load is still returned and the load error is printed.
		EXPECT_TRUE(Tree->IsReadyToRun()) << *Tree->GetLoadError();
		return Tree;
	}

	class StateTreeComponentTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The globals outlive a test, while the fixture and its scene are made anew for each
			// one; without the reset a value seen earlier could satisfy a later check.
			StateTreeComponentTestState::SeenActor = nullptr;
			StateTreeComponentTestState::SeenController = nullptr;
			StateTreeComponentTestState::Entered = 0;
		}

		UGX_StateTreeComponent* AddComponent(ACharacter* Character, UStateTree* Tree)
		{
			UGX_StateTreeComponent* Component = NewObject<UGX_StateTreeComponent>(Character);
			// Registered while it has no tree yet, so each test picks the moment of the start by
			// calling RunStateTree itself. A null Tree leaves the reference unset.
			Component->RegisterComponent();
			if (Tree)
			{
				FStateTreeReference Reference;
				Reference.SetStateTree(Tree);
				Component->SetStateTreeReference(Reference);
			}
			return Component;
		}

		FScene Scene{false};
	};

	TEST_F(StateTreeComponentTest, OnTheAuthorityWithAnAIControllerTheTreeRunsWithTheContextActorOfTheSchemasClass)
	{
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		UGX_StateTreeComponent* Component = AddComponent(Character, ProbeTree());
		Component->RunStateTree();
		EXPECT_TRUE(Component->IsRunning());
		EXPECT_EQ(Component->GetCachedAIController(), Scene.Controller());
		EXPECT_EQ(StateTreeComponentTestState::SeenActor, Character) << "a pawn class: the controlled pawn";
		EXPECT_EQ(StateTreeComponentTestState::SeenController, Scene.Controller());
		// Stopped before the second component starts, so that two trees do not run on the same
		// character at once.
		Component->StopStateTree();
		EXPECT_FALSE(Component->IsRunning());

		// SeenActor still holds the character from the first run, so the check below passes only
		// if this second tree was entered with the controller.
		UGX_StateTreeComponent* ByController = AddComponent(Character, ProbeTree(AAIController::StaticClass()));
		ByController->RunStateTree();
		EXPECT_TRUE(ByController->IsRunning());
		EXPECT_EQ(StateTreeComponentTestState::SeenActor, Scene.Controller()) << "a controller class: the controller";
	}

	TEST_F(StateTreeComponentTest, NeverStartsOnAClientNorForAPawnAPlayerControls)
	{
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		UGX_StateTreeComponent* Component = AddComponent(Character, ProbeTree());
		// Changing the role makes this instance look like a client's copy without any network. The
		// tree and the AI controller are both in place, so the role alone can prevent the start.
		Character->SetRole(ROLE_SimulatedProxy);
		Component->RunStateTree();
		EXPECT_FALSE(Component->IsRunning());
		// IsRunning alone would also be false for a tree that started and ended at once; the
		// counter shows that no task was entered.
		EXPECT_EQ(StateTreeComponentTestState::Entered, 0);
		// Restored because the same character is used again below, where a start is expected to
		// succeed.
		Character->SetRole(ROLE_Authority);

		ACharacter* Player = Scene.World()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(400.0, 800.0, 90.0)));
		APlayerController* PlayerController = Scene.World()->SpawnActor<APlayerController>();
		// Possessed before the run, so the pawn does have a controller, just not an AAIController.
		PlayerController->Possess(Player);
		UGX_StateTreeComponent* PlayerComponent = AddComponent(Player, ProbeTree());
		// Opened after the client case, so the controller error can only come from the player's
		// component. It stays open for the missing-tree error as well.
		FScopedLogCapture Capture(false);
		PlayerComponent->RunStateTree();
		EXPECT_FALSE(PlayerComponent->IsRunning());
		EXPECT_EQ(StateTreeComponentTestState::Entered, 0);
		EXPECT_TRUE(Capture.Contains(TEXT("UGX_StateTreeComponent::RunStateTree When trying to run state tree, the AI Controller was not found")))
			<< *Capture.ToString();

		// Without a tree: the other error, and a later call tries again.
		UGX_StateTreeComponent* Empty = AddComponent(Character, nullptr);
		// This character has authority and an AI controller again, which leaves the missing tree
		// as the only obstacle.
		Empty->RunStateTree();
		EXPECT_TRUE(Capture.Contains(TEXT("When trying to run state tree, the StateTreeRef was not found")));
		FStateTreeReference Reference;
		Reference.SetStateTree(ProbeTree());
		Empty->SetStateTreeReference(Reference);
		Empty->RunStateTree();
		EXPECT_TRUE(Empty->IsRunning());
	}

	TEST_F(StateTreeComponentTest, TheContextFillLogsItsErrorsOnlyWhenAsked)
	{
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		// A context actor class neither the controller nor its pawn is.
		UStateTree* Tree = ProbeTree(APlayerController::StaticClass());
		UGX_StateTreeComponent* Component = AddComponent(Character, Tree);
		Component->RunStateTree();
		EXPECT_FALSE(Component->IsRunning());
		// Both contexts below work on this one instance, so it has to outlive them. The tree is
		// never started on it.
		FStateTreeInstanceData Instance;
		{
			// The inner block closes this capture before the loud one opens, so lines from the
			// second call cannot end up in the quiet check.
			FScopedLogCapture Quiet(false);
			FStateTreeExecutionContext Context(*Character, *Tree, Instance);
			// The result is false in both calls; the flag changes only whether the reasons are
			// logged.
			EXPECT_FALSE(Component->SetContextRequirements(Context, false));
			EXPECT_FALSE(Quiet.Contains(TEXT("Could not find context actor of type"))) << *Quiet.ToString();
		}
		FScopedLogCapture Loud(false);
		FStateTreeExecutionContext Context(*Character, *Tree, Instance);
		EXPECT_FALSE(Component->SetContextRequirements(Context, true));
		// Two lines are expected: one naming the class that was not found, without its A prefix,
		// and one saying that requirements are missing.
		EXPECT_TRUE(Loud.Contains(TEXT("Could not find context actor of type PlayerController. StateTree will not update."))) << *Loud.ToString();
		EXPECT_TRUE(Loud.Contains(TEXT("Missing external data requirements. StateTree will not update.")));
	}

	TEST_F(StateTreeComponentTest, ThePathPointBufferHandsOverOnce)
	{
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		// The buffer is independent of the tree, so none is given and nothing is started.
		UGX_StateTreeComponent* Component = AddComponent(Character, nullptr);
		Component->SetPathPoints({FVector(1.0, 0.0, 0.0), FVector(2.0, 0.0, 0.0)});
		// Starts with one point, so that appending (three points afterwards) can be told from
		// overwriting (two).
		TArray<FVector> Out = {FVector(-1.0, 0.0, 0.0)};
		Component->ConsumePathPoints(Out);
		EXPECT_EQ(Out, (TArray<FVector>{FVector(-1.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FVector(2.0, 0.0, 0.0)})) << "appended after what was there";
		TArray<FVector> Again;
		Component->ConsumePathPoints(Again);
		EXPECT_TRUE(Again.IsEmpty()) << "the buffer was emptied";
		// No consume comes between the two sets. If the second one appended, the point (3, 0, 0)
		// would still be handed over.
		Component->SetPathPoints({FVector(3.0, 0.0, 0.0)});
		Component->SetPathPoints({});
		Component->ConsumePathPoints(Again);
		EXPECT_TRUE(Again.IsEmpty()) << "an empty set empties the buffer";
	}

	TEST_F(StateTreeComponentTest, TheTreeComesFromTheBehaviourDataWhenTheCharacterPreInitialises)
	{
		UTestStateTreeBehaviour* Behaviour = NewObject<UTestStateTreeBehaviour>(GetTransientPackage());
		Behaviour->AIController = AAIController::StaticClass();
		Behaviour->BaseStateTree.SetStateTree(ProbeTree());
		UTestStateTreeKind* Kind = NewObject<UTestStateTreeKind>(GetTransientPackage());
		Kind->Components.Add(Behaviour);
		// Everything the asset leads to is filled in by now; the constructor reads this pointer
		// during the spawn below.
		ATestStateTreeCreature::NextKind = Kind;
		ATestStateTreeCreature* Creature =
			Scene.World()->SpawnActor<ATestStateTreeCreature>(ATestStateTreeCreature::StaticClass(), FTransform(FVector(0.0, 400.0, 100.0)));
		ATestStateTreeCreature::NextKind = nullptr;
		ASSERT_NE(Creature, nullptr);
		// Nothing here sets the reference on the component, so the tree can only have come from
		// the behaviour data during the spawn.
		EXPECT_EQ(Creature->StateTree->GetStateTreeReference().GetStateTree(), Behaviour->BaseStateTree.GetStateTree());
		// RunStateTree needs an AI controller, so one has to exist before the call below.
		Creature->SpawnDefaultController();
		// Cast gives null for a null controller as well as for one of another class, so this
		// covers both.
		ASSERT_NE(Cast<AAIController>(Creature->GetController()), nullptr);
		Creature->StateTree->RunStateTree();
		EXPECT_TRUE(Creature->StateTree->IsRunning());
		EXPECT_EQ(StateTreeComponentTestState::SeenActor, Creature);

		// A character without behaviour data keeps its reference and says so.
		FScopedLogCapture Capture(false);
		ATestStateTreeCreature* Bare =
			Scene.World()->SpawnActor<ATestStateTreeCreature>(ATestStateTreeCreature::StaticClass(), FTransform(FVector(400.0, 400.0, 100.0)));
		ASSERT_NE(Bare, nullptr);
		EXPECT_FALSE(Bare->StateTree->GetStateTreeReference().IsValid());
		EXPECT_TRUE(Capture.Contains(TEXT("UGX_StateTreeComponent::PreInitialize When initializing the StateTreeComponent's Data Asset, non was found.")))
			<< *Capture.ToString();
	}

	TEST(GXScriptStateTreeTask, TheIntervalCountdownRunsTheScriptTickLessOften)
	{
		FScene Scene(false);
		ACharacter* Character = Scene.SpawnCharacter(FVector(0.0, 800.0, 0.0));
		UStateTree* Tree = ProbeTree();
		FStateTreeInstanceData Instance;
		// Tick takes a context, so one is built, but the tree is not started: the script task is
		// called directly.
		FStateTreeExecutionContext Context(*Character, *Tree, Instance);
		struct FRow
		{
			float Interval;
			// Expected script ticks over six frames of 0.2 s: the frame (1-based) and the time handed on.
			std::vector<std::pair<int32, float>> Ticks;
		};
		// With 0.5, frame 1 ticks at once and is given 0.7, the interval plus one frame. Frames 2
		// and 3 gather 0.4, still short of 0.5; frame 4 makes it 0.6 and ticks. Frames 5 and 6
		// reach 0.4 again. Zero and negative intervals tick on each frame with the plain frame
		// time.
		const FRow Rows[] = {
			{0.5f, {{1, 0.7f}, {4, 0.6f}}},
			{0.f, {{1, 0.2f}, {2, 0.2f}, {3, 0.2f}, {4, 0.2f}, {5, 0.2f}, {6, 0.2f}}},
			{-1.f, {{1, 0.2f}, {2, 0.2f}, {3, 0.2f}, {4, 0.2f}, {5, 0.2f}, {6, 0.2f}}},
		};
		for (const FRow& Row : Rows)
		{
			// A new task for each row, so that neither a running countdown nor recorded times
			// carry over.
			UTestIntervalTask* Task = NewObject<UTestIntervalTask>(GetTransientPackage());
			Task->TickInterval.Interval = Row.Interval;
			std::vector<std::pair<int32, float>> Seen;
			for (int32 FrameIndex = 1; FrameIndex <= 6; ++FrameIndex)
			{
				// A grown list after Tick means the script tick ran in this frame.
				const size_t Before = Task->Deltas.size();
				Task->Tick(Context, 0.2f);
				if (Task->Deltas.size() > Before)
				{
					Seen.emplace_back(FrameIndex, Task->Deltas.back());
				}
			}
			// Fatal, because the loop below indexes Row.Ticks by the size of Seen.
			ASSERT_EQ(Seen.size(), Row.Ticks.size()) << "interval " << Row.Interval;
			for (size_t Index = 0; Index < Seen.size(); ++Index)
			{
				EXPECT_EQ(Seen[Index].first, Row.Ticks[Index].first) << "interval " << Row.Interval;
				// The expected times are sums of floats such as 0.2 + 0.2 + 0.2, so they are
				// compared with a margin.
				EXPECT_NEAR(Seen[Index].second, Row.Ticks[Index].second, 1e-5f) << "interval " << Row.Interval;
			}
		}
	}

	TEST(GXScriptStateTreeTask, ASetUpCheckThatFailsAddsItsMessageAsAnError)
	{
		UTestIntervalTask* Task = NewObject<UTestIntervalTask>(GetTransientPackage());
		// Each check gets its own context, since errors gather in it and the counts would
		// otherwise add up.
		FDataValidationContext Valid;
		(void)Task->IsDataValid(Valid);
		EXPECT_EQ(Valid.GetNumErrors(), 0);

		Task->bSetupValid = false;
		Task->SetupError = TEXT("Needs a target");
		FDataValidationContext Invalid;
		(void)Task->IsDataValid(Invalid);
		// Fatal, because the next line reads the first error.
		ASSERT_EQ(Invalid.GetNumErrors(), 1);
		EXPECT_EQ(Invalid.GetErrors()[0].ToString(), FString(TEXT("Needs a target")));

		Task->SetupError = FString();
		FDataValidationContext Empty;
		(void)Task->IsDataValid(Empty);
		EXPECT_EQ(Empty.GetNumErrors(), 1) << "an empty message is still an error";
	}
}
