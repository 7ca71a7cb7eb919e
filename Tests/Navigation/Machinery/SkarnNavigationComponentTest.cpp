// The navigation game-mode component on the world's game mode, the grid system controller, the
// navigation debug page, and a registered character's partitions going the whole road: created,
// queued, analysed, handed back and linked.
#include "Core/Async/GameThreadQueue.h"
#include "Core/String/Text.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/DebugSystem/DebugData.h"
#include "Navigation/Machinery/NavMachineryTestTypes.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// The debug switches are namespace variables that outlive a world, so the fixture resets them
	// on both sides of a test. Otherwise a switch left on or off would change the outcome of a
	// later test.
	class SkarnNavigationComponentTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// As at start-up: the navigation data types are registered and nested asset references resolve
			// through the content loader's hooks.
			KestruneNavigationDataTypes::RegisterTypes();
			ContentLoader::InstallLoaderHooks();
			ResetSwitches();
		}
		void TearDown() override { ResetSwitches(); }

		// The resting state has every display switch off, but movement and generation on. With
		// bGenerate off the subsystem would leave finished workers waiting, and a test that needs
		// analysed partitions would run out of time.
		static void ResetSwitches()
		{
			SkarnNavigationDebug::ShowNavForCharacterType = FGameplayTag();
			SkarnNavigationDebug::bShowPath = false;
			SkarnNavigationDebug::bShowGroundTile = false;
			SkarnNavigationDebug::bShowGridTileParts = false;
			SkarnNavigationDebug::bShowGoalGridTileParts = false;
			SkarnNavigationDebug::bShowLastSuccessfulPath = false;
			SkarnNavigationDebug::bDrawNavigationState = false;
			SkarnNavigationDebug::bAllowedToMove = true;
			SkarnNavigationDebug::bGenerate = true;
		}

		// The component on the world's game mode (on a plain actor where a client has no game mode).
		UKestruneSkarnNavigation* SpawnNavigationHost(UWorld* World)
		{
			AActor* Host = World->SetGameMode(FURL()) ? static_cast<AActor*>(World->GetAuthGameMode()) : World->SpawnActor<AActor>();
			UKestruneSkarnNavigation* Component = NewObject<UKestruneSkarnNavigation>(Host);
			Component->RegisterComponent();
			return Component;
		}

		// The data is copied and the profile overwritten in the copy, so two assets made from the
		// same data differ in their profile name alone.
		UNavGenerationDataAsset* MakeAsset(const FNavGenerationData& Data, const TCHAR* Profile)
		{
			UNavGenerationDataAsset* Asset = NewObject<UNavGenerationDataAsset>();
			Asset->NavGenerationData = Data;
			Asset->NavGenerationData.CollisionProfile = FName(Profile);
			return Asset;
		}

		// Builds a press as the debug menu would report it. The Id and the label are set
		// independently, which lets a test pair an Id with a label that does not belong to it.
		static FDebugButtonData Button(int32 Id, const TCHAR* Label, bool bValue)
		{
			FDebugButtonData Data;
			Data.Id = Id;
			Data.ButtonText = FText::FromString(Label);
			Data.bValue = bValue;
			return Data;
		}
	};
}

