// The runtime navigation overlay that the navigation game-mode component draws every tick: the feet tile
// of each registered character and the grid tile part it stands on, behind the navigation debug page's
// switches and its character-type filter.
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Debug/NavDebugViewTestSupport.h"
#include "Navigation/Following/PathFollowingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using namespace NavDebugViewTest;

	// Height of the top of every floor in these tests; creatures are spawned with the same Z so
	// that they start on it.
	constexpr double FloorZ = 10.0;

	// The switches this fixture drives are process-wide, not part of the scene, so they are
	// cleared both before and after a test. One left on would add entries to later tests, which
	// compare exact counts.
	class NavigationRuntimeOverlay : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// A fatal failure here skips the test body, while TearDown still runs and clears the
			// switches.
			ASSERT_TRUE(Scene.IsHosted());
			Reset();
		}
		void TearDown() override { Reset(); }
		static void Reset()
		{
			SkarnNavigationDebug::bShowGroundTile = false;
			SkarnNavigationDebug::bShowGridTileParts = false;
			SkarnNavigationDebug::bShowGoalGridTileParts = false;
			// An empty tag means no filter: characters of any type are drawn, untagged ones
			// included.
			SkarnNavigationDebug::ShowNavForCharacterType = FGameplayTag();
		}

		// What one overlay call draws (the world is not ticked, so nothing moves between calls).
		TArray<FDebugDrawEntry> Overlay() const
		{
			FDebugDrawRecorder& Recorder = Scene.World()->GetDebugDrawRecorder();
			// Emptying the recorder first leaves only the entries of this one call, so a test can
			// change a switch, call again and compare the counts.
			Recorder.Clear();
			Scene.GridController()->Debug_DrawDebugRuntime();
			return Recorder.GetEntries();
		}

		// A plain character registered with the grid, standing with its feet at Feet.
		ACharacter* StandAt(const FVector& Feet) const
		{
			// The actor's location is the centre of its capsule, so it spawns one half-height
			// above the feet: feet at Z 0 put the actor at Z 88. The capsule below gets the same
			// half-height; the two numbers have to change together.
			ACharacter* Character = Scene.World()->SpawnActor<ACharacter>(nullptr, Feet + FVector(0.0, 0.0, 88.0), FRotator(0.0, 0.0, 0.0));
			Character->GetCapsuleComponent()->SetCapsuleSize(30.f, 88.f);
			// The overlay goes through the registered characters, so without this call the
			// character would not be drawn.
			Scene.GridController()->RegisterCharacter(Character);
			return Character;
		}

		// Mutable lets the const helpers above spawn into the scene and draw from it.
		mutable FFollowingScene Scene;
	};

	// The upper bounds are inclusive: 2 is still red, 3 and 4 are orange, 5 and 6 yellow, 7 and
	// more green. The colour test below checks the part's drawing on both sides of each bound with
	// its own table.
	FColor DirectionColor(int32 Directions)
	{
		return Directions <= 2 ? FColor::Red : Directions <= 4 ? FColor::Orange : Directions <= 6 ? FColor::Yellow : FColor::Green;
	}
}

TEST_F(NavigationRuntimeOverlay, EverySwitchOffOrOnlyGoalPartsDrawsNothing)
{
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	ASSERT_TRUE(Scene.WaitForGrid());
	EXPECT_TRUE(Overlay().IsEmpty());
	SkarnNavigationDebug::bShowGoalGridTileParts = true;
	EXPECT_TRUE(Overlay().IsEmpty()) << "the goal parts switch draws nothing here";
	// The same creature now yields one entry, which shows that the empty results above came from
	// the switches and not from a missing character.
	SkarnNavigationDebug::bShowGroundTile = true;
	EXPECT_EQ(Overlay().Num(), 1);
}

