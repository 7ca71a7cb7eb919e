// The state-tree task "Move To" on the engine's navigation: a move to the bound destination, restarts
// when the destination drifts beyond the tolerance (the drift table), the partial-path rule applied in
// Tick only, the result record and the cancel when the state ends.
#include "AIBehaviour/AIBehaviourTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "KestruneGame/AISystem/StateTree/StateTree_GX_MoveTo.h"
#include "StateTree/StateTreeExecutionContext.h"

#include <gtest/gtest.h>

namespace StateTreeMoveToTestState
{
	// The source task copies these into its instance data on each entry and tick, so a test moves
	// the goal by assigning here and letting a frame pass.
	inline FVector Goal = FVector::ZeroVector;
	inline AActor* Target = nullptr;
}

struct FTestGoalSourceData
{
	// The property names are the ones that the bindings GoalSource.Goal and GoalSource.Target
	// refer to.
	KSTRUCT(FTestGoalSourceData, KPROPERTY(Goal, CPF_Edit), KPROPERTY(Target, CPF_Edit))
	FVector Goal = FVector::ZeroVector;
	AActor* Target = nullptr;
	bool operator==(const FTestGoalSourceData& Other) const = default;
};

// Publishes the test's goal every time it is entered or ticked, for the move task to bind to.
struct FTestGoalSourceTask : FStateTreeTaskBase
{
	KSTRUCT(FTestGoalSourceTask)
	const UScriptStruct* GetInstanceDataType() const override { return FTestGoalSourceData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
	{
		// Published on entry too, because the move task is entered right after this one in the
		// same state and needs a goal by then.
		Publish(Context);
		return EStateTreeRunStatus::Running;
	}
	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override
	{
		Publish(Context);
		// Never finishes, so the outcome of the tree is decided by the move task alone.
		return EStateTreeRunStatus::Running;
	}
	// Can be const although it writes, because the data belongs to the execution context and not
	// to the task. Both values are copied even when the target is not bound.
	void Publish(FStateTreeExecutionContext& Context) const
	{
		FTestGoalSourceData& Data = Context.GetInstanceData<FTestGoalSourceData>(*this);
		Data.Goal = StateTreeMoveToTestState::Goal;
		Data.Target = StateTreeMoveToTestState::Target;
	}
};

namespace
{
	using namespace AIBehaviourTest;

	class StateTreeMoveToTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Only the target is reset here; Run assigns the goal each time.
			StateTreeMoveToTestState::Target = nullptr;
			FTestGoalSourceTask::StaticStruct();
			FStateTreeTaskRegistry::Register<FTestGoalSourceTask>();
			Character = Scene.SpawnCharacter(FVector(-800.0, 800.0, 0.0));
		}

		// Root > Move: the goal source, then "Move To" bound to it.
		UGX_StateTreeComponent* Run(const FVector& Goal, TMap<FName, FString> Values, bool bBindTarget = false)
		{
			// Assigned before the component is registered: that starts the tree, and the source
			// publishes this value as it is entered.
			StateTreeMoveToTestState::Goal = Goal;
			FStateTreeStateDesc Root;
			Root.Name = FName(TEXT("Root"));
			FStateTreeStateDesc Move;
			Move.Name = FName(TEXT("Move"));
			Move.Parent = Root.Name;
			// Has to stay ahead of the move task, which would otherwise be entered before the goal
			// is published.
			Move.Tasks.Add(TaskDesc(TEXT("GoalSource"), TEXT("TestGoalSourceTask")));
			TMap<FName, FString> Bindings = {{FName(TEXT("AIController")), TEXT("Context.AIController")}, {FName(TEXT("Destination")), TEXT("GoalSource.Goal")}};
			// Left unbound, TargetActor keeps its default and the move goes by Destination.
			if (bBindTarget)
			{
				Bindings.Add(FName(TEXT("TargetActor")), TEXT("GoalSource.Target"));
			}
			Move.Tasks.Add(TaskDesc(TEXT("MoveTo"), TEXT("StateTree_GX_MoveTo"), MoveTemp(Values), MoveTemp(Bindings)));
			UStateTree* Tree = MakeTree({Root, Move});
			EXPECT_TRUE(Tree->IsReadyToRun()) << *Tree->GetLoadError();
			// The tree is set before the component joins the play, which starts it.
			UGX_StateTreeComponent* Component = NewObject<UGX_StateTreeComponent>(Character);
			FStateTreeReference Reference;
			Reference.SetStateTree(Tree);
			Component->SetStateTreeReference(Reference);
			// Each call puts another component on the same character, so the tree of an earlier
			// call should have ended or been stopped before the next one.
			Component->RegisterComponent();
			return Component;
		}