TEST_F(SkarnNavigationComponentTest, BeginPlayCreatesControllerAndServerSubsystemEndPlayReleasesThem)
{
	FTestWorld World(EWorldType::Game);
	UKestruneSkarnNavigation* Component = SpawnNavigationHost(World);
	ASSERT_TRUE(Component->HasBegunPlay());
	EXPECT_EQ(Component->GetOwner(), World->GetAuthGameMode());
	// The engine's editor offers a component for adding to a Blueprint when its class has this
	// metadata, and lists it under the class group.
	EXPECT_TRUE(UKestruneSkarnNavigation::StaticClass()->HasMetaData(FName(TEXT("BlueprintSpawnableComponent"))));
	EXPECT_EQ(UKestruneSkarnNavigation::StaticClass()->GetMetaData(FName(TEXT("ClassGroupNames"))), FString(TEXT("Custom")));
	UKestruneNavGridSystemController* Controller = Component->GetNavGridSystemController();
	ASSERT_NE(Controller, nullptr);
	// As the component is the controller's outer, the controller can reach the world through it
	// and belongs to it.
	EXPECT_EQ(Controller->GetOuter(), Component);
	// Begin play also publishes the world in this namespace variable for the debug drawing code.
	EXPECT_EQ(NavGridDebug::DebugWorld.Get(), World.Get());
	UKestruneSkarnNavigationSubsystem* Subsystem = Component->GetNavigationSubsystem();
	ASSERT_NE(Subsystem, nullptr);
	EXPECT_EQ(World->GetSubsystem<UKestruneSkarnNavigationSubsystem>(), Subsystem);
	EXPECT_TRUE(Subsystem->HasWorkerPools());

	// Destroying the owner ends play for its components. The component then has to let go of both
	// objects, and the controller itself is destroyed as well, which IsValid reports although the
	// raw pointer is not null.
	Component->GetOwner()->Destroy();
	EXPECT_EQ(Component->GetNavGridSystemController(), nullptr);
	EXPECT_EQ(Component->GetNavigationSubsystem(), nullptr);
	EXPECT_FALSE(IsValid(Controller));
}

TEST_F(SkarnNavigationComponentTest, ClientWorldGetsNoNavigationSubsystem)
{
	FTestWorld World(EWorldType::Game, false);
	// The net mode is set before play begins, so the world is a client from its first moment in
	// play and the component sees that in its own begin play.
	World->SetNetMode(NM_Client);
	World->BeginPlay();
	UKestruneSkarnNavigation* Component = SpawnNavigationHost(World);
	// The system controller is created on clients too. The subsystem with its worker pools is the
	// part that is left out.
	EXPECT_NE(Component->GetNavGridSystemController(), nullptr);
	EXPECT_EQ(Component->GetNavigationSubsystem(), nullptr);
	EXPECT_EQ(World->GetSubsystem<UKestruneSkarnNavigationSubsystem>(), nullptr);
	// The component's tick has to cope with a null subsystem, so one frame is run here.
	World.Tick();
}

TEST_F(SkarnNavigationComponentTest, SystemControllerKeepsOneControllerPerAssetAndTheCharactersAssets)
{
	FTestWorld World(EWorldType::Game);
	UKestruneNavGridSystemController* System = SpawnNavigationHost(World)->GetNavGridSystemController();
	// Both assets hold equal data apart from the profile, so a shared controller for them would
	// show up below.
	UNavGenerationDataAsset* Small = MakeAsset(MakeTestNavGenerationData(), TEXT("Nav_SmallCharacter"));
	UNavGenerationDataAsset* Large = MakeAsset(MakeTestNavGenerationData(), TEXT("Nav_LargeCharacter"));

	UGX_WorldGridController* First = System->GetOrCreateWorldGridController(*Small);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First->GetNavGenerationData().GridSize, 4) << "initialised from the asset";
	// This partition serves as a marker. If the second request for the same asset initialised the
	// controller again, the marker would be gone and the count would be 0 instead of 1.
	First->GetOrCreateNavGridByTile(FKestruneTile(0, 0, 0), 0);
	EXPECT_EQ(System->GetOrCreateWorldGridController(*Small), First);
	EXPECT_EQ(First->GetNumActiveGrids(), 1) << "a second request does not initialise the controller again";
	EXPECT_NE(System->GetOrCreateWorldGridController(*Large), First);
	EXPECT_EQ(System->GetNumActiveWorldGridControllers(), 2);

	TMap<UGX_WorldGridController*, FName> Instanced;
	System->GetInstancedWorldGridControllers(Instanced);
	ASSERT_EQ(Instanced.Num(), 2);
	// FindRef returns an empty name for a missing key, so the comparison also proves that the
	// controller is in the map.
	EXPECT_EQ(Instanced.FindRef(First), FName(TEXT("Nav_SmallCharacter")));

	ACharacter* Character = SpawnCharacterAt(World, FVector::ZeroVector);
	ACharacter* Stranger = SpawnCharacterAt(World, FVector::ZeroVector);
	System->RegisterToNavigationSystem(*Character, Small);
	// Registering again with another asset replaces the first entry, so a character has one asset
	// at a time: Small after the first call, Large after the second.
	System->RegisterToNavigationSystem(*Character, Large);
	EXPECT_EQ(System->GetNavGenerationByCharacter(Character), Large);
	// Unregistering a character that was not registered has to be harmless and must not touch the
	// entry of another one.
	System->UnregisterFromNavigationSystem(Stranger);
	EXPECT_EQ(System->GetNavGenerationByCharacter(Character), Large);
	EXPECT_EQ(System->GetNavGenerationByCharacter(Stranger), nullptr);

	// Deinitialize destroys the world grid controllers but keeps the record of which asset belongs
	// to which character. First must not be used after this, except to ask IsValid.
	System->Deinitialize();
	EXPECT_EQ(System->GetNumActiveWorldGridControllers(), 0);
	EXPECT_FALSE(IsValid(First));
	EXPECT_EQ(System->GetNavGenerationByCharacter(Character), Large) << "the character's asset outlives the controllers";
}