TEST_F(NavigationRuntimeOverlay, TwoCreaturesOnOnePartDrawItOnceColouredByOpenDirections)
{
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	const FFollowingCreature A = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	const FFollowingCreature B = Scene.Spawn(FVector(250.0, 50.0, FloorZ));
	ASSERT_TRUE(Scene.WaitForGrid());
	const int32 TileSize = Scene.Asset()->GetNavGenerationData().TileSize;
	// The lookup and the assertions after it establish that both creatures stand on one part.
	// Without that, the box count below would say nothing about drawing a shared part twice.
	const TSharedPtr<FKestruneGridTilePart> Part =
		Scene.GridController()->GetGridTilePartByTile(UTileFunctionLibrary::GetTileByWorld(FollowingTest::Feet(A.Character), TileSize));
	ASSERT_TRUE(Part.IsValid());
	ASSERT_EQ(Scene.GridController()->GetGridTilePartByTile(UTileFunctionLibrary::GetTileByWorld(FollowingTest::Feet(B.Character), TileSize)), Part);

	SkarnNavigationDebug::bShowGridTileParts = true;
	const TArray<FDebugDrawEntry> Boxes = OfShape(Overlay(), EDebugDrawShape::Box);
	ASSERT_EQ(Boxes.Num(), Part->GetPathTiles().Num()) << "the part once, however many stand on it";
	for (const auto& Pair : Part->GetPathTiles())
	{
		// Boxes are looked up by content, since the map's order need not be the drawing order. End
		// holds the half extent: a tile of 100 gives 49.25, which leaves a gap of 1.5 between
		// neighbouring boxes.
		const FVector Center = UTileFunctionLibrary::GetWorldByTile(Pair.Key, TileSize, true);
		EXPECT_TRUE(Boxes.ContainsByPredicate([&](const FDebugDrawEntry& Entry) {
			return Entry.Start.Equals(Center, 1e-3) && Entry.Color == DirectionColor(Pair.Value.NumberOfDirections)
				&& FMath::IsNearlyEqual(Entry.End.X, TileSize * 0.4925, 1e-3) && Entry.Thickness == 1.f;
		}));
	}
}

// Draws straight from a hand-built part, without scene, controller or switches, so direction
// counts can be chosen freely.
TEST(NavigationRuntimeOverlayColours, APathTileIsColouredByItsOpenDirections)
{
	FTestWorld World;
	// The part draws into this global world for this global duration, so both are set before the
	// draw.
	NavGridDebug::DebugWorld = World.Get();
	NavGridDebug::DrawDuration = 0.25f;
	FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), 100, 0);
	TMap<FKestruneTile, FKestrunePathTileData> Tiles;
	const TPair<int32, FColor> Cases[] = {{0, FColor::Red}, {2, FColor::Red}, {3, FColor::Orange}, {4, FColor::Orange}, {5, FColor::Yellow},
		{6, FColor::Yellow}, {7, FColor::Green}, {26, FColor::Green}};
	for (int32 Index = 0; Index < int32(std::size(Cases)); ++Index)
	{
		// The case index becomes the tile's X, so a box's centre tells which case it belongs to:
		// case 3 is tile (3, 0, 0) with its centre at X 3 * 100 + 50 = 350.
		Tiles.Add(FKestruneTile(Index, 0, 0)).NumberOfDirections = Cases[Index].Key;
	}
	Part.SetPathTiles(Tiles);
	World->GetDebugDrawRecorder().Clear();
	Part.Debug_DrawPathTiles();
	const TArray<FDebugDrawEntry> Boxes = World->GetDebugDrawRecorder().GetEntries();
	ASSERT_EQ(Boxes.Num(), int32(std::size(Cases)));
	for (int32 Index = 0; Index < int32(std::size(Cases)); ++Index)
	{
		// Filtering by colour first makes a box in the right place but the wrong colour count as
		// missing.
		EXPECT_TRUE(HasBox(Boxes.FilterByPredicate([&](const FDebugDrawEntry& Entry) { return Entry.Color == Cases[Index].Value; }),
			FVector(Index * 100.0 + 50.0, 50.0, 50.0), 49.25))
			<< Cases[Index].Key << " directions";
	}
	for (const FDebugDrawEntry& Entry : Boxes)
	{
		EXPECT_FLOAT_EQ(Entry.LifeTime, 0.25f);
		EXPECT_FALSE(Entry.bPersistent);
	}
	// These globals outlive the test's world, so they are put back for the tests that follow.
	NavGridDebug::DebugWorld.Reset();
	NavGridDebug::DrawDuration = 0.f;
}

TEST_F(NavigationRuntimeOverlay, TheFeetTileRoundsToTheNearestUnitBeforeItsTileIsTaken)
{
	SkarnNavigationDebug::bShowGroundTile = true;
	// Feet just below zero show that the tile is found by rounding down: -1 / 100 gives tile -1,
	// where truncation would give tile 0.
	ACharacter* West = StandAt(FVector(-1.0, 0.0, 0.0));
	ACharacter* East = StandAt(FVector(49.4, 0.0, 0.0));
	const TArray<FDebugDrawEntry> Boxes = OfShape(Overlay(), EDebugDrawShape::Box);
	ASSERT_EQ(Boxes.Num(), 2);
	// Tile size 100: (-1, 0, 0) lies on tile -1, (49.4, 0, 0) rounds to 49 and lies on tile 0.
	const TArray<FDebugDrawEntry> Blue = Boxes.FilterByPredicate([](const FDebugDrawEntry& Entry) { return Entry.Color == FColor::Blue && Entry.Thickness == 2.f; });
	// Tile -1 spans X -100 to 0 and has its centre at -50; tile 0 has it at 50. The half extent of
	// 45 is 0.45 of the tile size.
	EXPECT_TRUE(HasBox(Blue, FVector(-50.0, 50.0, 50.0), 45.0));
	EXPECT_TRUE(HasBox(Blue, FVector(50.0, 50.0, 50.0), 45.0));
	Scene.GridController()->UnregisterCharacter(West);
	Scene.GridController()->UnregisterCharacter(East);
	EXPECT_TRUE(Overlay().IsEmpty()) << "no registered character";
}

