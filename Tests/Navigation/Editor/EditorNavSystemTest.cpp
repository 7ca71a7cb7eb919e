// The navigation test actor without an analysed scene: when it asks for partitions (its switch, its
// interval, the 26 neighbours on entering a grid tile, again after a reset through itself or its asset),
// which controller it uses in the editor and during play (and that a game mode without navigation leaves
// it one controller, released at end of play), its buttons and property reactions, the debug step's inputs,
// and the asset's list of test actors. No navigation subsystem runs here, so requested partitions stay
// queued and can be counted.
#include "Core/Logging/LogCapture.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "Navigation/Editor/EditorNavTestSupport.h"
#include "Object/Reflection/PropertyEditing.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Physics/Debug/DebugDrawRecorder.h"

#include <gtest/gtest.h>

using namespace EditorNavTest;

namespace
{
	// The centre of grid tile (0, 0, 0) for partitions of 16 tiles of 100 units.
	const FVector InFirstGrid(800.0, 800.0, 800.0);

	// Loads the asset the tests share and pins the two sizes their literals rest on: 16 tiles of
	// 100 units make a grid tile 1600 units wide, so a tool at 800 sits in grid tile 0 and in tile
	// 8. A failed assertion in the setup keeps the test body from running, so no test has to check
	// the asset itself.
	class EditorNavSystemTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Asset = LoadSmallCharacterAsset();
			ASSERT_NE(Asset, nullptr);
			ASSERT_EQ(Asset->NavGenerationData.GridSize, 16);
			ASSERT_EQ(Asset->NavGenerationData.TileSize, 100);
		}
		// The debug world is a global that a tool's controller sets. Each test's world is a local
		// and already gone here, so the global is cleared before the next test can see it.
		void TearDown() override { NavGridDebug::DebugWorld.Reset(); }

		UNavGenerationDataAsset* Asset = nullptr;
	};

	// Searches all objects by outer instead of reading the tool's property, so a controller that
	// was replaced without being released is counted too. Released ones can still turn up in the
	// search until they are collected, and IsValid leaves them out.
	int32 LiveOwnControllers(const AKestruneEditorNavSystem& Tool)
	{
		TArray<UObject*> Objects;
		GetObjectsOfClass(UKestruneNavGridSystemController::StaticClass(), Objects);
		int32 Count = 0;
		for (const UObject* Object : Objects)
		{
			Count += Object->GetOuter() == &Tool && IsValid(Object) ? 1 : 0;
		}
		return Count;
	}
}

TEST_F(EditorNavSystemTest, ItAsksForItsGridOnlyWhenActivatedAfterTheIntervalAndTheNeighboursOnEnteringAGridTile)
{
	FTestWorld World(EWorldType::Editor, false);
	AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Asset);
	EXPECT_TRUE(Tool->ShouldTickIfViewportsOnly());

	// Switched off, ticking builds the controller but asks for nothing.
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		// Five ticks of 0.2 s make 1 s, twice the default interval of 0.5 s, so the count of zero
		// below comes from the switch and not from the interval.
		TickViewports(World, 0.2f);
	}
	UGX_WorldGridController* Controller = OwnGridController(*Tool);
	ASSERT_NE(Controller, nullptr) << "the first working tick creates the own controller";
	EXPECT_EQ(Controller->GetNumActiveGrids(), 0);
	EXPECT_EQ(Tool->CurrentGridTile, FIntVector(0, 0, 0));
	EXPECT_EQ(Tool->Tile, FIntVector(8, 8, 8));
	EXPECT_EQ(NavGridDebug::DebugWorld.Get(), World.Get()) << "the own controller makes this world the debug world";

	// RunOnce asks even when off: the grid and, on entering it, its 26 neighbours.
	Tool->RunOnce();
	EXPECT_FALSE(Tool->Activated) << "restored";
	EXPECT_EQ(Controller->GetNumActiveGrids(), 27);
	EXPECT_EQ(Controller->GetQueuedPriority(FKestruneTile(1, 1, 1)), TOptional<int32>(1));

	// Within the same grid tile only that grid is asked for again: a cleared controller gets just one.
	Tool->Activated = true;
	// This clears the controller behind the tool's back: the tool still remembers its grid tile,
	// so it does not count as entered anew. A reset through the tool itself does forget it.
	Controller->Reset();
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		TickViewports(World, 0.2f);
	}
	EXPECT_EQ(Controller->GetNumActiveGrids(), 1);

	// A new grid tile asks for its neighbours once.
	Tool->SetActorLocation(InFirstGrid + FVector(1600.0, 0.0, 0.0));
	// The tool's X is now 2400, and 2400 / 1600 = 1.5 puts it in grid tile (1, 0, 0). The three
	// ticks of 0.2 s carry it past its interval.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		TickViewports(World, 0.2f);
	}
	EXPECT_EQ(Controller->GetNumActiveGrids(), 27) << "the new grid tile and its 26 neighbours, the old one among them";
	// Cleared once more while the tool stays put: if it asked for the neighbours at each interval,
	// the count would climb back to 27 instead of 1.
	Controller->Reset();
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		TickViewports(World, 0.2f);
	}
	EXPECT_EQ(Controller->GetNumActiveGrids(), 1);
}

