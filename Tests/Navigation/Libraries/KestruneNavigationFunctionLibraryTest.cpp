// The road from path planning to the navigation grid on a small scene: the game's own game mode with
// its navigation component, a character on a floor and a second floor behind a gap. Move requests
// from a navigation asset, simple paths, reachability of locations and characters, and the neutral
// answers in a world whose game mode is not the game's own.
#include "Core/Misc/AssertionMacros.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Core/KestruneGameMode.h"
#include "Navigation/Machinery/NavMachineryTestTypes.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// Floor A: X and Y in [-700, 700]; floor B: X in [1300, 2100], Y in [-700, 700]; both with their
	// top at Z 10. The gap between them is 600 wide.
	constexpr double FloorZ = 10.0;
	// The three points lie at least 250 inside the edges of their floors, so a failed query cannot
	// be put down to a point near an edge.
	const FVector OnA(150.0, 150.0, FloorZ);
	const FVector AlsoOnA(-450.0, 350.0, FloorZ);
	const FVector OnB(1750.0, 50.0, FloorZ);

	// The types and the loader hooks are set up before the load that relies on them. A failed load
	// is recorded without ending the test, since a fatal googletest assertion cannot be used in a
	// function that returns a value; callers have to check for null.
	UNavGenerationDataAsset* LoadSmallCharacterAsset()
	{
		KestruneNavigationDataTypes::RegisterTypes();
		ContentLoader::InstallLoaderHooks();
		FString Error;
		UNavGenerationDataAsset* Asset = LoadObject<UNavGenerationDataAsset>(nullptr,
			TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter.DA_NavGeneration_SmallCharacter"), &Error);
		EXPECT_NE(Asset, nullptr) << *Error;
		return Asset;
	}

	// A world whose game mode is of GameModeClass, with the navigation component on it.
	UKestruneSkarnNavigation* HostNavigation(UWorld* World, UClass* GameModeClass)
	{
		// The URL passed below is empty and names no game mode, so the class must be in the world
		// settings before SetGameMode looks for one.
		World->GetWorldSettings()->DefaultGameMode = GameModeClass;
		if (!World->SetGameMode(FURL()))
		{
			return nullptr;
		}
		// The game mode is the component's outer and so its owner. It has to exist by now, which
		// is why a failed SetGameMode returns early.
		UKestruneSkarnNavigation* Component = NewObject<UKestruneSkarnNavigation>(World->GetAuthGameMode());
		Component->RegisterComponent();
		return Component;
	}

	// One analysed and linked scene for the whole suite.
	class KestruneNavigationFunctionLibraryTest : public ::testing::Test
	{
	protected:
		// Runs once before the first test of the suite. Each early return leaves bReady false, so
		// a failed step shows up as a failure in SetUp and not as a null pointer in a test body.
		static void SetUpTestSuite()
		{
			SkarnNavigationDebug::bGenerate = true;
			Asset = LoadSmallCharacterAsset();
			if (Asset == nullptr)
			{
				return;
			}
			TestWorld = new FTestWorld(EWorldType::Game);
			UWorld* World = TestWorld->Get();
			// The second argument is a half size: the floor centred at X 1700 with 400 spans 1300
			// to 2100, which leaves 600 free after floor A's edge at 700.
			FTestSceneBuilder(World)
				.Floor(FVector(0.0, 0.0, FloorZ), FVector2D(700.0, 700.0))
				.Floor(FVector(1700.0, 0.0, FloorZ), FVector2D(400.0, 700.0));
			UKestruneSkarnNavigation* Navigation = HostNavigation(World, AKestruneGameMode::StaticClass());
			System = Navigation ? Navigation->GetNavGridSystemController() : nullptr;
			if (System == nullptr)
			{
				return;
			}
			Character = SpawnCharacterAt(World, OnA, 50.f);
			UKestruneNavigationFunctionLibrary::RegisterCharacterToNavigationSystem(*Character, Asset, World);
			// Looked up after the character has been registered with the asset. A null answer ends
			// the setup before the controller is used.
			Controller = UKestruneNavigationFunctionLibrary::GetGridController(*Asset, World);
			if (Controller == nullptr)
			{
				return;
			}
			Controller->RegisterCharacter(Character);
			// Ticks until the grids are analysed and linked. The count of active grids must be
			// above zero, because all the other counts are also zero before any work has begun.
			// The worker is asked as well as its queue, since an empty queue says nothing about a
			// task in progress. The lambda needs no captures because Controller is static.
			bReady = TestWorld->TickUntil([]()
			{
				return Controller->GetNumActiveGrids() > 0 && Controller->GetNumQueuedGridsToAnalyze() == 0 && Controller->GetNumGridsInAnalysis() == 0
					&& Controller->GetNumQueuedWorldGridTasks() == 0 && !Controller->IsWorldGridTaskWorkerWorking()
					&& Controller->GetGridTilesToGridTileParts().IsValid();
			});
		}
		// The other pointers refer to objects of the deleted world, so they are cleared with it,
		// and bReady is reset so that it cannot vouch for a scene that is gone. When setup stopped
		// before creating the world, the delete acts on null and does nothing.
		static void TearDownTestSuite()
		{
			delete TestWorld;
			TestWorld = nullptr;
			System = nullptr;
			Controller = nullptr;
			Character = nullptr;
			bReady = false;
		}
		// A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
		// static pointers without checking them.
		void SetUp() override { ASSERT_TRUE(bReady) << "the scene was analysed and linked through the game mode's component"; }

		static UWorld* World() { return TestWorld->Get(); }

		// Shared by the whole suite. Characters that one test spawns stay in this world for the
		// tests after it, so a new test must not count on finding only the registered character.
		static inline FTestWorld* TestWorld = nullptr;
		static inline UNavGenerationDataAsset* Asset = nullptr;
		static inline UKestruneNavGridSystemController* System = nullptr;
		static inline UGX_WorldGridController* Controller = nullptr;
		static inline ACharacter* Character = nullptr;
		static inline bool bReady = false;
	};
}

