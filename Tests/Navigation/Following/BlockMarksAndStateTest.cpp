// Unsticking and the state display of the navigation component: block marks per tile, the removal of a
// tile from the grid at the configured count, the return to a recent good tile after a long streak, a
// wall placed after planning that the follower's block detection finds, and the state line with its
// timed messages.
#include "Core/Misc/AssertionMacros.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Following/PathFollowingTestSupport.h"

#include <gtest/gtest.h>

using namespace FollowingTest;

namespace
{
	constexpr double FloorZ = 10.0;

	// Sets a creature on a floor and waits for its grid, since a removal can be seen only on a
	// tile that was walkable before. Marks and good tiles are read from the creature's navigation
	// component and removed tiles from the grid controller, so the tests look at both.
	class BlockMarksAndState : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FDebug::ResetEnsures();
			ASSERT_TRUE(Scene.IsHosted());
			Scene.Scene().Floor(FVector(700.0, 0.0, FloorZ), FVector2D(900.0, 400.0));
			Creature = Scene.Spawn(FVector(150.0, 50.0, FloorZ));
			ASSERT_NE(Creature.Character, nullptr);
			ASSERT_TRUE(Scene.WaitForGrid());
			Scene.Tick(0.3f);
		}
		// The switch is global and the last test turns it on; a failed assertion there would
		// otherwise leave it on for later tests.
		void TearDown() override { SkarnNavigationDebug::bDrawNavigationState = false; }

		UKestruneNavigationComponent* Navigation() const { return Creature.Navigation(); }
		FKestruneTile TileAt(double X, double Y) const
		{
			// Sampled 5 units above the floor's top, at z = 15, so the height does not lie exactly
			// on the surface.
			return UTileFunctionLibrary::GetTileByWorld(FVector(X, Y, FloorZ + 5.0), Navigation()->GetTileSize());
		}
		bool IsWalkable(const FKestruneTile& Tile) const
		{
			// A tile whose grid part does not exist counts as not walkable too, so false proves a
			// removal only for a tile seen walkable before.
			const TSharedPtr<FKestruneGridTilePart> Part = Scene.GridController()->GetGridTilePartByTile(Tile);
			return Part.IsValid() && Part->IsPathTile(Tile);
		}

		FFollowingScene Scene;
		FFollowingCreature Creature;
	};
}

TEST_F(BlockMarksAndState, TheFifthMarkOfATileRemovesItAndLaterMarksRemoveItAgain)
{
	const FKestruneTile Tile = TileAt(650.0, 50.0);
	ASSERT_TRUE(IsWalkable(Tile));
	for (int32 Mark = 1; Mark <= 4; ++Mark)
	{
		// The empty plan pointer means that no path is tied to the mark, and false leaves the
		// removal to the count.
		Navigation()->MarkTileAsNonNavigatable(Tile, TWeakPtr<FGX_PathPlan>(), false);
		EXPECT_EQ(Navigation()->GetMarkedTileCounts().FindChecked(Tile).Count, Mark);
		EXPECT_TRUE(IsWalkable(Tile)) << "mark " << Mark << " only counts";
	}
	EXPECT_FALSE(Scene.GridController()->GetMarkedTilesAsNonNavigatable().Contains(Tile));
	Navigation()->MarkTileAsNonNavigatable(Tile, TWeakPtr<FGX_PathPlan>(), false);
	EXPECT_FALSE(IsWalkable(Tile));
	EXPECT_TRUE(Scene.GridController()->GetMarkedTilesAsNonNavigatable().Contains(Tile));
	Navigation()->MarkTileAsNonNavigatable(Tile, TWeakPtr<FGX_PathPlan>(), false);
	EXPECT_EQ(Navigation()->GetMarkedTileCounts().FindChecked(Tile).Count, 6);
	// A forced mark removes at once.
	const FKestruneTile Other = TileAt(850.0, 50.0);
	Navigation()->MarkTileAsNonNavigatable(Other, TWeakPtr<FGX_PathPlan>(), true);
	EXPECT_FALSE(IsWalkable(Other));
	// The component's totals: every mark, and each mark that took its tile out of the grid.
	EXPECT_EQ(Navigation()->GetNumBlockMarks(), 7);
	// The fifth and sixth marks of the first tile and the forced mark of the other make 3
	// removals; the marks themselves are 6 + 1 = 7.
	EXPECT_EQ(Navigation()->GetNumRemovedTiles(), 3);
	// No time passes between the marks and no good tile was recorded, so the creature stays where
	// it is.
	EXPECT_EQ(Navigation()->GetNumTeleports(), 0);
}