TEST_F(EditorNavSystemTest, TheIntervalPassesOnTheThirdTickOfAFifthOfASecond)
{
	FTestWorld World(EWorldType::Editor, false);
	AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Asset);
	Tool->Activated = true;
	ASSERT_FLOAT_EQ(Tool->GridUpdateInterval, 0.5f);
	TickViewports(World, 0.2f);
	TickViewports(World, 0.2f);
	UGX_WorldGridController* Controller = OwnGridController(*Tool);
	ASSERT_NE(Controller, nullptr);
	EXPECT_EQ(Controller->GetNumActiveGrids(), 0) << "0.4 s is not above 0.5 s";
	TickViewports(World, 0.2f);
	// The two ticks without a request did not use up the entry into the grid tile, so the first
	// request still brings the neighbours with it.
	EXPECT_EQ(Controller->GetNumActiveGrids(), 27);
}

TEST_F(EditorNavSystemTest, AResetThroughTheToolOrItsAssetAsksForTheNeighboursAgain)
{
	FTestWorld World(EWorldType::Editor, false);
	AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Asset);
	Tool->Activated = true;
	// With an interval of zero each tick of positive length is due, so one tick is enough for a
	// request.
	Tool->GridUpdateInterval = 0.f;
	TickViewports(World, 0.1f);
	// The tool clears its own pointer on a reset. This copy lets the test check afterwards that
	// the old controller was released and not just dropped.
	UKestruneNavGridSystemController* First = Tool->NavGridSystemController;
	// OwnGridController creates a missing grid controller, so a non-null result shows only that
	// the tool has a controller. The count of 27 is what proves a request.
	ASSERT_NE(OwnGridController(*Tool), nullptr);
	EXPECT_EQ(OwnGridController(*Tool)->GetNumActiveGrids(), 27);
	EXPECT_TRUE(Asset->GetEditorNavSystems().Contains(TWeakObjectPtr<AKestruneEditorNavSystem>(Tool))) << "the tick registers the tool";

	Tool->ResetGrid();
	EXPECT_EQ(Tool->NavGridSystemController, nullptr);
	EXPECT_FALSE(IsValid(First)) << "the released controller is deinitialised and marked";
	TickViewports(World, 0.1f);
	ASSERT_NE(OwnGridController(*Tool), nullptr);
	EXPECT_EQ(OwnGridController(*Tool)->GetNumActiveGrids(), 27) << "the same grid tile counts as new after a reset";

	// The asset's button resets every tool registered with it.
	UKestruneNavGridSystemController* Second = Tool->NavGridSystemController;
	Asset->ResetGrid();
	EXPECT_EQ(Tool->NavGridSystemController, nullptr);
	EXPECT_FALSE(IsValid(Second));
	TickViewports(World, 0.1f);
	EXPECT_EQ(OwnGridController(*Tool)->GetNumActiveGrids(), 27);

	// An edit of the tool's asset property resets it as well.
	UKestruneNavGridSystemController* Third = Tool->NavGridSystemController;
	// The property still holds the same asset, so the reset follows from the property's name in
	// the notice and not from a changed value.
	EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tool, FName(TEXT("NavGenerationData"))));
	EXPECT_EQ(Tool->NavGridSystemController, nullptr);
	EXPECT_FALSE(IsValid(Third));
}