TEST_F(KestruneNavigationFunctionLibraryTest, TheGameModesComponentLeadsToTheGrid)
{
	// The character serves as the world context here: the lookups have to get from it to its
	// world, the game mode and the component, and end at the same objects that the suite setup
	// found.
	EXPECT_EQ(UKestruneNavigationFunctionLibrary::GetSkarnNavigation(Character)->GetNavGridSystemController(), System);
	EXPECT_EQ(UKestruneNavigationFunctionLibrary::GetNavGenerationByCharacter(Character), Asset);
	EXPECT_EQ(UKestruneNavigationFunctionLibrary::GetGridController(*Asset, Character), Controller);
}

TEST_F(KestruneNavigationFunctionLibraryTest, MoveRequestsTakeTheAssetsSettings)
{
	const float Default = Asset->DefaultAcceptableRadius;
	struct FCase
	{
		const char* Label;
		float Radius;
		float Expected;
	};
	// Zero is a real radius and is kept; only negative and NaN radii fall back to the asset's
	// default. NaN needs its own row because every ordered comparison with it is false, so a plain
	// test for below zero would let it through.
	const FCase Cases[] = {
		{"given", 30.f, 30.f},
		{"zero", 0.f, 0.f},
		{"negative", -1.f, Default},
		{"NaN", std::numeric_limits<float>::quiet_NaN(), Default},
	};
	for (const FCase& Case : Cases)
	{
		FKestruneMoveRequest Request;
		ASSERT_TRUE(UKestruneNavigationFunctionLibrary::CreateMoveRequest(Request, Asset, OnB, nullptr, Case.Radius, EKestruneMoveOption::Enable,
			true, EKestruneMoveOption::Disable)) << Case.Label;
		// Exact equality is right because the radius is handed on and not calculated. A NaN that
		// slipped through would fail here too, as it equals nothing.
		EXPECT_EQ(Request.AcceptanceRadius, Case.Expected) << Case.Label;
		EXPECT_EQ(Request.GoalLocation, TOptional<FVector>(OnB)) << Case.Label;
		EXPECT_EQ(Request.GridTileSearches, Asset->GridTileSearches) << Case.Label;
		EXPECT_EQ(Request.UseFunnelSmoothing, Asset->UseFunnelSmoothing) << Case.Label;
		EXPECT_EQ(Request.LOSCheckRadius, Asset->LOSCheckRadius) << Case.Label;
	}

	// A goal actor wins over a goal location given with it.
	AActor* Goal = SpawnCharacterAt(World(), AlsoOnA, 50.f);
	FKestruneMoveRequest Request;
	// The two goals disagree, OnB on floor B and the actor on floor A, so the result shows which
	// of them was taken.
	ASSERT_TRUE(UKestruneNavigationFunctionLibrary::CreateMoveRequest(Request, Asset, OnB, Goal, 10.f, EKestruneMoveOption::Enable, true,
		EKestruneMoveOption::Enable));
	ASSERT_TRUE(Request.GoalLocation.IsSet());
	// Compared with the actor's own root location and not with AlsoOnA, so the check does not
	// depend on how high above the point the character was spawned.
	EXPECT_EQ(Request.GoalLocation.GetValue(), Goal->GetRootComponent()->GetComponentLocation());
	EXPECT_EQ(Request.GoalActor.Get(), Goal);

	// Without an asset nothing is filled.
	FKestruneMoveRequest Untouched;
	// A marker that differs from the radius of 10 passed below, so a request that was partly
	// filled before the refusal would be noticed.
	Untouched.AcceptanceRadius = 77.f;
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::CreateMoveRequest(Untouched, nullptr, OnB, Goal, 10.f, EKestruneMoveOption::Enable, true,
		EKestruneMoveOption::Enable));
	EXPECT_EQ(Untouched.AcceptanceRadius, 77.f);
	EXPECT_FALSE(Untouched.GoalLocation.IsSet());
}