TEST_F(BlockMarksAndState, ALongStreakReturnsTheCreatureToTheNewestGoodTileWhosePathChecks)
{
	// Good tiles, oldest first; the newest is off the floor, so its path check fails and it is dropped.
	const FKestruneTile Older = TileAt(250.0, 50.0);
	const FKestruneTile Newest = FKestruneTile(40, 40, 0);
	Navigation()->SetAsSuccessfulPathedTile(Older);
	Navigation()->SetAsSuccessfulPathedTile(Newest);
	// The newest comes first, so the return tries the tile off the floor before the older one.
	ASSERT_EQ(Navigation()->GetLastSuccessfulPathTiles()[0], Newest);

	const FKestruneTile Stuck = TileAt(650.0, 50.0);
	Navigation()->MarkTileAsNonNavigatable(Stuck, TWeakPtr<FGX_PathPlan>(), false);
	// Copied, because the check after further marks has to compare with the start as the first
	// mark set it.
	const double StreakStart = Navigation()->GetMarkedTileCounts().FindChecked(Stuck).StreakStartTime;
	Scene.Tick(2.f);
	for (int32 Mark = 2; Mark <= 4; ++Mark)
	{
		Navigation()->MarkTileAsNonNavigatable(Stuck, TWeakPtr<FGX_PathPlan>(), false);
	}
	EXPECT_EQ(Navigation()->GetMarkedTileCounts().FindChecked(Stuck).StreakStartTime, StreakStart) << "one streak";
	const FVector Before = Creature.Character->GetActorLocation();
	// 2 s and 3.5 s put the fifth mark 5.5 s after the first. That mark has to find both
	// conditions met: the count for the removal and a long enough streak for the return.
	Scene.Tick(3.5f);
	Navigation()->MarkTileAsNonNavigatable(Stuck, TWeakPtr<FGX_PathPlan>(), false);
	const FVector After = Creature.Character->GetActorLocation();
	const FVector OlderCentre = UTileFunctionLibrary::GetWorldByTile(Older, Navigation()->GetTileSize(), true);
	EXPECT_NEAR(After.X, OlderCentre.X, 1.0) << "from " << Before.X;
	EXPECT_NEAR(After.Y, OlderCentre.Y, 1.0);
	EXPECT_NEAR(After.Z, FloorZ + 50.0, 3.0) << "standing on the floor";
	EXPECT_TRUE(Navigation()->GetLastSuccessfulPathTiles().IsEmpty()) << "each tile is tried once";
	EXPECT_EQ(Navigation()->GetNumTeleports(), 1);
	EXPECT_EQ(Navigation()->GetNumRemovedTiles(), 1);
}

TEST_F(BlockMarksAndState, AShortStreakOrOneBrokenByASuccessfulTileDoesNotTeleport)
{
	Navigation()->SetAsSuccessfulPathedTile(TileAt(250.0, 50.0));
	const FKestruneTile Stuck = TileAt(650.0, 50.0);
	Navigation()->MarkTileAsNonNavigatable(Stuck, TWeakPtr<FGX_PathPlan>(), false);
	// The same 5.5 s as in the streak that does teleport, so only the successful tile in between
	// makes the difference.
	Scene.Tick(5.5f);
	// A successful segment ends the streak: the next mark starts a new one.
	Navigation()->SetAsSuccessfulPathedTile(TileAt(350.0, 50.0));
	const FVector Before = Creature.Character->GetActorLocation();
	// No tick separates these marks, so the new streak has no length when the fifth arrives. The
	// count, by contrast, runs on from the first mark: 1 + 4 = 5 removes the tile.
	for (int32 Mark = 2; Mark <= 5; ++Mark)
	{
		Navigation()->MarkTileAsNonNavigatable(Stuck, TWeakPtr<FGX_PathPlan>(), false);
	}
	EXPECT_FALSE(IsWalkable(Stuck)) << "removed at the fifth mark";
	EXPECT_LT(FVector::Dist(Creature.Character->GetActorLocation(), Before), 1.0) << "a young streak does not teleport";
	EXPECT_EQ(Navigation()->GetNumTeleports(), 0);
	EXPECT_EQ(Navigation()->GetLastSuccessfulPathTiles().Num(), 2);
}

TEST_F(BlockMarksAndState, TheListOfGoodTilesHoldsFifteenNewestFirst)
{
	for (int32 Index = 0; Index < 20; ++Index)
	{
		// Twenty entries for fifteen places: 19 comes first, and 0 to 4 have been pushed out, so 5
		// is last.
		Navigation()->SetAsSuccessfulPathedTile(FKestruneTile(Index, 0, 0));
	}
	const TArray<FKestruneTile>& Tiles = Navigation()->GetLastSuccessfulPathTiles();
	ASSERT_EQ(Tiles.Num(), 15);
	EXPECT_EQ(Tiles[0], FKestruneTile(19, 0, 0));
	EXPECT_EQ(Tiles[14], FKestruneTile(5, 0, 0));
}

