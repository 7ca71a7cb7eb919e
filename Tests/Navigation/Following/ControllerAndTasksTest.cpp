// The pieces around a move on the navigation grid: the AI controller's behaviour tree while it possesses
// a creature, the path-request task that plans without moving, the path follower the AI subsystem gives
// a kind that names none, and the navigation debug page's buttons that walk the registered creatures'
// navigation components.
#include "Core/Misc/AssertionMacros.h"
#include "Core/String/Text.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "KestruneContent/AI/BP_PathFollower.h"
#include "KestruneGame/AISystem/KestruneAISubsystem.h"
#include "KestruneGame/AISystem/KestruneAISystem.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_RequestPathTask.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/DebugSystem/DebugData.h"
#include "KestruneGame/KestruneGameTypes.h"
#include "Navigation/Following/PathFollowingTestSupport.h"

#include <gtest/gtest.h>

using namespace FollowingTest;

// Records what a path-request task broadcasts.
class UPathRequestTestRecorder : public UObject
{
	// It is an engine object because the task's events are bound to it with AddDynamic, which
	// takes an object and one of its methods.
	KCLASS(UPathRequestTestRecorder, UObject)

public:
	// Finished and Controllers grow together, so the same index in both belongs to one broadcast.
	TArray<EPathFollowingResult> Finished;
	TArray<AAIController*> Controllers;
	// Failures are counted apart from results. That lets a test tell a plan that was tried and
	// came out Invalid from a request that could not be planned at all.
	int32 Failed = 0;
	void HandleFinished(EPathFollowingResult Result, AAIController* Controller)
	{
		Finished.Add(Result);
		Controllers.Add(Controller);
	}
	void HandleFailed() { ++Failed; }
};

namespace
{
	// Floors, spawn points and goals share this height, so a test that uses nothing else stays on
	// one level.
	constexpr double FloorZ = 10.0;

	// Each test gets a new fixture and so a new scene, but the ensure counter and the debug flags
	// are global and have to be put back by hand.
	class NavigationPieces : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// As at start-up: the engine's AI classes (the content's tree nodes) and the module's subsystems.
			KestruneGameTypes::RegisterModuleTypes();
			// The counter keeps running across tests. Starting from zero here lets a test's
			// closing check count its own ensures only.
			FDebug::ResetEnsures();
			// A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
			// scene that did not come up.
			ASSERT_TRUE(Scene.IsHosted());
		}
		// The block button turns this global flag off. Left off, it would keep the creatures of
		// the next test standing still.
		void TearDown() override { SkarnNavigationDebug::bAllowedToMove = true; }

		UPathRequestTestRecorder* Listen(UGX_RequestPathTask* Task)
		{
			// Listen has to come before the task is started. Planning and its broadcast happen
			// inside the starting call, so a recorder bound afterwards would hear nothing.
			UPathRequestTestRecorder* Recorder = NewObject<UPathRequestTestRecorder>(Scene.World());
			Task->OnRequestFinished.AddDynamic(Recorder, &UPathRequestTestRecorder::HandleFinished);
			Task->OnRequestFailed.AddDynamic(Recorder, &UPathRequestTestRecorder::HandleFailed);
			return Recorder;
		}

		static UBehaviorTree* IdleTree()
		{
			// The load can come back null when the content is not there, so callers assert the
			// tree before they use it.
			return LoadObject<UBehaviorTree>(nullptr, TEXT("/Game/AISystem/BehaviourTrees/BT_Idle.BT_Idle"));
		}

		FFollowingScene Scene;
	};
}

// ---- Debug page -------------------------------------------------------------------------------------

