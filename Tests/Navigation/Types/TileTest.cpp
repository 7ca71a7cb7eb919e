// Tiles, directions, neighbour lists and the tile/world conversions.
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include "Core/Containers/Set.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
	// "FLU" = Forward + Left + Up, spelled as in the neighbour tables.
	FKestruneTile Offset(const std::string& Code)
	{
		// Letters add up independently, so their order does not matter: "FLU" gives (1, -1, 1).
		// Forward is +X, right is +Y and up is +Z, and any other letter adds nothing.
		FKestruneTile Tile;
		for (const char C : Code)
		{
			Tile.X += C == 'F' ? 1 : (C == 'B' ? -1 : 0);
			Tile.Y += C == 'R' ? 1 : (C == 'L' ? -1 : 0);
			Tile.Z += C == 'U' ? 1 : (C == 'D' ? -1 : 0);
		}
		return Tile;
	}

	void ExpectList(const TArray<FKestruneTile>& Actual, const FKestruneTile& Origin, const std::vector<std::string>& Codes,
		const char* Label)
	{
		// A fatal check in a helper leaves only the helper, not the calling test. That is enough
		// here, as it prevents the loop from indexing past a list that is too short.
		ASSERT_EQ(Actual.Num(), int32(Codes.size())) << Label;
		for (size_t Index = 0; Index < Codes.size(); ++Index)
		{
			// Entries are compared position by position, so a list with the right tiles in another
			// order fails.
			EXPECT_EQ(Actual[int32(Index)], Origin + Offset(Codes[Index])) << Label << " entry " << Index << " (" << Codes[Index] << ")";
		}
	}

	TEST(KestruneTile, WorldToTileRoundsHalvesUpThenFloorDivides)
	{
		struct FCase
		{
			double World;
			int32 GridSize;
			int32 TileSize;
			int32 Expected;
		};
		// The location is rounded to a whole number first, halves going up, and only then divided
		// by the edge, rounding down. So 99.5 becomes 100 and lands in tile 1, -100.5 becomes -100
		// and stays in tile -1, and -100.6 becomes -101 and falls into tile -2. With 16 tiles of
		// 100 the edge is 1600, which is why 1599.5 already belongs to grid tile 1.
		const FCase Cases[] = {
			{-1.0, 1, 100, -1}, {-0.5, 1, 100, 0}, {0.0, 1, 100, 0}, {99.4, 1, 100, 0}, {99.5, 1, 100, 1},
			{-100.0, 1, 100, -1}, {-101.0, 1, 100, -2}, {-99.5, 1, 100, -1}, {-100.5, 1, 100, -1}, {-100.6, 1, 100, -2},
			{100.0, 1, 100, 1}, {1599.4, 16, 100, 0}, {1599.5, 16, 100, 1}, {-1.0, 16, 100, -1}, {-1600.0, 16, 100, -1},
			{-1601.0, 16, 100, -2}, {3200.0, 16, 100, 2}, {37.0, 1, 25, 1}, {-37.6, 1, 25, -2},
		};
		for (const FCase& Case : Cases)
		{
			// The value is tried on one axis at a time; the axes left at zero must give 0, which
			// would expose mixed-up components.
			const FKestruneTile OnX = UTileFunctionLibrary::GetGridTileByWorld(FVector(Case.World, 0.0, 0.0), Case.GridSize, Case.TileSize);
			const FKestruneTile OnZ = UTileFunctionLibrary::GetGridTileByWorld(FVector(0.0, 0.0, Case.World), Case.GridSize, Case.TileSize);
			EXPECT_EQ(OnX, FKestruneTile(Case.Expected, 0, 0)) << Case.World << " grid " << Case.GridSize << " tile " << Case.TileSize;
			EXPECT_EQ(OnZ, FKestruneTile(0, 0, Case.Expected)) << Case.World << " on Z";
			// The plain tile conversion takes no grid size, so it is comparable only where a grid
			// tile is one tile wide. It also covers the Y axis, which the two checks above leave
			// out.
			if (Case.GridSize == 1)
			{
				EXPECT_EQ(UTileFunctionLibrary::GetTileByWorld(FVector(0.0, Case.World, 0.0), Case.TileSize), FKestruneTile(0, Case.Expected, 0))
					<< Case.World;
			}
		}
	}

	TEST(KestruneTile, ZeroEdgeGivesTheOriginTile)
	{
		// Far enough from the origin that a real conversion with sizes 16 and 100 could not give
		// tile (0, 0, 0) by chance.
		const FVector Location(-12345.0, 678.0, 99999.0);
		// An edge of zero, whether from the tile size or the grid size, must not reach the
		// division; the result is the origin tile instead.
		EXPECT_EQ(UTileFunctionLibrary::GetTileByWorld(Location, 0), FKestruneTile());
		EXPECT_EQ(UTileFunctionLibrary::GetGridTileByWorld(Location, 0, 100), FKestruneTile());
		EXPECT_EQ(UTileFunctionLibrary::GetGridTileByWorld(Location, 16, 0), FKestruneTile());
		EXPECT_EQ(UTileFunctionLibrary::GetGridTileByTile(FKestruneTile(5, -5, 5), 0, 100), FKestruneTile());
	}

	TEST(KestruneTile, TileAndGridTileAtOnceMatchTheSeparateConversions)
	{
		// Includes halves on both sides of zero, exact negative edges and large values, where
		// rounding in a different order would show first.
		const FVector Locations[] = {{0.0, 0.0, 0.0}, {99.5, -99.5, -100.5}, {-1600.0, 1599.5, -1601.0}, {37.0, -37.6, 12.5},
			{-0.5, 0.5, 2.5e6}, {-123456.7, 98765.4, -3.5}};
		// Pairs of grid size and tile size. The zeros are handled separately: with {0, 100} the
		// tile is still a real conversion and only the grid tile becomes the origin.
		const int32 Sizes[][2] = {{16, 100}, {1, 100}, {16, 25}, {0, 100}, {16, 0}, {0, 0}};
		for (const FVector& Location : Locations)
		{
			for (const auto& Size : Sizes)
			{
				// Both outputs start with a value that is not an expected result, so an output
				// left unwritten is noticed even where the answer is the origin tile.
				FKestruneTile Tile(9, 9, 9);
				FKestruneTile GridTile(9, 9, 9);
				UTileFunctionLibrary::GetTileAndGridTileByWorld(Location, Size[0], Size[1], Tile, GridTile);
				EXPECT_EQ(Tile, UTileFunctionLibrary::GetTileByWorld(Location, Size[1])) << *Location.ToString() << " tile " << Size[1];
				EXPECT_EQ(GridTile, UTileFunctionLibrary::GetGridTileByWorld(Location, Size[0], Size[1]))
					<< *Location.ToString() << " grid " << Size[0] << " tile " << Size[1];
			}
		}
	}

	TEST(KestruneTile, TileToWorldUsesSinglePrecisionCentres)
	{
		EXPECT_EQ(UTileFunctionLibrary::GetWorldByTile(FKestruneTile(0, 0, 0), 100), FVector(50.0, 50.0, 50.0));
		// The edge is 16 x 100 = 1600 and the centre half of that further: 1600 + 800 = 2400,
		// -1600 + 800 = -800 and 0 + 800 = 800.
		EXPECT_EQ(UTileFunctionLibrary::GetWorldByGridTile(FKestruneTile(1, -1, 0), 16, 100), FVector(2400.0, -800.0, 800.0));
		EXPECT_EQ(UTileFunctionLibrary::GetWorldByTile(FKestruneTile(-3, 2, 7), 25), FVector(-62.5, 62.5, 187.5));
		// Neither 100000100 nor the centre 50 beyond it is a float: each step rounds to the nearest float.
		EXPECT_EQ(UTileFunctionLibrary::GetWorldByTile(FKestruneTile(1000001, 0, 0), 100).X, 100000144.0);
		// Floats of this size are 8 apart. The corner 100000100 lies halfway between two of them
		// and goes to 100000096; adding 50 gives 100000146, whose nearest float is 100000144. Both
		// functions must round in the same steps, or they would disagree about a tile's centre.
		EXPECT_EQ(SkarnNavGrid::GetTileCenter(FKestruneTile(1000001, 0, 0), 100).X, 100000144.0);
	}

	TEST(KestruneTile, TileToWorldConvertsBackToTheSameTile)
	{
		const FKestruneTile Tiles[] = {{0, 0, 0}, {1, -1, 0}, {-7, 12, -3}, {-1, -1, -1}, {250, -250, 31}};
		for (const FKestruneTile& Tile : Tiles)
		{
			// The corner is the stricter case: it lies exactly on the tile's lower bound, which
			// has to belong to this tile and not to the one below.
			for (const bool bCentre : {true, false})
			{
				const FVector World = UTileFunctionLibrary::GetWorldByTile(Tile, 100, bCentre);
				EXPECT_EQ(UTileFunctionLibrary::GetTileByWorld(World, 100), Tile) << *Tile.ToString() << (bCentre ? " centre" : " corner");
				const FVector GridWorld = UTileFunctionLibrary::GetWorldByGridTile(Tile, 16, 100, bCentre);
				EXPECT_EQ(UTileFunctionLibrary::GetGridTileByWorld(GridWorld, 16, 100), Tile) << *Tile.ToString() << " grid";
			}
		}
		// Without the pivot: the tile's minimum corner.
		EXPECT_EQ(UTileFunctionLibrary::GetWorldByTile(FKestruneTile(2, -3, 0), 100, false), FVector(200.0, -300.0, 0.0));
	}

	TEST(KestruneTile, FloorDivision)
	{
		struct FCase
		{
			int32 A, B, Expected;
		};
		// Rounds toward minus infinity, where the built-in division would give 0 for -1 / 16 and
		// so put tiles on both sides of zero into one grid tile. Exact multiples stay put: -16
		// gives -1 and only -17 gives -2. A divisor of zero gives 0.
		const FCase Cases[] = {{-1, 16, -1}, {-16, 16, -1}, {-17, 16, -2}, {5, 0, 0}, {0, 16, 0}, {15, 16, 0}, {16, 16, 1}, {-32, 16, -2}};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(SkarnNavGrid::FloorDivide(Case.A, Case.B), Case.Expected) << Case.A << " / " << Case.B;
		}
	}

	TEST(KestruneTile, NeighbourListsHaveTheirFixedOrder)
	{
		const FKestruneTile Origin(4, -2, 9);
		TArray<FKestruneTile> List;
		// Leftover entries show that the neighbour calls replace the list's contents instead of
		// appending. The same list is then reused for each call below.
		List.Add(FKestruneTile(100, 100, 100));
		List.Add(FKestruneTile(101, 100, 100));

		Origin.GetSimpleNeighbours(List);
		ExpectList(List, Origin, {"F", "B", "L", "R", "U", "D"}, "simple");

		// All 26 tiles around the origin: 6 across faces, 12 across edges and 8 across corners.
		Origin.GetAllNeighbours(List);
		ExpectList(List, Origin,
			{"F", "FR", "FL", "FLU", "FRU", "FLD", "FRD", "B", "BR", "BL", "BLU", "BRU", "BLD", "BRD", "L", "R", "U", "FU", "RU", "BU",
				"LU", "D", "FD", "RD", "BD", "LD"},
			"all");

		// Leaves out the eight codes of three letters, 26 - 8 = 18, and keeps the others in the
		// same relative order.
		Origin.GetAllNeighboursExcludingCorners(List);
		ExpectList(List, Origin, {"F", "FR", "FL", "B", "BR", "BL", "L", "R", "U", "FU", "RU", "BU", "LU", "D", "FD", "RD", "BD", "LD"},
			"excluding corners");

		// Also drops FR, FL, BR and BL, which leaves 14. The diagonals that go up or down stay in.
		Origin.GetAllNeighboursExcludingCornersAndHorizontalDiagonals(List);
		ExpectList(List, Origin, {"F", "B", "L", "R", "U", "FU", "RU", "BU", "LU", "D", "FD", "RD", "BD", "LD"},
			"excluding corners and horizontal diagonals");
	}

	TEST(KestruneTile, AllNeighboursAreTheTwentySixDistinctNeighbours)
	{
		const FKestruneTile Origin(-3, 0, 5);
		TArray<FKestruneTile> List;
		Origin.GetAllNeighbours(List);
		TSet<FKestruneTile> Distinct;
		for (const FKestruneTile& Tile : List)
		{
			Distinct.Add(Tile);
			EXPECT_TRUE(Origin.IsNeighbor(Tile)) << *Tile.ToString();
		}
		// A tile has exactly 26 neighbours, so 26 distinct entries that each pass IsNeighbor must
		// be the complete set.
		EXPECT_EQ(Distinct.Num(), 26);
		EXPECT_FALSE(Distinct.Contains(Origin));
	}

	TEST(KestruneTile, SideListsPerFaceDirection)
	{
		const FKestruneTile Origin;
		// Each face has the nine tiles of its 3 x 3 layer, in a fixed order that differs from side
		// to side. The order is part of what is checked.
		const std::pair<ETileDirection, std::vector<std::string>> Sides[] = {
			{ETileDirection::Left, {"L", "FL", "BL", "LU", "LD", "FLU", "BLU", "FLD", "BLD"}},
			{ETileDirection::Right, {"R", "FR", "BR", "RU", "RD", "FRU", "BRU", "FRD", "BRD"}},
			{ETileDirection::Backward, {"B", "BR", "BL", "BU", "BD", "BRU", "BLU", "BRD", "BLD"}},
			{ETileDirection::Forward, {"F", "FR", "FL", "FU", "FD", "FRU", "FLU", "FRD", "FLD"}},
			{ETileDirection::Down, {"D", "FD", "FRD", "FLD", "RD", "BD", "BRD", "BLD", "LD"}},
			{ETileDirection::Up, {"U", "FU", "FRU", "FLU", "RU", "BU", "BRU", "BLU", "LU"}},
		};
		for (const auto& [Direction, Codes] : Sides)
		{
			const TArray<FKestruneTile> Side = Origin.GetNeighboursFromDirection(Direction);
			ExpectList(Side, Origin, Codes, "side");
			// A face direction has just one nonzero component, and that component picks the axis
			// tested below.
			const FKestruneTile Face = SkarnNavGrid::GetDirectionOffset(Direction);
			for (const FKestruneTile& Tile : Side)
			{
				// Every tile of a side lies one step out along that side's axis.
				EXPECT_TRUE((Face.X != 0 && Tile.X == Face.X) || (Face.Y != 0 && Tile.Y == Face.Y) || (Face.Z != 0 && Tile.Z == Face.Z))
					<< *Tile.ToString();
			}
		}
		// Only the six faces have a side list. An edge direction, a corner direction and a number
		// beyond the directions all give an empty list.
		for (const ETileDirection NotAFace : {ETileDirection::UpLeft, ETileDirection::ForwardDownRight, static_cast<ETileDirection>(40)})
		{
			EXPECT_TRUE(Origin.GetNeighboursFromDirection(NotAFace).IsEmpty());
		}
	}

	TEST(KestruneTile, SimpleNeighbourMapCarriesTheDirections)
	{
		const FKestruneTile Origin(1, 2, 3);
		TMap<FKestruneTile, ETileDirection> Map;
		// An unrelated entry put in beforehand; the count of six below shows that the call clears
		// the map.
		Map.Add(FKestruneTile(50, 50, 50), ETileDirection::Up);
		Origin.GetSimpleNeighbours(Map);
		ASSERT_EQ(Map.Num(), 6);
		const ETileDirection Expected[] = {ETileDirection::Forward, ETileDirection::Backward, ETileDirection::Left,
			ETileDirection::Right, ETileDirection::Up, ETileDirection::Down};
		int32 Index = 0;
		// Walking the map must yield the entries in the order they were added, which is the order
		// of the simple neighbour list: forward, backward, left, right, up, down.
		for (const auto& Pair : Map)
		{
			EXPECT_EQ(Pair.Value, Expected[Index]) << Index;
			EXPECT_EQ(Pair.Key, Origin.GetNeighbor(Pair.Value)) << Index;
			++Index;
		}
	}

	TEST(KestruneTile, IsNeighbor)
	{
		const FKestruneTile Origin(0, 0, 0);
		// A tile is not its own neighbour. Otherwise a neighbour is at most one step away on every
		// axis, so a full diagonal counts and two steps along a single axis do not.
		EXPECT_FALSE(Origin.IsNeighbor(Origin));
		EXPECT_FALSE(Origin.IsNeighbor(FKestruneTile(2, 0, 0)));
		EXPECT_FALSE(Origin.IsNeighbor(FKestruneTile(0, 0, -2)));
		EXPECT_TRUE(Origin.IsNeighbor(FKestruneTile(-1, 1, -1)));
		EXPECT_TRUE(Origin.IsNeighbor(FKestruneTile(0, 0, 1)));
	}

	TEST(KestruneTile, Normalize)
	{
		// Divides by the greatest common divisor and keeps the signs: (2, 4, -6) has divisor 2 and
		// becomes (1, 2, -3), while (7, 3, 1) has none to remove. The zero tile stays zero instead
		// of dividing by zero. The magnitude of INT_MIN does not fit in an int32, so that row
		// fails if the absolute value is taken in 32 bits.
		const std::pair<FKestruneTile, FKestruneTile> Cases[] = {
			{{0, 0, 0}, {0, 0, 0}}, {{0, 0, -4}, {0, 0, -1}}, {{3, 6, 0}, {1, 2, 0}}, {{2, 4, -6}, {1, 2, -3}},
			{{-5, 0, 0}, {-1, 0, 0}}, {{7, 3, 1}, {7, 3, 1}}, {{INT_MIN, 0, 0}, {-1, 0, 0}},
		};
		for (const auto& [Tile, Expected] : Cases)
		{
			EXPECT_EQ(Tile.Normalize(), Expected) << *Tile.ToString();
		}
	}

	TEST(KestruneTile, DirectionOfAnOffset)
	{
		// Forward doubles as the answer for offsets without a direction, such as zero or (1, 2,
		// 0). A caller cannot tell these from a true forward offset and must rule them out
		// beforehand.
		EXPECT_EQ(SkarnNavGrid::GetTileDirection(FKestruneTile(0, 0, 0)), ETileDirection::Forward);
		EXPECT_EQ(SkarnNavGrid::GetTileDirection(FKestruneTile(1, 2, 0)), ETileDirection::Forward);
		// Scaled offsets are reduced first: (-2, 0, 2) becomes (-1, 0, 1), which is backward and
		// up.
		EXPECT_EQ(SkarnNavGrid::GetTileDirection(FKestruneTile(-2, 0, 2)), ETileDirection::BackwardUp);
		// The offset runs from the first tile to the second: (0, -3, 0), hence left. Swapping the
		// arguments would give right.
		EXPECT_EQ(SkarnNavGrid::GetTileDirectionBetween(FKestruneTile(5, 5, 5), FKestruneTile(5, 2, 5)), ETileDirection::Left);
		EXPECT_EQ(SkarnNavGrid::GetTileDirectionBetween(FKestruneTile(5, 5, 5), FKestruneTile(6, 6, 4)), ETileDirection::ForwardDownRight);

		// Every direction's offset, also scaled, maps back to the direction; the opposite's offset is the negation.
		for (int32 Value = 0; Value < NumTileDirections; ++Value)
		{
			const ETileDirection Direction = static_cast<ETileDirection>(Value);
			const FKestruneTile Unit = SkarnNavGrid::GetDirectionOffset(Direction);
			EXPECT_TRUE(FKestruneTile().IsNeighbor(Unit)) << Value;
			EXPECT_EQ(SkarnNavGrid::GetTileDirection(Unit), Direction) << Value;
			EXPECT_EQ(SkarnNavGrid::GetTileDirection(FKestruneTile(Unit.X * 3, Unit.Y * 3, Unit.Z * 3)), Direction) << Value;
			const FKestruneTile Opposite = SkarnNavGrid::GetDirectionOffset(SkarnNavGrid::GetOppositeDirection(Direction));
			EXPECT_EQ(Opposite, FKestruneTile() - Unit) << Value;
			EXPECT_EQ(FKestruneTile(7, 8, 9).GetNeighbor(Direction), FKestruneTile(7, 8, 9) + Unit) << Value;
		}
		// The opposite flips every part of a combined direction, not just one of them.
		EXPECT_EQ(SkarnNavGrid::GetOppositeDirection(ETileDirection::UpLeft), ETileDirection::DownRight);
		EXPECT_EQ(SkarnNavGrid::GetOppositeDirection(ETileDirection::ForwardRight), ETileDirection::BackwardLeft);
		// A number that is no direction gives a zero offset, so stepping that way stays on the
		// same tile.
		EXPECT_EQ(SkarnNavGrid::GetDirectionOffset(static_cast<ETileDirection>(200)), FKestruneTile());
	}

	TEST(KestruneTile, FacePlaneMasks)
	{
		// The mask holds 1 for the two axes that lie in the face and 0 for the axis the direction
		// points along, so opposite faces share a mask.
		EXPECT_EQ(SkarnNavGrid::GetDirectionPlaneMask(ETileDirection::Left), FKestruneTile(1, 0, 1));
		EXPECT_EQ(SkarnNavGrid::GetDirectionPlaneMask(ETileDirection::Right), FKestruneTile(1, 0, 1));
		EXPECT_EQ(SkarnNavGrid::GetDirectionPlaneMask(ETileDirection::Forward), FKestruneTile(0, 1, 1));
		EXPECT_EQ(SkarnNavGrid::GetDirectionPlaneMask(ETileDirection::Backward), FKestruneTile(0, 1, 1));
		EXPECT_EQ(SkarnNavGrid::GetDirectionPlaneMask(ETileDirection::Up), FKestruneTile(1, 1, 0));
		EXPECT_EQ(SkarnNavGrid::GetDirectionPlaneMask(ETileDirection::Down), FKestruneTile(1, 1, 0));
		// An edge direction has no single face plane, and its mask is zero on every axis.
		EXPECT_EQ(SkarnNavGrid::GetDirectionPlaneMask(ETileDirection::ForwardUp), FKestruneTile(0, 0, 0));
	}

	TEST(KestruneTile, Anchors)
	{
		const FKestruneTile Tile(0, 0, 0);
		// The tile spans 0 to 100 on each axis. Front is high X, right is high Y and top is high
		// Z, so top front left is (100, 0, 100).
		EXPECT_EQ(SkarnNavGrid::GetTileAnchorLocation(Tile, 100, ETileAnchor::TopFrontLeft), FVector(100.0, 0.0, 100.0));
		EXPECT_EQ(SkarnNavGrid::GetTileAnchorLocation(Tile, 100, ETileAnchor::BottomBackRight), FVector(0.0, 100.0, 0.0));
		// An anchor that names only two sides lies in the middle of the axis it leaves out, here
		// X.
		EXPECT_EQ(SkarnNavGrid::GetTileAnchorLocation(Tile, 100, ETileAnchor::MidBottomLeft), FVector(50.0, 0.0, 0.0));
		EXPECT_EQ(SkarnNavGrid::GetTileAnchorLocation(Tile, 100, ETileAnchor::CenterRight), FVector(50.0, 100.0, 50.0));
		EXPECT_EQ(SkarnNavGrid::GetTileAnchorLocation(Tile, 100, ETileAnchor::Center), FVector(50.0, 50.0, 50.0));
		// The value cast from 30 gives the same point as Center.
		EXPECT_EQ(SkarnNavGrid::GetTileAnchorLocation(Tile, 100, static_cast<ETileAnchor>(30)), FVector(50.0, 50.0, 50.0));
		// The grid tile holding the position, with its edge of GridSize x TileSize.
		EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(FVector(150.0, 20.0, -10.0), ETileAnchor::CenterTop, 100),
			FVector(150.0, 50.0, 0.0));
		// With an edge of 1600 the position lies in grid tile (1, 0, 0), which starts at X 1600.
		// Its back edge is therefore at X 1600, the middle at Y 800 and the top at Z 1600.
		EXPECT_EQ(UTileFunctionLibrary::GetWorldByTileAnchor(FVector(1700.0, 0.0, 0.0), ETileAnchor::MidTopBack, 100, 16),
			FVector(1600.0, 800.0, 1600.0));
		EXPECT_STREQ(GetTileAnchorDisplayName(ETileAnchor::MidTopFront), "Middle Top Front");
	}

	TEST(KestruneTile, HashAndText)
	{
		EXPECT_EQ(GetTypeHash(FKestruneTile(1, 2, 3)), GetTypeHash(FKestruneTile(1, 2, 3)));
		EXPECT_NE(GetTypeHash(FKestruneTile(1, 2, 3)), GetTypeHash(FKestruneTile(3, 2, 1)));
		// Pins the exact recipe: start from 0 and combine X, Y and Z in that order as unsigned
		// values, so -1 enters as 0xFFFFFFFF. Changing the order or the seed changes the hashes
		// and fails here.
		EXPECT_EQ(GetTypeHash(FKestruneTile(-1, 2, 3)), HashCombine(HashCombine(HashCombine(0u, 0xFFFFFFFFu), 2u), 3u));
		EXPECT_EQ(FKestruneTile(-1, 20, 3).ToString(), FString(TEXT("X=-1 Y=20 Z=3")));
		EXPECT_EQ(FKestruneTile(-1, 20, 3).ToStringCompact(), FString(TEXT("{-1, 20, 3}")));
		// The vector constructor truncates; it is no world-to-tile conversion.
		EXPECT_EQ(FKestruneTile(FVector(-1.7, 2.9, -0.2)), FKestruneTile(-1, 2, 0));
		// Up adds one to Z. Left is -Y, so subtracting it raises Y: (1, 1, 1) becomes (1, 2, 2).
		FKestruneTile Tile(1, 1, 1);
		Tile += FKestruneTile::Up;
		Tile -= FKestruneTile::Left;
		EXPECT_EQ(Tile, FKestruneTile(1, 2, 2));
		EXPECT_EQ(Tile.ToIntVector(), FIntVector(1, 2, 2));
	}

	TEST(KestruneTile, DirectionVectorsAndDistances)
	{
		EXPECT_EQ(FKestruneTile(1, 1, 1).GetDirectionTo(FKestruneTile(1, 1, 6)), FVector(0.0, 0.0, 1.0));
		// The same tile has no direction; the result is a zero vector and not a division by a
		// length of zero.
		EXPECT_EQ(FKestruneTile(1, 1, 1).GetDirectionTo(FKestruneTile(1, 1, 1)), FVector::ZeroVector);
		EXPECT_NEAR(FKestruneTile().GetDirectionTo(FKestruneTile(1, 1, 0)).X, 0.70710678, 1e-8);
		// Points only 1e-5 apart count as the same place and give zero too, so callers must be
		// ready for a zero direction even when the two points differ.
		EXPECT_EQ(SkarnNavGrid::GetDirection(FVector(1.0, 0.0, 0.0), FVector(1.0, 0.0, 1e-5)), FVector::ZeroVector);
		EXPECT_EQ(SkarnNavGrid::GetDirection(FVector(0.0, 0.0, 0.0), FVector(0.0, -4.0, 0.0)), FVector(0.0, -1.0, 0.0));

		EXPECT_EQ(SkarnNavGrid::CalculateTileDistance(FKestruneTile(0, 0, 0), FKestruneTile(3, 4, 0), 100), 500);
		// Distances are whole numbers: 100 times the square root of 3 is about 173.2 and becomes
		// 173.
		EXPECT_EQ(SkarnNavGrid::CalculateTileDistance(FKestruneTile(0, 0, 0), FKestruneTile(1, 1, 1), 100), 173);
		// The height difference of 1000 is ignored, which leaves the 3-4-5 triangle on the ground.
		EXPECT_EQ(SkarnNavGrid::Calculate2DDistance(FVector(0.0, 0.0, 0.0), FVector(3.0, 4.0, 1000.0)), 5);
		// Rounds to the nearest whole number, with 2.5 going up to 3.
		EXPECT_EQ(SkarnNavGrid::Calculate3DDistance(FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 2.5)), 3);
		EXPECT_EQ(SkarnNavGrid::Calculate3DDistance(FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 2.49)), 2);
		// The range is inclusive: a distance of exactly 5 still counts.
		EXPECT_TRUE(SkarnNavGrid::IsTargetInRange(FVector(0.0, 0.0, 0.0), FVector(3.0, 4.0, 0.0), 5.f));
		EXPECT_FALSE(SkarnNavGrid::IsTargetInRange(FVector(0.0, 0.0, 0.0), FVector(3.0, 4.01, 0.0), 5.f));
	}

	TEST(KestruneTile, InsideTestsAndSlopes)
	{
		const FVector Centre(50.0, 50.0, 50.0);
		EXPECT_TRUE(SkarnNavGrid::IsLocationInsideTile(FVector(100.0, 0.0, 50.0), Centre, 100.f, 1.f)) << "bounds are inclusive";
		EXPECT_FALSE(SkarnNavGrid::IsLocationInsideTile(FVector(100.01, 50.0, 50.0), Centre, 100.f, 1.f));
		// The last argument scales the edge: 100 x 2 reaches 100 to each side of the centre, so X
		// 150 is just inside.
		EXPECT_TRUE(SkarnNavGrid::IsLocationInsideTile(FVector(150.0, 50.0, 50.0), Centre, 100.f, 2.f));

		// The location only selects the grid tile. (10, 10, 10) selects the one holding tiles 0 to
		// 15 on each axis, which makes 16 and -1 the first tiles outside it.
		EXPECT_TRUE(UTileFunctionLibrary::IsTileInsideGridTile(FKestruneTile(15, 0, 0), FVector(10.0, 10.0, 10.0), 16, 100));
		EXPECT_FALSE(UTileFunctionLibrary::IsTileInsideGridTile(FKestruneTile(16, 0, 0), FVector(10.0, 10.0, 10.0), 16, 100));
		EXPECT_FALSE(UTileFunctionLibrary::IsTileInsideGridTile(FKestruneTile(-1, 0, 0), FVector(10.0, 10.0, 10.0), 16, 100));
		// Moving the location to X -10 selects the grid tile below, with tiles -16 to -1 on X.
		EXPECT_TRUE(UTileFunctionLibrary::IsTileInsideGridTile(FKestruneTile(-1, 0, 0), FVector(-10.0, 10.0, 10.0), 16, 100));
		EXPECT_EQ(UTileFunctionLibrary::GetGridTileByTile(FKestruneTile(-17, 16, 0), 16, 100), FKestruneTile(-2, 1, 0));
		// The first argument is a unit tile and the second a grid tile. Tile 16 lies in grid tile
		// 1, next to 0, while tile 32 lies in grid tile 2, one too far.
		EXPECT_TRUE(SkarnNavGrid::IsNeighborGridTile(FKestruneTile(16, 0, 0), FKestruneTile(0, 0, 0), 100, 16));
		EXPECT_FALSE(SkarnNavGrid::IsNeighborGridTile(FKestruneTile(15, 0, 0), FKestruneTile(0, 0, 0), 100, 16)) << "its own grid tile";
		EXPECT_FALSE(SkarnNavGrid::IsNeighborGridTile(FKestruneTile(32, 0, 0), FKestruneTile(0, 0, 0), 100, 16));

		// An extent is half the edge: 16 x 100 / 2 = 800.
		EXPECT_EQ(UTileFunctionLibrary::GetGridTileExtent(16, 100), FVector(800.0, 800.0, 800.0));
		EXPECT_EQ(UTileFunctionLibrary::GetTileExtent(25), FVector(12.5, 12.5, 12.5));
		// Halves go up here as well, the same rounding the world-to-tile conversion applies: -0.5
		// gives 0 and 2.5 gives 3.
		EXPECT_EQ(UTileFunctionLibrary::GetRoundedVector(FVector(-0.5, 2.5, -2.6)), FVector(0.0, 3.0, -3.0));

		// The angle is measured from straight up and the vector's length does not matter here, so
		// 0 is level ground and 180 a surface facing down.
		EXPECT_NEAR(SkarnNavGrid::GetSlopeAngle(FVector(0.0, 0.0, 5.0)), 0.f, 1e-4);
		EXPECT_NEAR(SkarnNavGrid::GetSlopeAngle(FVector(1.0, 0.0, 1.0)), 45.f, 1e-4);
		EXPECT_NEAR(SkarnNavGrid::GetSlopeAngle(FVector(0.0, 0.0, -2.0)), 180.f, 1e-3);
		// Starts at a value no slope can have, so the first check of Angle proves that the call
		// wrote it.
		float Angle = -1.f;
		EXPECT_TRUE(SkarnNavGrid::IsSlopeWalkable(Angle, FVector(0.0, 0.5, 0.8660254), 35.f));
		EXPECT_NEAR(Angle, 30.f, 1e-3);
		// The angle is written for a slope that is too steep as well, so the caller can still read
		// how steep it was.
		EXPECT_FALSE(SkarnNavGrid::IsSlopeWalkable(Angle, FVector(0.0, 0.7071068, 0.7071068), 35.f));
		EXPECT_NEAR(Angle, 45.f, 1e-3);
		// Not normalised: a long normal is clamped to straight up rather than producing no angle at all.
		EXPECT_TRUE(SkarnNavGrid::IsSlopeWalkable(Angle, FVector(0.0, 0.0, 3.0), 35.f));
		// An arc cosine of 3 does not exist; clamped to 1 it gives exactly 0 degrees.
		EXPECT_EQ(Angle, 0.f);
	}
}