TEST_F(NavigationRuntimeOverlay, TheCharacterTypeFilterMatchesChildTags)
{
	// With false, an unknown name gives an invalid tag instead of an error, and the assertion
	// below then stops the test.
	const FGameplayTag Moose = UGameplayTagsManager::Get().RequestGameplayTag(FName(TEXT("Character.Animal.Moose")), false);
	const FGameplayTag Animal = UGameplayTagsManager::Get().RequestGameplayTag(FName(TEXT("Character.Animal")), false);
	const FGameplayTag Gnome = UGameplayTagsManager::Get().RequestGameplayTag(FName(TEXT("Character.Gnome.Vezav")), false);
	ASSERT_TRUE(Moose.IsValid() && Animal.IsValid() && Gnome.IsValid());
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	// Both kinds take over the components of the scene's default kind and set their own tag, which
	// is what the filter looks at.
	UFollowingTestKind* MooseKind = NewObject<UFollowingTestKind>(Scene.World());
	MooseKind->Components = Scene.Kind()->Components;
	MooseKind->CharacterTag = Moose;
	UFollowingTestKind* GnomeKind = NewObject<UFollowingTestKind>(Scene.World());
	GnomeKind->Components = Scene.Kind()->Components;
	GnomeKind->CharacterTag = Gnome;
	const FFollowingCreature A = Scene.Spawn(FVector(150.0, 50.0, FloorZ), MooseKind);
	const FFollowingCreature B = Scene.Spawn(FVector(550.0, -150.0, FloorZ), GnomeKind);
	const FFollowingCreature Untagged = Scene.Spawn(FVector(350.0, 250.0, FloorZ));
	ASSERT_TRUE(Scene.WaitForGrid());
	SkarnNavigationDebug::bShowGroundTile = true;
	const int32 TileSize = Scene.Asset()->GetNavGenerationData().TileSize;
	// Centre of the tile under a creature's feet. The creatures stand well apart, so a box found
	// there identifies whose tile was drawn.
	const auto TileBoxOf = [&](const FFollowingCreature& Creature)
	{
		return UTileFunctionLibrary::GetWorldByTile(UTileFunctionLibrary::GetTileByWorld(FollowingTest::Feet(Creature.Character), TileSize), TileSize, true);
	};
	EXPECT_EQ(Overlay().Num(), 3) << "no filter: everyone";
	// The parent tag lets the moose through as its child; the gnome and the untagged creature drop
	// out, so one box of three remains.
	SkarnNavigationDebug::ShowNavForCharacterType = Animal;
	const TArray<FDebugDrawEntry> Filtered = Overlay();
	ASSERT_EQ(Filtered.Num(), 1);
	EXPECT_TRUE(HasBox(Filtered, TileBoxOf(A), TileSize * 0.45));
	SkarnNavigationDebug::ShowNavForCharacterType = Gnome;
	const TArray<FDebugDrawEntry> Gnomes = Overlay();
	ASSERT_EQ(Gnomes.Num(), 1);
	EXPECT_TRUE(HasBox(Gnomes, TileBoxOf(B), TileSize * 0.45));
	(void)Untagged;
}

TEST_F(NavigationRuntimeOverlay, TheGameModeComponentDrawsTheOverlayEveryTick)
{
	Scene.Scene().Floor(FVector(500.0, 0.0, FloorZ), FVector2D(700.0, 400.0));
	Scene.Spawn(FVector(150.0, 50.0, FloorZ));
	ASSERT_TRUE(Scene.WaitForGrid());
	SkarnNavigationDebug::bShowGroundTile = true;
	FDebugDrawRecorder& Recorder = Scene.World()->GetDebugDrawRecorder();
	// Cleared after the wait for the grid, whose ticks may have drawn too. What is recorded then
	// comes from the single tick, with no direct call to the overlay.
	Recorder.Clear();
	Scene.Tick(1.f / 60.f);
	EXPECT_EQ(OfShape(Recorder.GetEntries(), EDebugDrawShape::Box).FilterByPredicate([](const FDebugDrawEntry& Entry) { return Entry.Color == FColor::Blue; }).Num(),
		1);
}