TEST_F(EditorNavSystemTest, AnEditOfTheAssetRegeneratesTheRegisteredToolsAndForgetsGoneOnes)
{
	FTestWorld World(EWorldType::Editor, false);
	// A separate asset, because the test changes its tile size. The loaded one is shared, and an
	// edit of it would break the setup's check for 100 in later tests.
	UNavGenerationDataAsset* Edited = NewObject<UNavGenerationDataAsset>();
	Edited->NavGenerationData = Asset->NavGenerationData;
	AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Edited);
	AKestruneEditorNavSystem* Gone = SpawnTool(World, InFirstGrid, Edited);
	Tool->Activated = true;
	Tool->GridUpdateInterval = 0.f;
	TickViewports(World, 0.1f);
	Edited->Add(Tool);
	ASSERT_EQ(Edited->GetEditorNavSystems().Num(), 2) << "each tool once, however often it registers";
	UGX_WorldGridController* Controller = OwnGridController(*Tool);
	ASSERT_NE(Controller, nullptr);
	ASSERT_GT(Controller->GetNumActiveGrids(), 0);

	Gone->Destroy();
	Edited->NavGenerationData.TileSize = 50;
	// The chain runs from the asset's property down to the member that changed. The new value is
	// written first, since the regeneration reads it during the notice.
	EXPECT_TRUE(PropertyEditing::NotifyChainPropertyChanged(Edited, {FName(TEXT("NavGenerationData")), FName(TEXT("TileSize"))}));
	EXPECT_EQ(Edited->GetEditorNavSystems().Num(), 1) << "the destroyed tool's entry is dropped";
	// Unlike a reset, an edit keeps the objects: the pointer taken before the edit is read again
	// below and has to show an empty grid list and the new tile size.
	EXPECT_EQ(Tool->NavGridSystemController->GetNumActiveWorldGridControllers(), 1) << "the controller is kept";
	EXPECT_EQ(Controller->GetNumActiveGrids(), 0) << "the grids are regenerated from the new settings";
	EXPECT_EQ(Controller->GetTileSize(), 50);

	// An asset nobody registered with only broadcasts the edit.
	UNavGenerationDataAsset* Lonely = NewObject<UNavGenerationDataAsset>();
	int32 Notices = 0;
	const FDelegateHandle Handle = FCoreUObjectDelegates::OnObjectPropertyChanged.AddLambda([&](UObject* Object, FPropertyChangedEvent&) {
		Notices += Object == Lonely ? 1 : 0;
	});
	EXPECT_TRUE(PropertyEditing::NotifyChainPropertyChanged(Lonely, {FName(TEXT("NavGenerationData")), FName(TEXT("GridSize"))}));
	// The lambda holds references to locals of this test, so it has to be removed before they go
	// out of scope.
	FCoreUObjectDelegates::OnObjectPropertyChanged.Remove(Handle);
	EXPECT_EQ(Notices, 1);
	EXPECT_TRUE(Lonely->GetEditorNavSystems().IsEmpty());
}