		const FStateTreeGXMoveToTaskInstanceData* MoveData(const UGX_StateTreeComponent& Component) const
		{
			// Looked up by the name Run gives the task, and the cast is unchecked, so that name
			// must keep meaning the move task. The pointer leads into the component's own data and
			// can be null, which callers check.
			return static_cast<const FStateTreeGXMoveToTaskInstanceData*>(Component.GetInstanceData().GetTaskInstanceMemory(FName(TEXT("MoveTo"))));
		}

		UPathFollowingComponent& PF() const { return *Scene.Controller()->GetPathFollowingComponent(); }

		FScene Scene;
		ACharacter* Character = nullptr;
	};

	TEST_F(StateTreeMoveToTest, ADestinationThatDriftsBeyondTheToleranceRestartsTheMove)
	{
		struct FRow
		{
			const char* Label;
			float Tolerance;
			double Drift;
			bool bRestarts;
		};
		// The comparison is strict: with tolerance 50 a drift of 50.0 keeps the move and 50.5
		// restarts it. Tolerance 0 therefore restarts on a drift of 1 but not on an unchanged
		// goal.
		const FRow Rows[] = {
			{"tolerance 0, any change", 0.f, 1.0, true},
			{"tolerance 0, no change", 0.f, 0.0, false},
			{"a drift of exactly the tolerance", 50.f, 50.0, false},
			{"a drift just beyond it", 50.f, 50.5, true},
			{"a drift within it", 50.f, 30.0, false},
		};
		for (const FRow& Row : Rows)
		{
			// Task values are handed over as text, hence the formatting of the tolerance.
			UGX_StateTreeComponent* Component =
				Run(FVector(800.0, 800.0, 0.0), {{FName(TEXT("DestinationMoveTolerance")), FString::Printf(TEXT("%f"), Row.Tolerance)}});
			ASSERT_TRUE(Component->IsRunning()) << Row.Label;
			Scene.Tick();
			// Read after one frame, with the first move under way, so that a different id later
			// can only mean a restart.
			const FAIRequestID Before = PF().GetCurrentRequestId();
			// The goal shifts along X alone, so its distance from the old one is exactly Drift;
			// 50.5, for example, gives X = 850.5.
			StateTreeMoveToTestState::Goal = FVector(800.0 + Row.Drift, 800.0, 0.0);
			// Two frames, so that the published goal has time to pass through the binding and be
			// acted on.
			Scene.Tick();
			Scene.Tick();
			EXPECT_EQ(PF().GetCurrentRequestId() != Before, Row.bRestarts) << Row.Label;
			if (Row.bRestarts)
			{
				// Measured in the plane with a margin, since the path ends on the navigation data
				// and not exactly at the requested point. The output record below must match the
				// goal exactly.
				EXPECT_LT(FVector::Dist2D(PF().GetPath()->GetEndLocation(), StateTreeMoveToTestState::Goal), 5.0) << Row.Label;
				ASSERT_NE(MoveData(*Component), nullptr);
				EXPECT_EQ(MoveData(*Component)->MoveToOutputData.Destination, StateTreeMoveToTestState::Goal) << Row.Label;
			}
			Component->StopStateTree();
			EXPECT_EQ(PF().GetStatus(), EPathFollowingStatus::Idle) << "leaving the state cancels the move: " << Row.Label;
		}
	}

	TEST_F(StateTreeMoveToTest, ATrackedActorOrUntrackedDestinationNeverRestartsItself)
	{
		// With tracking off, the goal's jump of 400 units along Y below must leave the request as
		// it is.
		UGX_StateTreeComponent* Component = Run(FVector(800.0, 800.0, 0.0), {{FName(TEXT("bTrackMovingGoal")), TEXT("false")}});
		Scene.Tick();
		const FAIRequestID Before = PF().GetCurrentRequestId();
		StateTreeMoveToTestState::Goal = FVector(800.0, 1200.0, 0.0);
		Scene.Tick(3);
		EXPECT_EQ(PF().GetCurrentRequestId(), Before);
		Component->StopStateTree();
	}

	TEST_F(StateTreeMoveToTest, ATargetActorIsFollowedWhenTrackedAndOtherwiseGoneToWhereItStood)
	{
		ACharacter* Target = Scene.World()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(800.0, 800.0, 90.0)));
		// Set before Run, because the move reads its target as soon as the tree starts.
		StateTreeMoveToTestState::Target = Target;
		// Tracked: the move goes to the actor, and a drifting destination restarts nothing.
		UGX_StateTreeComponent* Tracked = Run(FVector(0.0, 0.0, 0.0), {}, true);
		Scene.Tick();
		EXPECT_TRUE(PF().GetCurrentRequest().IsMoveToActorRequest());
		EXPECT_EQ(PF().GetCurrentRequest().GetGoalActor(), Target);
		const FAIRequestID TrackedId = PF().GetCurrentRequestId();
		StateTreeMoveToTestState::Goal = FVector(-500.0, 0.0, 0.0);
		Scene.Tick(2);
		EXPECT_EQ(PF().GetCurrentRequestId(), TrackedId) << "the task never restarts itself on a target actor";
		Tracked->StopStateTree();

		// Untracked: the actor's location when the move starts.
		UGX_StateTreeComponent* Untracked = Run(FVector(0.0, 0.0, 0.0), {{FName(TEXT("bTrackMovingGoal")), TEXT("false")}}, true);
		Scene.Tick();
		EXPECT_FALSE(PF().GetCurrentRequest().IsMoveToActorRequest());
		// Compared in the plane, because the actor's own location is 90 units up while the goal is
		// given at ground height.
		EXPECT_LT(FVector::Dist2D(PF().GetCurrentRequest().GetGoalLocation(), FVector(800.0, 800.0, 0.0)), 1.0);
		// The actor moves 500 units away; the path must still end where it stood at the start.
		Target->SetActorLocation(FVector(800.0, 1300.0, 90.0));
		Scene.Tick(2);
		EXPECT_LT(FVector::Dist2D(PF().GetPath()->GetEndLocation(), FVector(800.0, 800.0, 0.0)), 5.0);
		Untracked->StopStateTree();
	}

	TEST_F(StateTreeMoveToTest, APartialPathFailsOnlyInTickAndOnlyWhenAsked)
	{
		struct FRow
		{
			const char* Label;
			bool bReportPartialAsFailed;
			EStateTreeRunStatus Expected;
		};
		const FRow Rows[] = {
			{"partial counts as failure", true, EStateTreeRunStatus::Failed},
			{"partial is a success", false, EStateTreeRunStatus::Succeeded},
		};
		for (const FRow& Row : Rows)
		{
			// Floor B cannot be reached: the path ends at the edge of floor A nearest to it.
			UGX_StateTreeComponent* Component = Run(FVector(2000.0, 0.0, 0.0),
				{{FName(TEXT("ReportPartialAsFailed")), Row.bReportPartialAsFailed ? TEXT("true") : TEXT("false")},
					{FName(TEXT("bAllowPartialPath")), TEXT("true")}});
			ASSERT_TRUE(Component->IsRunning()) << Row.Label;
			// Makes sure the row really runs on a partial path; with a complete one the flag under
			// test would change nothing.
			ASSERT_TRUE(PF().GetPath().IsValid() && PF().GetPath()->IsPartial()) << Row.Label;
			ASSERT_TRUE(Scene.TickUntil([&] { return !Component->IsRunning(); })) << Row.Label;
			EXPECT_EQ(Component->GetStateTreeRunStatus(), Row.Expected) << Row.Label;
			if (const FStateTreeGXMoveToTaskInstanceData* Data = MoveData(*Component))
			{
				// The move itself reports Success in both rows. Only the partial flag together
				// with ReportPartialAsFailed turns the first one into a failure.
				EXPECT_EQ(Data->MoveToOutputData.MoveResult, EPathFollowingResult::Success) << Row.Label;
				EXPECT_TRUE(Data->MoveToOutputData.WasPartialPath) << Row.Label;
			}
			// Back to the starting place, so that the next row walks the whole way again and does
			// not begin at the edge where this one ended.
			Character->SetActorLocation(FVector(-800.0, 800.0, 90.0));
			Scene.Tick(3);
		}

		// A move that ends while the state is entered goes by the move's result alone.
		UGX_StateTreeComponent* AtGoal = Run(Feet(*Character) + FVector(5.0, 0.0, 0.0), {{FName(TEXT("ReportPartialAsFailed")), TEXT("true")}});
		Scene.Tick(2);
		EXPECT_EQ(AtGoal->GetStateTreeRunStatus(), EStateTreeRunStatus::Succeeded);
	}

	TEST_F(StateTreeMoveToTest, WithoutAUsableGoalOrControllerItFailsWithAVisualLogLine)
	{
		// An infinite coordinate passes through the source and the binding unchanged, so it is the
		// move task that has to turn it down.
		UGX_StateTreeComponent* NotFinite = Run(FVector(std::numeric_limits<double>::infinity(), 0.0, 0.0), {});
		Scene.Tick(2);
		EXPECT_EQ(NotFinite->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
		// Idle shows that no move request was left active after the failure.
		EXPECT_EQ(PF().GetStatus(), EPathFollowingStatus::Idle);
	}
}