TEST_F(KestruneNavigationFunctionLibraryTest, SimplePathsCrossTheFloorButNotTheGap)
{
	// No controller is passed, so it has to be found through the world and the asset. A path is
	// searched in two stages, first over grid tile parts and then over tiles, and the checks below
	// look at the result of each: the target tile of the first and the starting tile of the
	// second.
	const FGX_PathPlan Across = UKestruneNavigationFunctionLibrary::TryFindPath_Simple(World(), OnA, AlsoOnA, *Asset, nullptr);
	ASSERT_TRUE(Across.HasValidPath());
	EXPECT_EQ(Across.GridTilePartPath.TargetTile, UTileFunctionLibrary::GetTileByWorld(AlsoOnA, Asset->NavGenerationData.TileSize));
	EXPECT_EQ(Across.TilePath.GetFirstTile().GetValue(), UTileFunctionLibrary::GetTileByWorld(OnA, Asset->NavGenerationData.TileSize));
	// The given controller is used as it is.
	EXPECT_TRUE(UKestruneNavigationFunctionLibrary::TryFindPath_Simple(nullptr, OnA, AlsoOnA, *Asset, Controller).HasValidPath());

	// Both ends lie on analysed floors, but the 600 wide gap leaves their parts unconnected, so
	// the first stage already fails.
	const FGX_PathPlan Gap = UKestruneNavigationFunctionLibrary::TryFindPath_Simple(World(), OnA, OnB, *Asset, nullptr);
	EXPECT_FALSE(Gap.HasValidPath());
	EXPECT_EQ(Gap.TilePath.GetPathLength(), 0) << "no tile search without a grid-tile-part path";
}