TEST_F(EditorNavSystemTest, InARunningGameItWorksOnlyWhenForcedAndBorrowsTheGameModesController)
{
	// A game world without a game mode: nothing unless forced.
	{
		FTestWorld World(EWorldType::Game);
		AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Asset);
		Tool->Activated = true;
		// The switch is on and 0.6 s is past the interval, so only ForceTickInGame differs between
		// this tick and the next.
		World.Tick(0.6f);
		EXPECT_EQ(Tool->NavGridSystemController, nullptr) << "a game tick does nothing";
		Tool->ForceTickInGame = true;
		World.Tick(0.6f);
		ASSERT_NE(OwnGridController(*Tool), nullptr);
		EXPECT_EQ(OwnGridController(*Tool)->GetNumActiveGrids(), 27);
	}
	// A game mode with the navigation component: its controller, and the own one released.
	{
		FTestWorld World(EWorldType::Game);
		World->GetWorldSettings()->DefaultGameMode = AGameModeBase::StaticClass();
		ASSERT_TRUE(World->SetGameMode(FURL()));
		UKestruneSkarnNavigation* Navigation = NewObject<UKestruneSkarnNavigation>(World->GetAuthGameMode());
		Navigation->RegisterComponent();
		ASSERT_NE(Navigation->GetNavGridSystemController(), nullptr);

		AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Asset);
		// Planted by hand so that there is an own controller to release when the tool turns to the
		// game mode's.
		Tool->NavGridSystemController = NewObject<UKestruneNavGridSystemController>(Tool);
		UKestruneNavGridSystemController* Own = Tool->NavGridSystemController;
		Tool->ForceTickInGame = true;
		Tool->RunOnce();
		EXPECT_EQ(Tool->NavGridSystemController, nullptr);
		EXPECT_FALSE(IsValid(Own));
		// Had the tool not used this controller, the call would create an empty one and the count
		// would be 0.
		UGX_WorldGridController* Borrowed = Navigation->GetNavGridSystemController()->GetOrCreateWorldGridController(*Asset);
		EXPECT_EQ(Borrowed->GetNumActiveGrids(), 27) << "the request went to the game mode's grids";
	}
}

TEST_F(EditorNavSystemTest, AGameModeWithoutNavigationLeavesOneControllerAndNothingRunningAfterPlay)
{
	FTestWorld World(EWorldType::Game);
	World->GetWorldSettings()->DefaultGameMode = AGameModeBase::StaticClass();
	ASSERT_TRUE(World->SetGameMode(FURL()));
	ASSERT_EQ(World->GetAuthGameMode()->FindComponentByClass<UKestruneSkarnNavigation>(), nullptr);

	AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Asset);
	Tool->ForceTickInGame = true;
	Tool->Activated = true;
	Tool->GridUpdateInterval = 0.f;
	World.Tick(0.1f);
	UKestruneNavGridSystemController* Kept = Tool->NavGridSystemController;
	ASSERT_NE(Kept, nullptr);
	// Nine more ticks, each due because the interval is zero. Comparing the pointer each time
	// shows that the own controller is not replaced, and the count afterwards shows that no extra
	// one was left behind.
	for (int32 Frame = 1; Frame < 10; ++Frame)
	{
		World.Tick(0.1f);
		ASSERT_EQ(Tool->NavGridSystemController, Kept) << "frame " << Frame;
	}
	EXPECT_EQ(LiveOwnControllers(*Tool), 1);
	UGX_WorldGridController* Grids = OwnGridController(*Tool);
	ASSERT_NE(Grids, nullptr);
	EXPECT_EQ(Grids->GetNumActiveGrids(), 27);

	// Destroying an actor ends its play and marks it, but its memory stays until garbage
	// collection. That is why the checks below can still read the tool and both controllers.
	Tool->Destroy();
	EXPECT_EQ(LiveOwnControllers(*Tool), 0) << "end of play releases the controller";
	EXPECT_FALSE(IsValid(Kept));
	EXPECT_EQ(Kept->GetNumActiveWorldGridControllers(), 0) << "deinitialised, its grid controllers gone";
	EXPECT_EQ(Grids->GetNumActiveGrids(), 0);
	EXPECT_EQ(Grids->GetNumGridsInAnalysis(), 0);
	EXPECT_EQ(Grids->GetNumQueuedGridsToAnalyze(), 0);
}