TEST_F(BlockMarksAndState, AWallPlacedAfterPlanningIsDetectedAndItsTileMarked)
{
	const FPathFollowingRequestResult Request = MoveTo(Navigation(), FVector(1250.0, 50.0, FloorZ));
	ASSERT_EQ(Request.Code, EPathFollowingRequestResult::RequestSuccessful);
	Scene.Tick(0.3f);
	ASSERT_EQ(Navigation()->GetStatus(), EPathFollowingStatus::Moving);
	// Across the corridor, after the plan was made: the grid still leads through it.
	Scene.Scene().Wall(FVector(560.0, 0.0, FloorZ), 800.0, 300.0, 40.0, 90.0);
	// The wall at 560 stands between the start at 150 and the goal at 1250, so the move can end
	// only by the follower noticing that it is blocked.
	ASSERT_TRUE(Scene.TickUntilFinished(Creature, 1, 15.f));
	EXPECT_EQ(Creature.Recorder->Results[0], EPathFollowingResult::Aborted);
	EXPECT_LT(Feet(Creature.Character).X, 560.0) << "stopped at the wall";
	ASSERT_EQ(Navigation()->GetMarkedTileCounts().Num(), 1);
	// The binding takes the first entry; the assertion above makes sure that there is exactly one.
	const auto& [Tile, Marks] = *Navigation()->GetMarkedTileCounts().begin();
	EXPECT_EQ(Marks.Count, 1);
	// The creature walks towards larger X, so a tile ahead has the larger centre.
	EXPECT_GT(UTileFunctionLibrary::GetWorldByTile(Tile, Navigation()->GetTileSize(), true).X, Feet(Creature.Character).X)
		<< "the target tile ahead is marked, not the one the creature stands on";
	EXPECT_EQ(Navigation()->GetPathFollower()->GetBlockedCount(), Navigation()->GetPathFollower()->MinimumBlockCountUntilNotification)
		<< "three blocked samples were counted before the follower was told";
}

TEST_F(BlockMarksAndState, TheStateLineAndTimedMessages)
{
	SkarnNavigationDebug::bDrawNavigationState = true;
	Navigation()->AddOnScreenNavigationStateMessage(TEXT("First"));
	Navigation()->AddOnScreenNavigationStateMessage(TEXT("Second"));
	Navigation()->AddOnScreenNavigationStateMessage(TEXT("Timed"), 5.f, 3);
	Navigation()->AddOnScreenNavigationStateMessage(TEXT("Timed again"), 5.f, 3);
	Scene.Tick(1.f / 60.f);
	const FString Tag = Creature.Character->GetCharacterTag().ToString();
	EXPECT_EQ(Navigation()->GetLastDrawnStateText(), Tag + TEXT("\nSecond\nTimed again")) << "the later state wins; key 3 replaced";
	// 1/60 s + 4.8 s is just under the 5 s of the message, and the next 0.5 s takes it to about
	// 5.3 s.
	Scene.Tick(4.8f);
	EXPECT_TRUE(Navigation()->GetLastDrawnStateText().Contains(TEXT("Timed again")));
	Scene.Tick(0.5f);
	EXPECT_EQ(Navigation()->GetLastDrawnStateText(), Tag + TEXT("\nSecond\n")) << "gone after its 5 s; the state line stays";

	// A request while the switch is on adds "Requested a path" for 5 s under key 1, once.
	MoveTo(Navigation(), FVector(900.0, 50.0, FloorZ));
	MoveTo(Navigation(), FVector(900.0, 50.0, FloorZ));
	const FNavigationOnScreenMessages* Requested = Navigation()->GetDebugMessages().Find(1);
	ASSERT_NE(Requested, nullptr);
	EXPECT_EQ(Requested->TextToDisplay, TEXT("Requested a path"));
	EXPECT_EQ(Requested->Duration, 5.0);
	Navigation()->RemoveOnScreenNavigationStateMessage(1);
	EXPECT_EQ(Navigation()->GetDebugMessages().Find(1), nullptr);

	// With the switch off nothing is drawn, but messages are still kept.
	SkarnNavigationDebug::bDrawNavigationState = false;
	Navigation()->AddOnScreenNavigationStateMessage(TEXT("Kept"));
	Scene.Tick(1.f / 60.f);
	EXPECT_EQ(Navigation()->GetNavigationStateText(), TEXT("Kept"));
	// The current state text and the last drawn text are separate: the first takes up a message at
	// once, the second only when a frame is drawn with the switch on.
	EXPECT_FALSE(Navigation()->GetLastDrawnStateText().Contains(TEXT("Kept")));
}