TEST_F(SkarnNavigationComponentTest, DebugPageLayout)
{
	FTestWorld World(EWorldType::Game);
	UKestruneSkarnNavigation* Component = SpawnNavigationHost(World);
	// Set before the page is requested, because the page is a snapshot of the switches taken when
	// it is built.
	SkarnNavigationDebug::bShowPath = true;
	FDebugData Page = Component->GetDebugData();

	EXPECT_EQ(Page.Headline.ToString(), FString(TEXT("Skarn Navigation")));
	// The order of this list matters: a button's position is also its Id, and the handler for
	// presses works with that Id. Inserting a button in the middle would shift the ones after it.
	const TCHAR* const Labels[] = {TEXT("Show Nav for Character Type"), TEXT("Show Path"), TEXT("Show Ground Tile"),
		TEXT("Show GridTileParts"), TEXT("Show Goal GridTileParts"), TEXT("Show Last Successful Path"), TEXT("Draw Navigation State"),
		TEXT("Force All Movement As Blocked"), TEXT("Allowed To Move"), TEXT("Teleport"), TEXT("Generate")};
	ASSERT_EQ(Page.DebugButtons.Num(), 11);
	for (int32 Index = 0; Index < 11; ++Index)
	{
		EXPECT_EQ(Page.DebugButtons[Index].Id, Index);
		EXPECT_EQ(Page.DebugButtons[Index].ButtonText.ToString(), FString(Labels[Index]));
	}
	// The page marks how a button is to be shown: 0 takes a gameplay tag, 1 is a toggle and 7 is a
	// plain action without a value of its own.
	EXPECT_TRUE(Page.DebugButtons[0].bIsGameplayTag);
	EXPECT_TRUE(Page.DebugButtons[1].bIsToggle);
	EXPECT_TRUE(Page.DebugButtons[1].bValue) << "a toggle shows its switch";
	EXPECT_FALSE(Page.DebugButtons[2].bValue);
	EXPECT_TRUE(Page.DebugButtons[7].bIsVoid);
	// Generate shows as on because ResetSwitches turned it on, while Show Ground Tile above shows
	// as off.
	EXPECT_TRUE(Page.DebugButtons[10].bValue);

	// No world grid controller exists yet, so the page has just its untitled block with the worker
	// counts.
	ASSERT_EQ(Page.TitlesWithParagraphs.Num(), 1);
	EXPECT_TRUE(Page.TitlesWithParagraphs[0].Title.IsEmpty());
	const TArray<FText>& Paragraphs = Page.TitlesWithParagraphs[0].Paragraphs;
	ASSERT_EQ(Paragraphs.Num(), 4);
	// Only the beginnings are compared, since the numbers after them depend on the workers alive
	// at that moment.
	EXPECT_TRUE(Paragraphs[0].ToString().StartsWith(TEXT("SurfaceAnalyzerWorker Alive: ")));
	EXPECT_TRUE(Paragraphs[1].ToString().StartsWith(TEXT("SurfaceAnalyzerWorker Working: ")));
	EXPECT_TRUE(Paragraphs[2].ToString().StartsWith(TEXT("WorldGridTaskWorker Alive: ")));
	EXPECT_TRUE(Paragraphs[3].ToString().StartsWith(TEXT("WorldGridTaskWorker Working: ")));

	// Each world grid controller adds a block titled by its collision profile.
	UNavGenerationDataAsset* Asset = MakeAsset(MakeTestNavGenerationData(), TEXT("Nav_SmallCharacter"));
	// The controller is titled by the asset's collision profile and gets one partition, which
	// gives the text "Active Grids: 1". The page has to be requested again to show it.
	UGX_WorldGridController* Controller = Component->GetNavGridSystemController()->GetOrCreateWorldGridController(*Asset);
	Controller->GetOrCreateNavGridByTile(FKestruneTile(0, 0, 0), 0);
	Page = Component->GetDebugData();
	ASSERT_EQ(Page.TitlesWithParagraphs.Num(), 2);
	EXPECT_EQ(Page.TitlesWithParagraphs[1].Title.ToString(), FString(TEXT("Nav_SmallCharacter")));
	ASSERT_EQ(Page.TitlesWithParagraphs[1].Paragraphs.Num(), 2);
	EXPECT_EQ(Page.TitlesWithParagraphs[1].Paragraphs[0].ToString(), FString(TEXT("Active Grids: 1")));
	EXPECT_TRUE(Page.TitlesWithParagraphs[1].Paragraphs[1].ToString().StartsWith(TEXT("Queued Grids: ")));
}