TEST_F(EditorNavSystemTest, TheButtonsAndPropertyReactions)
{
	FTestWorld World(EWorldType::Editor, false);
	AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, nullptr);

	// The test result stays until a test can run: without an asset, then without a controller.
	EXPECT_EQ(Tool->TestPathResult, FString(TEXT("No Test")));
	Tool->TestPath = true;
	EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tool, FName(TEXT("TestPath"))));
	EXPECT_FALSE(Tool->TestPath) << "a button resets itself";
	EXPECT_EQ(Tool->TestPathResult, FString(TEXT("No Test")));
	Tool->NavGenerationData = Asset;
	EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tool, FName(TEXT("TestPath"))));
	EXPECT_EQ(Tool->TestPathResult, FString(TEXT("No Test"))) << "no controller yet";
	TickViewports(World, 0.1f);
	ASSERT_NE(Tool->NavGridSystemController, nullptr);
	EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tool, FName(TEXT("TestPath"))));
	// Asset and controller are now there, so the test runs, but no grid was requested. The changed
	// text tells a run without a path from no run at all.
	EXPECT_EQ(Tool->TestPathResult, FString(TEXT("Has no path"))) << "nothing analysed";

	Tool->FocusLocation = FVector(10.0, 20.0, 30.0);
	Tool->ResetIsolatedLocation();
	EXPECT_EQ(Tool->FocusLocation, FVector(0.0, 0.0, 0.0));

	AActor* Marker = World->SpawnActor<AActor>();
	// A bare actor has no root component and without one cannot be moved to the found point.
	Marker->SetRootComponent(NewObject<USceneComponent>(Marker));
	Marker->GetRootComponent()->RegisterComponent();
	Tool->RandomPointActor = Marker;
	Tool->RandomPointRadius = 100.f;
	// The points are random, so several are drawn. The bounds hold per axis and describe a box: a
	// corner point about 173 units away would still pass for a radius of 100.
	for (int32 Try = 0; Try < 20; ++Try)
	{
		Tool->FindRandomValidPoint();
		ASSERT_TRUE(Tool->GetLastRandomPoint().IsSet());
		const FVector Point = *Tool->GetLastRandomPoint();
		EXPECT_LE(FMath::Abs(Point.X - InFirstGrid.X), 100.0);
		EXPECT_LE(FMath::Abs(Point.Y - InFirstGrid.Y), 100.0);
		EXPECT_LE(FMath::Abs(Point.Z - InFirstGrid.Z), 100.0);
		EXPECT_TRUE(Marker->GetActorLocation().Equals(Point, 1e-6));
	}

	// The switch is global and outlives the test, so its value is put back at the end. The checks
	// in between are EXPECTs, which do not leave the test early.
	const bool Saved = SkarnNavGrid::bOnlyUseDetailedCanWalkTo.load();
	EXPECT_EQ(NewObject<AKestruneEditorNavSystem>()->OnlyUseDetailedCanWalkTo, Saved) << "a new tool mirrors the switch";
	Tool->OnlyUseDetailedCanWalkTo = !Saved;
	EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tool, FName(TEXT("OnlyUseDetailedCanWalkTo"))));
	EXPECT_EQ(SkarnNavGrid::bOnlyUseDetailedCanWalkTo.load(), !Saved);
	SkarnNavGrid::bOnlyUseDetailedCanWalkTo = Saved;
}