TEST_F(NavigationPieces, TheBlockAndTeleportButtonsVisitEveryRegisteredNavigationComponent)
{
	// The second vector is a half size: this floor runs from X -200 to 1200 and from Y -400 to
	// 400. Both lanes, at Y 50 and Y -250, and both goals at X 1000 lie on it.
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	const FFollowingCreature A = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	const FFollowingCreature B = Scene.Spawn(FVector(150.0, -250.0, FloorZ));
	// A character without a navigation component, registered with the grid all the same.
	ACharacter* Plain = Scene.World()->SpawnActor<ACharacter>(nullptr, FVector(300.0, 250.0, FloorZ + 100.0), FRotator(0.0, 0.0, 0.0));
	ASSERT_NE(Plain, nullptr);
	// Three characters are now registered but only two have a navigation component, so the list
	// below must leave this one out rather than hold a null for it.
	Scene.GridController()->RegisterCharacter(Plain);
	ASSERT_TRUE(Scene.WaitForGrid());
	UKestruneSkarnNavigation* Page = UKestruneNavigationFunctionLibrary::GetSkarnNavigation(Scene.World());
	ASSERT_NE(Page, nullptr);

	const TArray<UKestruneNavigationComponent*> Visited = Page->GetRegisteredNavigationComponents();
	// The count is checked along with the members, since Contains alone would not notice a
	// duplicate or an extra null entry.
	EXPECT_EQ(Visited.Num(), 2);
	EXPECT_TRUE(Visited.Contains(A.Navigation()));
	EXPECT_TRUE(Visited.Contains(B.Navigation()));

	// Mid-move, "Teleport" leaves everything as it is; "Force All Movement As Blocked" stops all moves by
	// turning "Allowed To Move" off, the moves staying Moving.
	ASSERT_EQ(MoveTo(A.Navigation(), FVector(1000.0, 50.0, FloorZ)).Code, EPathFollowingRequestResult::RequestSuccessful);
	ASSERT_EQ(MoveTo(B.Navigation(), FVector(1000.0, -250.0, FloorZ)).Code, EPathFollowingRequestResult::RequestSuccessful);
	// The move-to task plans only after a short delay. 0.6 seconds is past it, so both creatures
	// are under way when the buttons are pressed.
	Scene.Tick(0.6f);
	ASSERT_EQ(A.Navigation()->GetStatus(), EPathFollowingStatus::Moving);
	const FVector FeetA = Feet(A.Character);
	FDebugButtonData Teleport;
	Teleport.Id = 9;
	Teleport.ButtonText = FText::FromString(TEXT("Teleport"));
	Page->OnDebugMenuButtonPressed(Teleport);
	EXPECT_TRUE(SkarnNavigationDebug::bAllowedToMove);
	// Exact equality is fair here: no tick runs between the two readings, so any difference would
	// come from the button itself.
	EXPECT_EQ(Feet(A.Character), FeetA);
	EXPECT_EQ(A.Navigation()->GetStatus(), EPathFollowingStatus::Moving);

	FDebugButtonData Block;
	Block.Id = 7;
	// Written in lower case here and with capitals in the next test, under the same id. Both must
	// have the same effect, so the case of the text does not matter.
	Block.ButtonText = FText::FromString(TEXT("force all movement as blocked"));
	Page->OnDebugMenuButtonPressed(Block);
	EXPECT_FALSE(SkarnNavigationDebug::bAllowedToMove);
	// Without input the creatures brake to a stop and stay there.
	Scene.Tick(1.f);
	const FVector StoppedA = Feet(A.Character);
	const FVector StoppedB = Feet(B.Character);
	Scene.Tick(1.f);
	EXPECT_LT(FVector::Dist(Feet(A.Character), StoppedA), 1.0);
	EXPECT_LT(FVector::Dist(Feet(B.Character), StoppedB), 1.0);
	for (const FFollowingCreature* Creature : {&A, &B})
	{
		EXPECT_EQ(Creature->Navigation()->GetStatus(), EPathFollowingStatus::Moving);
		// An empty list shows that blocking neither finishes nor aborts a move, which could
		// therefore go on once movement is allowed again.
		EXPECT_TRUE(Creature->Recorder->Results.IsEmpty());
	}
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(NavigationPieces, WithoutCharactersTheButtonsOnlyTurnMovementOff)
{
	UKestruneSkarnNavigation* Page = UKestruneNavigationFunctionLibrary::GetSkarnNavigation(Scene.World());
	ASSERT_NE(Page, nullptr);
	// No creature has been spawned, so the page has to cope with an empty list before any button
	// is pressed.
	EXPECT_TRUE(Page->GetRegisteredNavigationComponents().IsEmpty());
	FDebugButtonData Teleport;
	Teleport.Id = 9;
	Teleport.ButtonText = FText::FromString(TEXT("Teleport"));
	// Teleport is pressed first, while the flag is still on. After the block button, the check
	// that Teleport leaves it alone would mean nothing.
	Page->OnDebugMenuButtonPressed(Teleport);
	EXPECT_TRUE(SkarnNavigationDebug::bAllowedToMove);
	FDebugButtonData Block;
	Block.Id = 7;
	Block.ButtonText = FText::FromString(TEXT("Force All Movement As Blocked"));
	Page->OnDebugMenuButtonPressed(Block);
	EXPECT_FALSE(SkarnNavigationDebug::bAllowedToMove);
}

// ---- Path-request task ------------------------------------------------------------------------------

TEST_F(NavigationPieces, APathRequestPlansWithoutMovingAndKeepsThePlanAfterItEnded)
{
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	const FFollowingCreature Creature = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	ASSERT_TRUE(Scene.WaitForGrid());
	// Taken before the request, so that the comparison at the end covers the planning as well as
	// the second that follows.
	const FVector Start = Feet(Creature.Character);
	const FVector Goal(1000.0, 50.0, FloorZ);

	// The task comes back not yet started, which leaves room to bind listeners before
	// ReadyForActivation runs the planning.
	UGX_RequestPathTask* Task = UGX_RequestPathTask::RequestPath(Creature.Character, Goal);
	ASSERT_NE(Task, nullptr);
	EXPECT_EQ(Task->GetPriority(), uint8(EAITaskPriority::High));
	UPathRequestTestRecorder* Recorder = Listen(Task);
	EXPECT_TRUE(Recorder->Finished.IsEmpty()) << "RequestPath does not activate the task";
	Task->ReadyForActivation();
	// Planning runs in the call that starts the task.
	ASSERT_EQ(Recorder->Finished.Num(), 1);
	EXPECT_EQ(Recorder->Finished[0], EPathFollowingResult::Success);
	EXPECT_EQ(Recorder->Controllers[0], Creature.Controller);
	EXPECT_EQ(Recorder->Failed, 0);
	EXPECT_TRUE(Task->IsFinished());
	// Held as a reference and read again at the end of the test, after the task has finished and
	// time has passed.
	const FGX_PathPlan& Plan = Task->GetPathPlan();
	ASSERT_TRUE(Plan.HasValidPath());
	// A plan stores tiles, not world positions, so the goal is turned into its tile with the
	// asset's own tile size before comparing.
	EXPECT_EQ(Plan.GridTilePartPath.TargetTile, UTileFunctionLibrary::GetTileByWorld(Goal, Scene.Asset()->GetNavGenerationData().TileSize));
	Scene.Tick(1.f);
	EXPECT_EQ(Feet(Creature.Character), Start) << "the task does not move the character";
	EXPECT_TRUE(Task->GetPathPlan().HasValidPath());

	// Filled from a controller, as the state-tree task does it.
	UGX_RequestPathTask* FromController = UAITask::NewAITask<UGX_RequestPathTask>(*Creature.Controller, Creature.Controller, EAITaskPriority::High);
	ASSERT_NE(FromController, nullptr);
	// Initialising fills in what planning needs and can refuse, so its result is checked before
	// BeginFindPath is called.
	ASSERT_TRUE(FromController->InitializeFrom(*Creature.Controller, Goal));
	UPathRequestTestRecorder* Second = Listen(FromController);
	// This path skips ReadyForActivation: BeginFindPath plans and broadcasts within the call,
	// which is why the result can be read on the next line.
	EXPECT_TRUE(FromController->BeginFindPath());
	ASSERT_EQ(Second->Finished.Num(), 1);
	EXPECT_EQ(Second->Finished[0], EPathFollowingResult::Success);
	// The creature has not moved and the goal is the same, so both ways of filling the task must
	// give tile paths of equal length.
	EXPECT_EQ(FromController->GetPathPlan().TilePath.GetPathLength(), Plan.TilePath.GetPathLength());
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(NavigationPieces, AnUnreachableGoalFinishesInvalidAndAMissingAssetFails)
{
	// Two floors with a gap between them: two islands.
	Scene.Scene().Floor(FVector(400.0, 0.0, FloorZ), FVector2D(500.0, 400.0)).Floor(FVector(1350.0, 0.0, FloorZ), FVector2D(150.0, 400.0));
	const FFollowingCreature Creature = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	ASSERT_TRUE(Scene.WaitForGrid());

	UGX_RequestPathTask* Task = UGX_RequestPathTask::RequestPath(Creature.Character, FVector(1350.0, 50.0, FloorZ));
	ASSERT_NE(Task, nullptr);
	UPathRequestTestRecorder* Recorder = Listen(Task);
	Task->ReadyForActivation();
	ASSERT_EQ(Recorder->Finished.Num(), 1);
	// The planner ran and found no way, which counts as a finish with Invalid. The failed event
	// stays silent, as it is kept for requests that lack what planning needs.
	EXPECT_EQ(Recorder->Finished[0], EPathFollowingResult::Invalid);
	EXPECT_EQ(Recorder->Failed, 0);
	EXPECT_TRUE(Task->IsFinished());
	EXPECT_FALSE(Task->GetPathPlan().HasValidPath());

	// A character the navigation system does not know: no asset, no plan.
	ACharacter* Stranger = Scene.World()->SpawnActor<ACharacter>(nullptr, FVector(300.0, -250.0, FloorZ + 100.0), FRotator(0.0, 0.0, 0.0));
	ASSERT_NE(Stranger, nullptr);
	AKestruneAIController* Controller = Scene.World()->SpawnActor<AKestruneAIController>();
	// RequestPath makes no task for a character without an AI controller, so possession is needed
	// to get as far as the missing asset.
	Controller->Possess(Stranger);
	UGX_RequestPathTask* NoAsset = NewObject<UGX_RequestPathTask>();
	// Initialising directly reports the missing asset through its return value.
	EXPECT_FALSE(NoAsset->InitializeFrom(*Controller, FVector(600.0, 0.0, FloorZ)));
	// RequestPath still hands out a task for the same character. The failure is reported only on
	// activation, so callers have to listen for the failed event and not just test for null.
	UGX_RequestPathTask* Unknown = UGX_RequestPathTask::RequestPath(Stranger, FVector(600.0, 0.0, FloorZ));
	ASSERT_NE(Unknown, nullptr);
	UPathRequestTestRecorder* Failed = Listen(Unknown);
	Unknown->ReadyForActivation();
	EXPECT_EQ(Failed->Failed, 1);
	EXPECT_TRUE(Failed->Finished.IsEmpty());
	EXPECT_TRUE(Unknown->IsFinished());

	// Without a live character or AI controller no task is made.
	EXPECT_EQ(UGX_RequestPathTask::RequestPath(nullptr, FVector(0.0, 0.0, 0.0)), nullptr);
	// The character is still alive after this, so the null that follows comes from the missing
	// controller alone.
	Controller->UnPossess();
	EXPECT_EQ(UGX_RequestPathTask::RequestPath(Stranger, FVector(0.0, 0.0, 0.0)), nullptr);
}

TEST_F(NavigationPieces, APathRequestPlansFromTheRootNotTheFeet)
{
	// The ground, and a platform too high to climb onto whose top lies one tile beside the tile of a tall
	// creature's root, while its feet are on the ground.
	Scene.Scene().Floor(FVector(600.0, 0.0, FloorZ), FVector2D(800.0, 400.0)).Floor(FVector(600.0, 0.0, 260.0), FVector2D(150.0, 150.0));
	const FFollowingCreature Creature = Scene.Spawn(FVector(350.0, 0.0, FloorZ));
	// The second number is the half height: the root sits 200 units above the feet, high enough to
	// fall into another tile layer.
	Creature.Character->GetCapsuleComponent()->SetCapsuleSize(25.f, 200.f);
	// The root goes to Z 212 and the feet to about Z 12, just above the ground at 10. This is done
	// before the wait for the grid.
	Creature.Character->SetActorLocation(FVector(350.0, 0.0, FloorZ + 202.0));
	ASSERT_TRUE(Scene.WaitForGrid());
	Scene.Tick(0.2f);
	const int32 TileSize = Scene.Asset()->GetNavGenerationData().TileSize;
	const FVector Root = Creature.Character->GetActorLocation();
	// These two asserts guard the set-up. If root and feet shared a layer, the test would pass
	// without showing which of them is the start.
	ASSERT_EQ(UTileFunctionLibrary::GetTileByWorld(Root, TileSize).Z, 2);
	ASSERT_EQ(UTileFunctionLibrary::GetTileByWorld(Feet(Creature.Character), TileSize).Z, 0);

	// A goal on the platform: reachable from the root's tile, not from the ground.
	const FVector OnPlatform(650.0, 50.0, 260.0);
	UGX_RequestPathTask* Task = UGX_RequestPathTask::RequestPath(Creature.Character, OnPlatform);
	ASSERT_NE(Task, nullptr);
	UPathRequestTestRecorder* Recorder = Listen(Task);
	Task->ReadyForActivation();
	ASSERT_EQ(Recorder->Finished.Num(), 1);
	EXPECT_EQ(Recorder->Finished[0], EPathFollowingResult::Success);
	EXPECT_EQ(Task->GetPathPlan().GridTilePartPath.StartTile.Z, 2) << "the start is a platform tile";
	// The counter-check: character, goal, asset and grid are the same and only the start differs,
	// so the different outcome comes from the start alone.
	const FGX_PathPlan FromFeet = UKestruneNavigationFunctionLibrary::TryFindPath_Simple(
		Creature.Character, Feet(Creature.Character), OnPlatform, *Scene.Asset(), Scene.GridController());
	EXPECT_FALSE(FromFeet.HasValidPath()) << "from the feet the platform is out of reach";
}

// ---- AI controller ----------------------------------------------------------------------------------

TEST_F(NavigationPieces, TheControllerRunsItsTreeWhilePossessingAndStopsItWhenLettingGo)
{
	UBehaviorTree* Tree = IdleTree();
	ASSERT_NE(Tree, nullptr);
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	const FFollowingCreature Creature = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	// The scene gave the creature its own controller. It has to let go first, so that the one made
	// below is the only one driving the tree.
	Creature.Controller->UnPossess();
	UKestruneNavigationComponent* Navigation = Creature.Navigation();
	// Clears what the navigation component showed earlier, so that a message seen later was set by
	// the steps of this test.
	Navigation->RemoveOnScreenNavigationStateMessage();

	// A controller without a brain: possessing without a tree runs nothing.
	AKestruneAIController* Controller = Scene.World()->SpawnActor<AKestruneAIController>();
	EXPECT_FALSE(Controller->IsActorTickEnabled());
	// There is no tree component yet, so stopping has to cope with having nothing to stop.
	Controller->StopTreeLogic();
	Controller->Possess(Creature.Character);
	EXPECT_EQ(Controller->GetBrainComponent(), nullptr);
	EXPECT_EQ(Navigation->GetNavigationStateText(), TEXT(""));

	// The first start makes the tree component.
	Controller->SetupBehaviourTree(Tree);
	UBehaviorTreeComponent* Brain = Controller->GetBehaviourTreeComponent();
	ASSERT_NE(Brain, nullptr);
	EXPECT_EQ(Controller->GetBrainComponent(), Brain);
	EXPECT_TRUE(Brain->TreeHasBeenStarted());
	EXPECT_EQ(Brain->GetRootTree(), Tree);
	EXPECT_EQ(Navigation->GetNavigationStateText(), TEXT("Started Behaviour Tree"));
	Scene.Tick(0.5f);
	EXPECT_TRUE(Brain->IsRunning());

	Controller->UnPossess();
	// One frame passes before the check, so the test does not demand that the tree stops inside
	// UnPossess.
	Scene.Tick(1.f / 60.f);
	EXPECT_FALSE(Brain->TreeHasBeenStarted());

	// Possessed again: the same component starts the same tree, without a new message.
	Navigation->RemoveOnScreenNavigationStateMessage();
	Controller->Possess(Creature.Character);
	// The component outlives the release. Pointers to it stay good, and the controller remembers
	// which tree to start.
	EXPECT_EQ(Controller->GetBehaviourTreeComponent(), Brain);
	EXPECT_TRUE(Brain->TreeHasBeenStarted());
	EXPECT_EQ(Brain->GetRootTree(), Tree);
	EXPECT_EQ(Navigation->GetNavigationStateText(), TEXT(""));
	// Looped: the idle tree (two waits of a few seconds) starts over.
	const int32 Runs = Brain->GetNumFinishedRuns();
	Scene.Tick(20.f);
	EXPECT_GT(Brain->GetNumFinishedRuns(), Runs);
	EXPECT_TRUE(Brain->IsRunning());
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
}

TEST_F(NavigationPieces, APawnWithoutANavigationComponentStillRunsTheTree)
{
	UBehaviorTree* Tree = IdleTree();
	ASSERT_NE(Tree, nullptr);
	APawn* Pawn = Scene.World()->SpawnActor<APawn>();
	AKestruneAIController* Controller = Scene.World()->SpawnActor<AKestruneAIController>();
	Controller->Possess(Pawn);
	// The start message has no navigation component to go to here, and the tree must start all the
	// same.
	Controller->SetupBehaviourTree(Tree);
	ASSERT_NE(Controller->GetBehaviourTreeComponent(), nullptr);
	EXPECT_TRUE(Controller->GetBehaviourTreeComponent()->TreeHasBeenStarted());
	// A controller that never got a tree: nothing on possession or release.
	AKestruneAIController* Empty = Scene.World()->SpawnActor<AKestruneAIController>();
	APawn* Other = Scene.World()->SpawnActor<APawn>();
	Empty->Possess(Other);
	Empty->UnPossess();
	EXPECT_EQ(Empty->GetBrainComponent(), nullptr);
	EXPECT_EQ(Empty->GetBehaviourTree(), nullptr);
}

// ---- The AI subsystem's default follower -------------------------------------------------------------

TEST_F(NavigationPieces, AKindWithoutAFollowerClassGetsTheConfiguredDefaultFollower)
{
	// The shipped configuration names the content's steering follower.
	EXPECT_EQ(GetDefault<UKestruneAISystem>()->DefaultPathFollower.ToString(), FString(TEXT("/Game/AISystem/Navigation/BP_PathFollower.BP_PathFollower_C")));
	// What the engine sets up before a game instance: its asset manager, whose streamable loads the AI
	// subsystem waits for.
	ASSERT_EQ(GEngine, nullptr);
	UEngine* Engine = NewObject<UEngine>();
	// Rooting keeps the engine and the game instance from being garbage collected while only raw
	// pointers refer to them.
	Engine->AddToRoot();
	GEngine = Engine;
	// This comes before the game instance's Init, since the AI subsystem waits for a load that
	// goes through the asset manager.
	UAssetManager::CreateConfiguredAssetManager(Engine);
	UGameInstance* GameInstance = NewObject<UGameInstance>();
	GameInstance->AddToRoot();
	GameInstance->Init();
	// World and game instance are linked in both directions.
	Scene.World()->SetGameInstance(GameInstance);
	GameInstance->SetWorld(Scene.World());
	// A failing ASSERT leaves the function at once, so the clean-up sits in a destructor that runs
	// on every way out. It also runs before the fixture destroys the scene, while the world still
	// exists.
	struct FRelease
	{
		UWorld* World;
		UEngine* Engine;
		UGameInstance* GameInstance;
		~FRelease()
		{
			// The order is the reverse of the set-up: the world lets go first, then the game
			// instance shuts down while engine and asset manager are still there, and the engine
			// goes last.
			World->SetGameInstance(nullptr);
			GameInstance->Shutdown();
			GameInstance->RemoveFromRoot();
			GameInstance->MarkAsGarbage();
			GEngine = nullptr;
			Engine->AssetManager->MarkAsGarbage();
			Engine->AssetManager = nullptr;
			Engine->RemoveFromRoot();
			Engine->MarkAsGarbage();
		}
	} Release{Scene.World(), Engine, GameInstance};
	const UKestruneAISubsystem* AI = GameInstance->GetSubsystem<UKestruneAISubsystem>();
	ASSERT_NE(AI, nullptr);
	EXPECT_EQ(AI->GetDefaultedPathFollower().Get(), nullptr) << "the class arrives with the finished load";
	// Blocks until pending loads are done. Without it, the creature below could be spawned before
	// the default class is known.
	FlushAsyncLoading();
	ASSERT_EQ(AI->GetDefaultedPathFollower().Get(), UBP_PathFollower::StaticClass());

	// This has to happen before the spawn, because the follower is chosen when the creature is set
	// up.
	Scene.NavigationData()->PathFollower = nullptr;
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	const FFollowingCreature Creature = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	ASSERT_NE(Creature.Navigation()->GetPathFollower(), nullptr);
	EXPECT_EQ(Creature.Navigation()->GetPathFollower()->GetClass(), UBP_PathFollower::StaticClass());
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	ASSERT_TRUE(Scene.WaitForGrid());
	// A walk of 750 units shows that the defaulted follower really steers and is not merely of the
	// right class.
	const FVector Goal(900.0, 50.0, FloorZ);
	ASSERT_EQ(MoveTo(Creature.Navigation(), Goal).Code, EPathFollowingRequestResult::RequestSuccessful);
	ASSERT_TRUE(Scene.TickUntilFinished(Creature));
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Success);
	EXPECT_LT(FVector::Dist2D(Feet(Creature.Character), Goal), 35.0);
}