TEST_F(SkarnNavigationComponentTest, DebugButtonsSetTheSwitches)
{
	FTestWorld World(EWorldType::Game);
	UKestruneSkarnNavigation* Component = SpawnNavigationHost(World);
	// Pairs a press with the address of the switch it should change, so that one loop can check
	// them all.
	struct FCase
	{
		FDebugButtonData Pressed;
		bool* Switch;
		bool bExpected;
	};
	// Id 3 with a label that no button has still sets its switch, so the low Ids decide by
	// themselves. From Id 7 the label decides, without regard to case: Id 7 labelled Generate
	// changes bGenerate, although that Id belongs to another button on the page. The rows share
	// the switches and run in order. The last three turn movement off, on and off again, and the
	// final press does so with a value of true, because forcing a block is the opposite of
	// allowing movement.
	FCase Cases[] = {
		{Button(1, TEXT("Show Path"), true), &SkarnNavigationDebug::bShowPath, true},
		{Button(2, TEXT("Show Ground Tile"), true), &SkarnNavigationDebug::bShowGroundTile, true},
		{Button(3, TEXT("anything at all"), true), &SkarnNavigationDebug::bShowGridTileParts, true},
		{Button(4, TEXT("Show Goal GridTileParts"), true), &SkarnNavigationDebug::bShowGoalGridTileParts, true},
		{Button(5, TEXT("Show Last Successful Path"), true), &SkarnNavigationDebug::bShowLastSuccessfulPath, true},
		{Button(6, TEXT("draw navigation state"), true), &SkarnNavigationDebug::bDrawNavigationState, true},
		{Button(7, TEXT("Generate"), false), &SkarnNavigationDebug::bGenerate, false},
		{Button(8, TEXT("ALLOWED TO MOVE"), false), &SkarnNavigationDebug::bAllowedToMove, false},
		{Button(8, TEXT("Allowed To Move"), true), &SkarnNavigationDebug::bAllowedToMove, true},
		{Button(7, TEXT("Force All Movement As Blocked"), true), &SkarnNavigationDebug::bAllowedToMove, false},
	};
	for (FCase& Case : Cases)
	{
		Component->OnDebugMenuButtonPressed(Case.Pressed);
		EXPECT_EQ(*Case.Switch, Case.bExpected) << "button " << Case.Pressed.Id << " " << *Case.Pressed.ButtonText.ToString();
	}

	// An unknown label past the Id table changes nothing; Id 0 copies its tag.
	ResetSwitches();
	// The value is false and both switches were just reset to on, so a wrong match with either one
	// would be visible.
	FDebugButtonData Unknown = Button(9, TEXT("Teleport"), false);
	Component->OnDebugMenuButtonPressed(Unknown);
	EXPECT_TRUE(SkarnNavigationDebug::bAllowedToMove);
	EXPECT_TRUE(SkarnNavigationDebug::bGenerate);
	FDebugButtonData TagButton = Button(0, TEXT("Show Nav for Character Type"), true);
	TagButton.TagValue = FGameplayTag::RequestGameplayTag(FName(TEXT("Character")), false);
	Component->OnDebugMenuButtonPressed(TagButton);
	EXPECT_EQ(SkarnNavigationDebug::ShowNavForCharacterType, TagButton.TagValue);
}