TEST_F(EditorNavSystemTest, TheDebugStepHandsTheAssetItsInputsAtItsIntervalAndLogsTheSize)
{
	FTestWorld World(EWorldType::Editor, false);
	AKestruneEditorNavSystem* Tool = SpawnTool(World, InFirstGrid, Asset);
	UNavDebugData* Debug = NewObject<UNavDebugData>(Tool);
	Tool->NavDebugData = Debug;
	// The offset and the world place give different tiles: -250 / 100 = -2.5 rounds down to tile
	// -3, while 800 - 250 = 550 lies in tile 5. The checks below can so tell which of the two each
	// field holds.
	Tool->FocusLocation = FVector(-250.0, 0.0, 0.0);
	Tool->StartPathLocation = FVector(0.0, 0.0, -25.0);
	Tool->EndPathLocation = FVector(300.0, 0.0, -50.0);
	Tool->ShowOnlySpecificTile = true;
	Tool->ShowTilePosition = true;
	Tool->DebugTickInterval = 0.1f;
	Debug->ShowNavMemory = true;

	FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
	FScopedLogCapture Capture(false);
	TickViewports(World, 0.06f);
	EXPECT_FALSE(Capture.Contains(TEXT("Size of grid:"))) << "the interval has not passed";
	TickViewports(World, 0.06f);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogTemp")), ELogVerbosity::NoLogging), 1) << *Capture.ToString();
	EXPECT_TRUE(Capture.Contains(TEXT("Size of grid: 0.00 mb"))) << *Capture.ToString();

	EXPECT_TRUE(Debug->ShowOnlySpecificTile);
	EXPECT_EQ(Debug->FocusTile, FKestruneTile(-3, 0, 0)) << "the tile of the focus offset";
	EXPECT_EQ(Debug->FocusGridTile, FKestruneTile(0, 0, 0));
	EXPECT_EQ(Debug->FocusLocation, InFirstGrid + FVector(-250.0, 0.0, 0.0));
	EXPECT_EQ(Debug->StartLocation, InFirstGrid + FVector(0.0, 0.0, -25.0));
	EXPECT_EQ(Debug->EndLocation, InFirstGrid + FVector(300.0, 0.0, -50.0));
	EXPECT_EQ(Debug->WorldGridController.Get(), OwnGridController(*Tool));
	// This is 1.5 times the debug interval of 0.1 s, so a drawing outlasts the gap to the next
	// step.
	EXPECT_FLOAT_EQ(Debug->DrawDuration, 0.15f);
	EXPECT_EQ(Tool->FocusWorldLocation, InFirstGrid + FVector(-250.0, 0.0, 0.0));
	EXPECT_EQ(Tool->FocusLocationTile, FIntVector(5, 8, 8));

	// The white focus box: at the centre of the focus tile, 0.49 of a tile, thickness 1.
	const TArray<FDebugDrawEntry> Boxes = Recorder.GetEntries().FilterByPredicate([](const FDebugDrawEntry& Entry) {
		return Entry.Shape == EDebugDrawShape::Box && Entry.Color == FColor::White && Entry.Thickness == 1.f;
	});
	ASSERT_EQ(Boxes.Num(), 1);
	// Tile -3 spans -300 to -200, so its centre is at -250; tile 0 has its centre at 50. Start
	// holds the centre and End the half size, 0.49 * 100 = 49.
	EXPECT_TRUE(Boxes[0].Start.Equals(FVector(-250.0, 50.0, 50.0), 1e-3));
	EXPECT_TRUE(Boxes[0].End.Equals(FVector(49.0, 49.0, 49.0), 1e-3));

	// Without the asset's own values nothing is handed over or drawn.
	Debug->UseDebugValues = false;
	Debug->FocusGridTile = FKestruneTile(9, 9, 9);
	Recorder.Clear();
	TickViewports(World, 0.2f);
	EXPECT_EQ(Debug->FocusGridTile, FKestruneTile(9, 9, 9));
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Box), 0);
}