TEST_F(KestruneNavigationFunctionLibraryTest, ReachabilityOfLocationsAndCharacters)
{
	EXPECT_TRUE(UKestruneNavigationFunctionLibrary::IsLocationReachable(Character, AlsoOnA));
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::IsLocationReachable(Character, OnB)) << "behind the gap";

	// Within twice the half height (with its tolerance) of the goal tile's centre, straight above it.
	const float Reach = 2.f * Asset->NavGenerationData.GetHalfHeight(true);
	const FKestruneTile GoalTile = UTileFunctionLibrary::GetTileByWorld(AlsoOnA, Asset->NavGenerationData.TileSize);
	const FVector Centre = UTileFunctionLibrary::GetWorldByTile(GoalTile, Asset->NavGenerationData.TileSize, true);
	// The two heights lie 2 below and 2 above the limit and so pin it down to within 4. If the
	// half height with tolerance were 90, Reach would be 180, and 178 would have to pass while 182
	// failed.
	EXPECT_TRUE(UKestruneNavigationFunctionLibrary::IsLocationReachable(Character, Centre + FVector(0.0, 0.0, Reach - 2.0)));
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::IsLocationReachable(Character, Centre + FVector(0.0, 0.0, Reach + 2.0)));

	ACharacter* Friend = SpawnCharacterAt(World(), AlsoOnA, 50.f);
	ACharacter* Stranded = SpawnCharacterAt(World(), OnB, 50.f);
	// Only the character that asks needs a registered asset. Friend was never registered and still
	// counts as a reachable goal; with the roles swapped, in the last check, the answer is false.
	EXPECT_TRUE(UKestruneNavigationFunctionLibrary::IsCharacterReachable(Character, Friend));
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::IsCharacterReachable(Character, Stranded));
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::IsCharacterReachable(Character, nullptr));
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::IsLocationReachable(nullptr, AlsoOnA));
	// A character without a registered asset.
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::IsCharacterReachable(Friend, Character));
}

// A plain TEST with its own world, because the shared scene runs on the game's own mode. The suite
// name differs from the fixture's, as googletest does not allow TEST and TEST_F under one suite
// name.
TEST(KestruneNavigationFunctionLibrary, AForeignGameModeGetsNeutralAnswers)
{
	SkarnNavigationDebug::bGenerate = true;
	UNavGenerationDataAsset* Asset = LoadSmallCharacterAsset();
	ASSERT_NE(Asset, nullptr);
	FTestWorld World(EWorldType::Game);
	FTestSceneBuilder(World.Get()).Floor(FVector(0.0, 0.0, FloorZ), FVector2D(700.0, 700.0));
	// The navigation component sits on a game mode that is not the game's own.
	ASSERT_NE(HostNavigation(World.Get(), AGameModeBase::StaticClass()), nullptr);
	ACharacter* Character = SpawnCharacterAt(World.Get(), OnA, 50.f);

	// Cleared after the scene is set up, so the count at the end covers only the library calls
	// below.
	FDebug::ResetEnsures();
	// The component does exist on this game mode, so the null answer depends on the class of the
	// mode and not on a missing component.
	EXPECT_EQ(UKestruneNavigationFunctionLibrary::GetSkarnNavigation(World.Get()), nullptr);
	EXPECT_EQ(UKestruneNavigationFunctionLibrary::GetGridController(*Asset, World.Get()), nullptr);
	// Registering has no visible effect here: the next lookup finds no asset for the character.
	UKestruneNavigationFunctionLibrary::RegisterCharacterToNavigationSystem(*Character, Asset, World.Get());
	EXPECT_EQ(UKestruneNavigationFunctionLibrary::GetNavGenerationByCharacter(Character), nullptr);
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::IsLocationReachable(Character, AlsoOnA));
	EXPECT_FALSE(UKestruneNavigationFunctionLibrary::TryFindPath_Simple(World.Get(), OnA, AlsoOnA, *Asset, nullptr).HasValidPath());
	// The plan is valid and the goal is set, so the failure reported below comes from the missing
	// grid and not from incomplete input.
	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	FKestruneMoveRequest Request;
	Request.GoalLocation = AlsoOnA;
	EXPECT_EQ(UKestruneNavigationFunctionLibrary::TryFindGridTilePath(World.Get(), Plan, *Asset, Request, OnA), EPathPlanRequestResult::Failed_Invalid);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0) << "a foreign game mode is no fault";
}