TEST_F(SkarnNavigationComponentTest, RegisteredCharacterGetsItsPartitionAnalysedAndLinked)
{
	FTestWorld World(EWorldType::Game);
	UKestruneSkarnNavigation* Component = SpawnNavigationHost(World);
	FString Error;
	UNavGenerationDataAsset* Asset = LoadObject<UNavGenerationDataAsset>(nullptr,
		TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter.DA_NavGeneration_SmallCharacter"), &Error);
	ASSERT_NE(Asset, nullptr) << *Error;
	UGX_WorldGridController* Controller = Component->GetNavGridSystemController()->GetOrCreateWorldGridController(*Asset);
	// This position lies in the tile (0, 0, 0), which is why that partition is looked up below as
	// the character's own.
	ACharacter* Character = SpawnCharacterAt(World, FVector(10.0, 10.0, 10.0));
	// The two registrations do different things. This one makes the controller create and queue
	// partitions around the character, while the next one records the asset that the character
	// uses.
	Controller->RegisterCharacter(Character);
	Component->GetNavGridSystemController()->RegisterToNavigationSystem(*Character, Asset);

	// The engine's frames drive everything: the component ticks the controllers and then the subsystem.
	ASSERT_TRUE(World.TickUntil([Controller]()
	{
		// The first condition keeps the wait from ending before the first frame, when no partition
		// exists and every queue is still empty. The others follow the partitions through the
		// stages; leaving one out could end the wait with work still under way.
		return Controller->GetNumActiveGrids() > 0 && Controller->GetNumQueuedGridsToAnalyze() == 0
			&& Controller->GetNumGridsInAnalysis() == 0
			&& Controller->GetNumQueuedWorldGridTasks() == 0 && !Controller->IsWorldGridTaskWorkerWorking();
	}));
	EXPECT_EQ(Controller->GetNumActiveGrids(), 27);
	const UKestruneNavGrid* Own = Controller->FindNavGrid(FKestruneTile(0, 0, 0));
	ASSERT_NE(Own, nullptr);
	EXPECT_TRUE(Own->HasGeneratedGrid());
	// Generated and analysed are separate results, and a request that was refused has neither.
	// Checking both shows that a worker really handled the partition.
	EXPECT_TRUE(Own->WasLastGenerationAnalysed());
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Linked = Controller->GetGridTilesToGridTileParts();
	ASSERT_TRUE(Linked.IsValid()) << "the world grid tasks ran and were handed back";
	// One entry for each of the 27 partitions, although this test builds no floor: a partition
	// gets its entry whether or not there is ground in it.
	EXPECT_EQ(Linked->Num(), 27);
}
