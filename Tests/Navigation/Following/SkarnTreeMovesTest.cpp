// Tree moves on the grid navigation: the behaviour-tree task "--> Skarn Move To <--" (a move through the
// navigation component that the node waits for: success, failure, abort, and the pawns it refuses) and
// the state-tree pair "Skarn Find Path" then "Skarn Move To" (a grid plan handed over through the
// state-tree component and followed with the engine's path following).
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardData.h"
#include "Engine/AI/BehaviorTree/BlackboardKeyType.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/BehaviourTree/KestruneBTTask_MoveToSkarnNav.h"
#include "KestruneGame/AISystem/KestruneAIBehaviourTypes.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "Navigation/Following/PathFollowingTestSupport.h"
#include "Object/UObject/Package.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeClasses.h"
#include "StateTree/StateTreeSchema.h"

#include <gtest/gtest.h>

using namespace FollowingTest;

namespace
{
	// Height shared by the floor, the creature's feet and the goals. The last test writes the same
	// height as text in its destination, so the two change together.
	constexpr double FloorZ = 10.0;

	// Each test gets a fresh scene with one creature standing on one floor and the grid already
	// analysed. The helpers build a behaviour tree or a state tree in code and run it on that
	// creature, and the tests then compare the tree's outcome with what the movement components
	// report.
	class SkarnTreeMoves : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FDebug::ResetEnsures();
			RegisterStateTreeClasses();
			KestruneAIBehaviourTypes::RegisterTypes();
			ASSERT_TRUE(Scene.IsHosted());
			Scene.Scene().Floor(FVector(700.0, 0.0, FloorZ), FVector2D(900.0, 400.0));
			// Spawned before the wait because the grid is built around creatures. The goals at X
			// 1250 lie 1100 units straight ahead of this start.
			Creature = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
			ASSERT_NE(Creature.Character, nullptr);
			ASSERT_TRUE(Scene.WaitForGrid());
			Scene.Tick(0.5f);
		}

		// Builds a sequence with the move task as its single child, reading its goal from the
		// blackboard key named Key. Node is overwritten by each call, so it refers to the task of
		// the tree built last.
		UBehaviorTree* SkarnTree(const TCHAR* Key)
		{
			UBlackboardData* Blackboard = NewObject<UBlackboardData>(GetTransientPackage());
			Blackboard->AddKey<UBlackboardKeyType_Vector>(FName(TEXT("Goal")));
			Blackboard->AddKey<UBlackboardKeyType_Object>(FName(TEXT("Target")))->BaseClass = AActor::StaticClass();
			EXPECT_TRUE(Blackboard->Validate());
			UBehaviorTree* Tree = NewObject<UBehaviorTree>(GetTransientPackage());
			Tree->SetBlackboardAsset(Blackboard);
			UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
			Node = Root->AddChild<UKestruneBTTask_MoveToSkarnNav>();
			// Only the name is set here. InitializeTree matches it to a key of the blackboard, so
			// the keys, the blackboard and this name all have to be in place before that call.
			Node->BlackboardKey.SelectedKeyName = FName(Key);
			EXPECT_TRUE(Tree->InitializeTree()) << *Tree->GetLoadError();
			return Tree;
		}

		// Runs Tree once on Controller with Goal in the blackboard's "Goal".
		UBehaviorTreeComponent* RunOnce(AAIController* Controller, UBehaviorTree* Tree, const FVector& Goal)
		{
			UBlackboardComponent* Board = nullptr;
			EXPECT_TRUE(Controller->UseBlackboard(Tree->GetBlackboardAsset(), Board));
			// Written before StartTree, since the task can run inside that call and would
			// otherwise read an unset goal.
			Board->SetValueAsVector(FName(TEXT("Goal")), Goal);
			UBehaviorTreeComponent* Brain = NewObject<UBehaviorTreeComponent>(Controller);
			Brain->RegisterComponent();
			// This takes the place of the recording brain that Spawn gave the controller, so
			// Creature.Brain is no longer the controller's brain from here on.
			Controller->SetBrainComponent(Brain);
			Board->CacheBrainComponent(*Brain);
			// A single run stops after the root finishes, which keeps the last result and the
			// count of finished runs steady for the checks.
			EXPECT_TRUE(Brain->StartTree(*Tree, EBTExecutionMode::SingleRun));
			return Brain;
		}

		bool TickUntilRunEnds(const UBehaviorTreeComponent* Brain, float MaxSeconds = 30.f)
		{
			// 30 seconds give 1800 passes of one frame each. The count is read before the tick, so
			// a run that already ended inside StartTree returns without advancing the world.
			for (int32 Frame = 0; Frame < int32(MaxSeconds * 60.f); ++Frame)
			{
				if (Brain->GetNumFinishedRuns() > 0)
				{
					return true;
				}
				Scene.Tick(1.f / 60.f);
			}
			return Brain->GetNumFinishedRuns() > 0;
		}

		static FStateTreeTaskDesc Task(const TCHAR* Name, const TCHAR* Type, TMap<FName, FString> Values)
		{
			FStateTreeTaskDesc Desc;
			Desc.Name = FName(Name);
			Desc.Type = Type;
			Desc.Values = MoveTemp(Values);
			// Every task made here takes its controller from the schema's context, so the tests
			// only supply the destination.
			Desc.Bindings.Add(FName(TEXT("AIController")), TEXT("Context.AIController"));
			return Desc;
		}

		// A tree on the AI schema: Root > the given states, each of one task, in order; a state that
		// succeeds goes to the next, the last one ends the tree.
		UStateTree* StateTree(const TArray<FStateTreeTaskDesc>& Tasks)
		{
			UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
			UStateTreeAIComponentSchema* Schema = NewObject<UStateTreeAIComponentSchema>(Tree);
			// The class has to be set before the refresh, which derives the context descriptions
			// from it.
			Schema->ContextActorClass = APawn::StaticClass();
			Schema->RefreshContextDataDescs();
			Tree->Schema = Schema;
			FStateTreeStateDesc Root;
			Root.Name = FName(TEXT("Root"));
			Tree->States.Add(Root);
			for (int32 Index = 0; Index < Tasks.Num(); ++Index)
			{
				FStateTreeStateDesc State;
				State.Name = FName(*FString::Printf(TEXT("Step%d"), Index));
				State.Parent = Root.Name;
				State.Tasks.Add(Tasks[Index]);
				FStateTreeTransitionDesc Next;
				Next.Trigger = EStateTreeTransitionTrigger::OnStateSucceeded;
				// With two tasks, Step0 goes to Step1, and Step1 ends the tree as succeeded. The
				// name Step2 put into that last transition matches no state, and ending the tree
				// needs no target.
				Next.Type = Index + 1 < Tasks.Num() ? EStateTreeTransitionType::GotoState : EStateTreeTransitionType::Succeeded;
				Next.State = FName(*FString::Printf(TEXT("Step%d"), Index + 1));
				State.Transitions.Add(Next);
				// A failure in any step ends the whole tree as failed, so the run status alone
				// tells a test that a step went wrong.
				FStateTreeTransitionDesc Fail;
				Fail.Trigger = EStateTreeTransitionTrigger::OnStateFailed;
				Fail.Type = EStateTreeTransitionType::Failed;
				State.Transitions.Add(Fail);
				Tree->States.Add(State);
			}
			// Linked after the loop because a transition names a state that is added one pass
			// later.
			EXPECT_TRUE(Tree->Link()) << *Tree->GetLoadError();
			return Tree;
		}

		UGX_StateTreeComponent* RunStateTree(UStateTree* Tree)
		{
			// An existing component is reused, so its path points carry over from one run to the
			// next. The tests rely on this to start with a used-up or a prefilled buffer.
			UGX_StateTreeComponent* Component = Creature.Character->FindComponentByClass<UGX_StateTreeComponent>();
			if (Component == nullptr)
			{
				Component = NewObject<UGX_StateTreeComponent>(Creature.Character);
				Component->RegisterComponent();
			}
			FStateTreeReference Reference;
			Reference.SetStateTree(Tree);
			Component->SetStateTreeReference(Reference);
			Component->RunStateTree();
			return Component;
		}

		// Owns the world in which the creature's raw pointers live, so those pointers are good
		// only as long as the scene is.
		FFollowingScene Scene;
		FFollowingCreature Creature;
		UKestruneBTTask_MoveToSkarnNav* Node = nullptr;
	};

	TEST_F(SkarnTreeMoves, TheBehaviourTreeMoveGoesThroughTheNavigationComponentAndEndsWithTheMove)
	{
		UBehaviorTree* Tree = SkarnTree(TEXT("Goal"));
		const FVector Goal(1250.0, 50.0, FloorZ);
		UBehaviorTreeComponent* Brain = RunOnce(Creature.Controller, Tree, Goal);
		// No tick has passed since StartTree, so the task must have started the move within that
		// call and stayed active.
		EXPECT_EQ(Brain->GetActiveNode(), Node) << "in progress while the move runs";
		EXPECT_TRUE(Creature.Navigation()->GetRequestId().IsValid());
		ASSERT_TRUE(TickUntilRunEnds(Brain));
		EXPECT_EQ(Brain->GetLastRunResult(), EBTNodeResult::Succeeded);
		// Exactly one broadcast is expected, and the assertion also guards the index below.
		ASSERT_EQ(Creature.Recorder->Results.Num(), 1);
		EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
		// Measured in the plane only, so the height of the feet does not count.
		EXPECT_LT(FVector::Dist2D(Feet(Creature.Character), Goal), 40.0);
	}

	TEST_F(SkarnTreeMoves, AMoveThatCannotBePlannedFailsTheNode)
	{
		UBehaviorTree* Tree = SkarnTree(TEXT("Goal"));
		// Far off any floor: no grid tile part to plan to.
		UBehaviorTreeComponent* Brain = RunOnce(Creature.Controller, Tree, FVector(20000.0, 20000.0, FloorZ));
		ASSERT_TRUE(TickUntilRunEnds(Brain, 10.f));
		EXPECT_EQ(Brain->GetLastRunResult(), EBTNodeResult::Failed);
	}

	TEST_F(SkarnTreeMoves, AbortingTheNodeStopsTheMove)
	{
		UBehaviorTree* Tree = SkarnTree(TEXT("Goal"));
		UBehaviorTreeComponent* Brain = RunOnce(Creature.Controller, Tree, FVector(1250.0, 50.0, FloorZ));
		// 30 frames are enough to get going but leave most of the 1100 units ahead, so the abort
		// meets a move in progress.
		Scene.Tick(0.5f);
		ASSERT_EQ(Creature.Navigation()->GetStatus(), EPathFollowingStatus::Moving);
		Brain->StopTree(EBTStopMode::Forced);
		// Checked without a tick in between: the abort has to reach the navigation component
		// inside StopTree, and the Aborted result has to be broadcast by then too.
		EXPECT_EQ(Creature.Navigation()->GetStatus(), EPathFollowingStatus::Idle);
		ASSERT_EQ(Creature.Recorder->Results.Num(), 1);
		EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Aborted);
		const FVector Stopped = Feet(Creature.Character);
		Scene.Tick(1.f);
		// The second of ticking would carry a walking creature well past this limit, while 40
		// units leave room for it to come to rest.
		EXPECT_LT(FVector::Dist2D(Feet(Creature.Character), Stopped), 40.0) << "no walking on to the old goal";
	}

	TEST_F(SkarnTreeMoves, PawnsThatCannotMoveOnTheGridAreRefused)
	{
		UBehaviorTree* Tree = SkarnTree(TEXT("Goal"));
		FScopedLogCapture Capture(false);
		// A pawn that is no character.
		APawn* Pawn = Scene.World()->SpawnActor<APawn>();
		AKestruneAIController* PawnController = Scene.World()->SpawnActor<AKestruneAIController>();
		PawnController->Possess(Pawn);
		UBehaviorTreeComponent* PawnBrain = RunOnce(PawnController, Tree, FVector(1250.0, 50.0, FloorZ));
		// Read straight after RunOnce with no tick, so the refusal has to happen while the tree
		// starts. One finished run shows that it was not tried again.
		EXPECT_EQ(PawnBrain->GetLastRunResult(), EBTNodeResult::Failed);
		EXPECT_EQ(PawnBrain->GetNumFinishedRuns(), 1);
		// A character without a navigation component.
		ACharacter* Plain = Scene.World()->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(400.0, 200.0, 100.0)));
		AKestruneAIController* PlainController = Scene.World()->SpawnActor<AKestruneAIController>();
		PlainController->Possess(Plain);
		// The same tree asset serves a second controller, with its own blackboard and brain
		// component, so the first run's outcome does not show up here.
		UBehaviorTreeComponent* PlainBrain = RunOnce(PlainController, Tree, FVector(1250.0, 50.0, FloorZ));
		EXPECT_EQ(PlainBrain->GetLastRunResult(), EBTNodeResult::Failed);
		EXPECT_EQ(PlainBrain->GetNumFinishedRuns(), 1);
	}

	TEST_F(SkarnTreeMoves, FindPathHandsTheGridPlanToSkarnMoveToWhichFollowsItWithTheEnginesPathFollowing)
	{
		const FVector Goal(1250.0, 50.0, FloorZ);
		// Task values are given as text, so the goal is written in the form a vector is read from:
		// (X=1250.000000,Y=50.000000,Z=10.000000).
		const FString GoalText = FString::Printf(TEXT("(X=%f,Y=%f,Z=%f)"), Goal.X, Goal.Y, Goal.Z);
		UStateTree* Tree = StateTree({Task(TEXT("FindPath"), TEXT("StateTree_GX_SkarnFindPath"), {{FName(TEXT("Destination")), GoalText}}),
			Task(TEXT("Follow"), TEXT("StateTree_GX_SkarnMoveTo"), {{FName(TEXT("Destination")), GoalText}})});
		UGX_StateTreeComponent* Component = RunStateTree(Tree);
		ASSERT_TRUE(Component->IsRunning());
		// This is the controller's own path following, separate from the creature's navigation
		// component that the behaviour tree task uses.
		UPathFollowingComponent& PF = *Creature.Controller->GetPathFollowingComponent();
		// At most 2 seconds, and the loop stops as soon as the tree does. The follow step succeeds
		// once the path is handed over, so this is much shorter than the walk.
		for (int32 Frame = 0; Frame < 120 && Component->IsRunning(); ++Frame)
		{
			Scene.Tick(1.f / 60.f);
		}
		EXPECT_EQ(Component->GetStateTreeRunStatus(), EStateTreeRunStatus::Succeeded);
		EXPECT_EQ(PF.GetStatus(), EPathFollowingStatus::Moving) << "the tree is done while the pawn still walks";
		ASSERT_TRUE(PF.GetPath().IsValid());
		EXPECT_GT(PF.GetPath()->GetNumPoints(), 3) << "one point per planned tile";
		EXPECT_TRUE(Component->GetPathPoints().IsEmpty()) << "the buffer was taken";
		// The walk itself gets up to 30 seconds, and Idle marks its end.
		for (int32 Frame = 0; Frame < 1800 && PF.GetStatus() != EPathFollowingStatus::Idle; ++Frame)
		{
			Scene.Tick(1.f / 60.f);
		}
		// Compared with the end of the planned path, not with Goal, because the points come from
		// tiles and the last one need not be the exact goal.
		EXPECT_LT(FVector::Dist2D(Feet(Creature.Character), PF.GetPath()->GetEndLocation()), 40.0);

		// A second follow without a new plan has nothing to follow.
		UStateTree* FollowOnly = StateTree({Task(TEXT("Follow"), TEXT("StateTree_GX_SkarnMoveTo"), {{FName(TEXT("Destination")), GoalText}})});
		RunStateTree(FollowOnly);
		Scene.Tick(0.1f);
		// Component still shows the right run, since RunStateTree found it on the character and
		// used it again. Its buffer was emptied by the first follow.
		EXPECT_EQ(Component->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
	}

	TEST_F(SkarnTreeMoves, APlanWithoutAPathFailsAndLeavesTheBufferAlone)
	{
		UStateTree* Tree = StateTree({Task(TEXT("FindPath"), TEXT("StateTree_GX_SkarnFindPath"),
			{{FName(TEXT("Destination")), TEXT("(X=20000.0,Y=20000.0,Z=10.0)")}})});
		// Made here so that the buffer can be filled before the run. RunStateTree then finds this
		// component on the character and does not create another.
		UGX_StateTreeComponent* Component = NewObject<UGX_StateTreeComponent>(Creature.Character);
		Component->RegisterComponent();
		Component->SetPathPoints({FVector(1.0, 2.0, 3.0)});
		RunStateTree(Tree);
		for (int32 Frame = 0; Frame < 60 && Component->IsRunning(); ++Frame)
		{
			Scene.Tick(1.f / 60.f);
		}
		EXPECT_EQ(Component->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
		// The marker point must come back unchanged: a failed plan neither clears the buffer nor
		// writes to it.
		EXPECT_EQ(Component->GetPathPoints(), (TArray<FVector>{FVector(1.0, 2.0, 3.0)}));
	}
}
