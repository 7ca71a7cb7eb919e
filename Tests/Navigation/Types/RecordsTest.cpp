// Path tile records and the tile-cost rule, octree cells, trace records and the small search/agent records.
#include "KestruneGame/AISystem/NavigationSystem/Data/NavCostConfig.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridCosts.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAgentTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneSearchNodes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"

#include "Core/Containers/Set.h"
#include "Core/Misc/AssertionMacros.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// A path tile at Origin connected toward each of the given directions.
	FKestrunePathTileData TileConnectedToward(std::initializer_list<ETileDirection> Directions, const FKestruneTile& Origin = FKestruneTile(3, 3, 3))
	{
		// The default origin is off zero, so code that reads directions from these connections has
		// to subtract the tile's own position first.
		FKestrunePathTileData Data(Origin, 100);
		for (const ETileDirection Direction : Directions)
		{
			FKestrunePathConnection Connection;
			Connection.PathConnection = EPathConnectionType::Walkable;
			// Only the neighbour tile and the connection are stored, not the direction. Whatever
			// needs the direction later must derive it from the offset between the two tiles.
			Data.AddConnection(Origin.GetNeighbor(Direction), Connection);
		}
		return Data;
	}

	TEST(PathTileData, ImpactPointsStayIndexAligned)
	{
		FKestrunePathTileData Data(FKestruneTile(1, 2, 3), 100);
		EXPECT_EQ(Data.TileSize, 100);
		EXPECT_EQ(Data.IslandId, -1);
		// The value returned is the index of the point just appended, 0 and then 1, and it is what
		// SetSurfaceType expects to be given.
		EXPECT_EQ(Data.SetLocation(FVector(10.0, 20.0, 30.0), FVector::UpVector), 0);
		EXPECT_EQ(Data.SetLocation(FVector(11.0, 21.0, 31.0), FVector(1.0, 0.0, 0.0)), 1);
		// SetLocation receives no surface type, yet the surface array grows with the other two:
		// each point starts as Unknown until SetSurfaceType names it.
		ASSERT_EQ(Data.GetSurfaceTypes().Num(), 2);
		EXPECT_EQ(Data.GetSurfaceTypes()[1], ETileSurfaceType::Unknown);
		Data.SetSurfaceType(ETileSurfaceType::Climbable, 1);
		EXPECT_EQ(Data.GetSurfaceTypes()[1], ETileSurfaceType::Climbable);
		EXPECT_EQ(Data.GetImpactPointNormals()[1], FVector(1.0, 0.0, 0.0));

		// Locations, normals and surface types have to be emptied together. If one array kept its
		// entries, the next point at index 0 would be paired with a stale normal or surface type.
		Data.ClearImpactPoints();
		EXPECT_TRUE(Data.GetImpactPointLocations().IsEmpty());
		EXPECT_TRUE(Data.GetImpactPointNormals().IsEmpty());
		EXPECT_TRUE(Data.GetSurfaceTypes().IsEmpty());
		EXPECT_EQ(Data.SetLocation(FVector::ZeroVector, FVector::UpVector), 0);
	}

	TEST(PathTileDataDeathTest, SurfaceTypeOfAMissingPointIsAProgrammingError)
	{
		// The threadsafe style runs the test binary again for the child process instead of only
		// forking, so the check does not depend on threads that are already running in this one.
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		FKestrunePathTileData Data(FKestruneTile(), 100);
		// One point exists, so index 1 below is the first index past the end.
		Data.SetLocation(FVector::ZeroVector, FVector::UpVector);
		// The last argument is a pattern matched against the dying process's error output.
		// Rewording the asserted condition in SetSurfaceType therefore fails this test too.
		EXPECT_DEATH(Data.SetSurfaceType(ETileSurfaceType::Walkable, 1), "SurfaceTypes.IsValidIndex");
	}

	TEST(PathTileData, ConnectionsPerTargetTile)
	{
		FKestrunePathTileData Data(FKestruneTile(0, 0, 0), 100);
		// The distances 1 and 2 only mark which connection is which, so that the order can be
		// checked further down.
		FKestrunePathConnection First;
		First.ConnectionDistance = 1.f;
		FKestrunePathConnection Second;
		Second.ConnectionDistance = 2.f;
		Data.AddConnection(FKestruneTile(1, 0, 0), First);
		Data.AddConnection(FKestruneTile(1, 0, 0), Second);
		Data.AddConnection(FKestruneTile(0, 1, 0), First);
		// Three additions give two entries, because connections toward the same tile share one
		// list.
		ASSERT_EQ(Data.Connections.Num(), 2);
		const TArray<FKestrunePathConnection>* Toward = Data.Connections.Find(FKestruneTile(1, 0, 0));
		ASSERT_NE(Toward, nullptr);
		ASSERT_EQ(Toward->Num(), 2);
		EXPECT_EQ((*Toward)[1].ConnectionDistance, 2.f) << "in the order added";

		Data.RemoveConnection(FKestruneTile(5, 5, 5));
		EXPECT_EQ(Data.Connections.Num(), 2) << "removing a tile without a list changes nothing";
		// Removal is per target tile: both connections toward (1, 0, 0) go at once and only the
		// entry for (0, 1, 0) remains.
		Data.RemoveConnection(FKestruneTile(1, 0, 0));
		EXPECT_EQ(Data.Connections.Num(), 1);
		EXPECT_FALSE(Data.Connections.Contains(FKestruneTile(1, 0, 0)));

		// A connection nobody has filled in is recognisable: the distance is negative, the cost is
		// a high 999 and the type is None.
		const FKestrunePathConnection Default;
		EXPECT_EQ(Default.ConnectionDistance, -1.f);
		EXPECT_EQ(Default.ConnectionCost, 999.f);
		EXPECT_EQ(Default.PathConnection, EPathConnectionType::None);
	}

	TEST(TileCost, DominantSurfaceType)
	{
		using E = ETileSurfaceType;
		// No points at all counts as Walkable. The second row is a two-two tie and gives
		// Climbable, which is also the type listed first there. In the other rows the most
		// frequent type wins.
		const std::pair<TArray<E>, E> Cases[] = {
			{{}, E::Walkable},
			{{E::Climbable, E::Walkable, E::Walkable, E::Climbable}, E::Climbable},
			{{E::Walkable, E::Climbable, E::Climbable}, E::Climbable},
			{{E::Hangable}, E::Hangable},
			{{E::Unknown, E::Walkable, E::Unknown, E::Walkable, E::Walkable}, E::Walkable},
		};
		for (const auto& [Types, Expected] : Cases)
		{
			EXPECT_EQ(SkarnNavGrid::GetDominantSurfaceType(Types), Expected) << Types.Num() << " points";
		}
	}

	TEST(TileCost, OpenHorizontalDirections)
	{
		using D = ETileDirection;
		struct FCase
		{
			const char* Label;
			std::initializer_list<D> Directions;
			// Number of distinct horizontal headings, with the vertical part of each direction
			// ignored. Left, up-left and down-left are all just left, so they count once, while
			// straight up and down have no heading and count as nothing.
			int32 Expected;
		};
		const FCase Cases[] = {
			{"none", {}, 0},
			{"up and down only", {D::Up, D::Down}, 0},
			{"left, up-left and down-left", {D::Left, D::UpLeft, D::DownLeft}, 1},
			{"forward and forward-up", {D::Forward, D::ForwardUp}, 1},
			{"forward and backward", {D::Forward, D::Backward}, 2},
			{"a diagonal and its corners", {D::ForwardRight, D::ForwardUpRight, D::ForwardDownRight, D::Right}, 2},
		};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(SkarnNavGrid::GetNumberOfDirections(TileConnectedToward(Case.Directions)), Case.Expected) << Case.Label;
		}

		// With all 26 neighbours connected the result is still 8: four sides and four horizontal
		// diagonals. The tiles above and below repeat those headings or, straight up and down,
		// have none.
		FKestrunePathTileData All(FKestruneTile(), 100);
		TArray<FKestruneTile> Neighbours;
		All.Tile.GetAllNeighbours(Neighbours);
		for (const FKestruneTile& Neighbour : Neighbours)
		{
			All.AddConnection(Neighbour, FKestrunePathConnection());
		}
		EXPECT_EQ(SkarnNavGrid::GetNumberOfDirections(All), 8);

		// A connection two tiles away has the direction Forward whatever its offset.
		FKestrunePathTileData Far(FKestruneTile(), 100);
		// One step left and two up matches none of the unit offsets, so it falls back to Forward
		// and is counted as that heading.
		Far.AddConnection(FKestruneTile(0, -1, 2), FKestrunePathConnection());
		EXPECT_EQ(SkarnNavGrid::GetNumberOfDirections(Far), 1);
		// This one really lies forward. It shares the heading of the fallback above, so the count
		// does not grow.
		Far.AddConnection(FKestruneTile(1, 0, 0), FKestrunePathConnection());
		EXPECT_EQ(SkarnNavGrid::GetNumberOfDirections(Far), 1);
	}

	TEST(TileCost, CostRule)
	{
		const FNavCostConfig Defaults;
		struct FCase
		{
			const char* Label;
			bool bBorder;
			bool bClimbable;
			float Expected;
		};
		// These tiles have no connections. The 32 is a base of 2 plus 30 for a direction count
		// without an entry in the config; a border adds 5 and climbable adds 10, so both together
		// give 2 + 30 + 5 + 10 = 47.
		const FCase Cases[] = {
			{"inner walkable tile", false, false, 32.f},
			{"border tile", true, false, 37.f},
			{"climbable tile", false, true, 42.f},
			{"border and climbable", true, true, 47.f},
		};
		for (const FCase& Case : Cases)
		{
			FKestrunePathTileData Data(FKestruneTile(), 100);
			Data.IsBorderTile = Case.bBorder;
			Data.IsClimbable = Case.bClimbable;
			// The flags must be set before this call, since the costs are computed here and stored
			// in the record.
			Data.DetermineTileCost(Defaults);
			EXPECT_FLOAT_EQ(Data.CostToEnter, Case.Expected) << Case.Label;
			EXPECT_FLOAT_EQ(Data.NeighborCost, Case.Expected) << Case.Label;
			EXPECT_EQ(Data.NumberOfDirections, 0) << "the cost rule does not write the open-direction count";
		}

		// Only the counts 0 and 2 get an entry, so that a tile with three open directions still
		// shows the fallback.
		FNavCostConfig Tuned;
		Tuned.DirectionCosts.Add(0, 1.5f);
		Tuned.DirectionCosts.Add(2, 0.25f);
		Tuned.SurfaceBaseCosts.Add(ETileSurfaceType::Climbable, 7.f);
		// Up and down do not count as horizontal directions, so the entry for 0 applies: 2 + 1.5 =
		// 3.5.
		FKestrunePathTileData UpAndDown = TileConnectedToward({ETileDirection::Up, ETileDirection::Down});
		UpAndDown.DetermineTileCost(Tuned);
		EXPECT_FLOAT_EQ(UpAndDown.CostToEnter, 3.5f) << "base 2 plus the entry of count 0";

		FKestrunePathTileData ClimbSurface = TileConnectedToward({ETileDirection::Left, ETileDirection::Right});
		// The inner call appends the point and returns its index, which the outer call then marks
		// as climbable.
		ClimbSurface.SetSurfaceType(ETileSurfaceType::Climbable, ClimbSurface.SetLocation(FVector::ZeroVector, FVector::UpVector));
		// The configured surface base of 7 replaces the usual 2, and two open directions add 0.25.
		// The climbable surcharge of 10 is absent, as it follows the IsClimbable flag and not the
		// surface type.
		ClimbSurface.DetermineTileCost(Tuned);
		EXPECT_FLOAT_EQ(ClimbSurface.CostToEnter, 7.25f) << "base of the dominant surface plus the entry of count 2";

		FKestrunePathTileData ThreeWays = TileConnectedToward({ETileDirection::Left, ETileDirection::Right, ETileDirection::Forward});
		// The missing entry costs 30 on top of the base of 2.
		ThreeWays.DetermineTileCost(Tuned);
		EXPECT_FLOAT_EQ(ThreeWays.CostToEnter, 32.f) << "no entry for count 3";
	}

	TEST(OctreeTile, GeometryValidityAndNeighbours)
	{
		// A cell needs a positive size in tiles: the default cell is invalid, and so is one with
		// an edge of 0 tiles.
		EXPECT_FALSE(FKestruneOctreeTile().IsValid());
		EXPECT_TRUE(FKestruneOctreeTile(FKestruneTile(), 100, 1).IsValid());
		EXPECT_FALSE(FKestruneOctreeTile(FKestruneTile(), 100, 0).IsValid());

		// Cell coordinates count whole cells, not unit tiles. With an edge of 4 x 100 = 400 this
		// cell spans X 400 to 800, Y 0 to 400 and Z -400 to 0, which puts its centre at (600, 200,
		// -200).
		const FKestruneOctreeTile Cell(FKestruneTile(1, 0, -1), 100, 4);
		EXPECT_EQ(Cell.GetOctreeSize(), 400);
		EXPECT_EQ(Cell.GetLocation(), FVector(600.0, 200.0, -200.0));
		EXPECT_EQ(Cell.GetCenterTile(), FKestruneTile(6, 2, -2));
		EXPECT_TRUE(Cell.IsLocationInside(FVector(400.0, 0.0, -400.0))) << "bounds are inclusive";
		EXPECT_TRUE(Cell.IsLocationInside(FVector(800.0, 400.0, 0.0)));
		EXPECT_FALSE(Cell.IsLocationInside(FVector(800.5, 200.0, -200.0)));
		EXPECT_EQ(Cell.UpNeighbor().GetLocation(), FVector(600.0, 200.0, 200.0)) << "one cell edge up";
		// Neighbours move by one in cell coordinates and keep both sizes; left is -Y.
		EXPECT_EQ(Cell.LeftNeighbor(), FKestruneOctreeTile(FKestruneTile(1, -1, -1), 100, 4));
	}

	TEST(OctreeTile, CornerLocationsAreTheCentresOfTheCornerUnitTiles)
	{
		const TArray<FVector> Single = FKestruneOctreeTile(FKestruneTile(2, 0, 0), 100, 1).GetCornerLocations();
		ASSERT_EQ(Single.Num(), 1);
		EXPECT_EQ(Single[0], FVector(250.0, 50.0, 50.0)) << "a one-tile cell is its own corner";

		// Corners are unit tile centres, not the outer corners of the box: a two-tile edge from 0
		// to 200 gives 50 and 150 on each axis, hence eight points.
		const TArray<FVector> Corners = FKestruneOctreeTile(FKestruneTile(0, 0, 0), 100, 2).GetCornerLocations();
		EXPECT_EQ(Corners.Num(), 8);
		for (const double X : {50.0, 150.0})
		{
			for (const double Y : {50.0, 150.0})
			{
				for (const double Z : {50.0, 150.0})
				{
					EXPECT_TRUE(Corners.Contains(FVector(X, Y, Z))) << X << " " << Y << " " << Z;
				}
			}
		}
	}

	TEST(OctreeTile, AdjacentGridTilesFollowEachCallsTileSize)
	{
		struct FCase
		{
			const char* Name;
			FKestruneOctreeTile Cell;
			int32 GridSize;
			TArray<FKestruneTile> Expected;
		};
		// Cells in the first grid tile next to its -Y and -Z faces; the second case has a tenth of the first's
		// tile size, so offsets kept from an earlier call would reach grid tiles far beyond its neighbours.
		const TArray<FKestruneTile> LowFaces = {FKestruneTile(0, -1, 0), FKestruneTile(0, 0, -1), FKestruneTile(0, -1, -1)};
		// The seven grid tiles that meet grid tile (0, 0, 0) at its lowest corner: two choices per
		// axis make eight, less the tile itself.
		TArray<FKestruneTile> AllBelow;
		for (const int32 X : {-1, 0})
		{
			for (const int32 Y : {-1, 0})
			{
				for (const int32 Z : {-1, 0})
				{
					if (X != 0 || Y != 0 || Z != 0)
					{
						AllBelow.Add(FKestruneTile(X, Y, Z));
					}
				}
			}
		}
		// A grid tile is four unit tiles wide here. The cell at (2, 0, 0) touches only the low Y
		// and Z faces, giving two face neighbours and the one across their shared edge. The
		// two-tile cell at the origin touches all three low faces. The cell at (1, 1, 1) touches
		// none, so its list is empty.
		const FCase Cases[] = {
			{"tile size 100", FKestruneOctreeTile(FKestruneTile(2, 0, 0), 100, 1), 4, LowFaces},
			{"tile size 10", FKestruneOctreeTile(FKestruneTile(2, 0, 0), 10, 1), 4, LowFaces},
			{"two-tile cell in the grid corner", FKestruneOctreeTile(FKestruneTile(0, 0, 0), 100, 2), 4, AllBelow},
			{"one-tile cell inside the grid tile", FKestruneOctreeTile(FKestruneTile(1, 1, 1), 10, 1), 4, {}},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			const TArray<FKestruneTile> Adjacent = Case.Cell.GetAdjacentTiles(Case.GridSize);
			// Equal counts plus the containment checks below prove that both lists hold the same
			// tiles, without fixing their order.
			EXPECT_EQ(Adjacent.Num(), Case.Expected.Num());
			for (const FKestruneTile& Tile : Case.Expected)
			{
				EXPECT_TRUE(Adjacent.Contains(Tile)) << Tile.X << " " << Tile.Y << " " << Tile.Z;
			}
		}
	}

	TEST(OctreeTile, HashAndIdentity)
	{
		const FKestruneOctreeTile A(FKestruneTile(2, 3, 4), 100, 2);
		EXPECT_EQ(GetTypeHash(A), GetTypeHash(FKestruneOctreeTile(FKestruneTile(2, 3, 4), 100, 2)));
		// Halving the tile size moves the centre from (500, 700, 900) to (250, 350, 450), although
		// the cell coordinates stay the same.
		EXPECT_NE(GetTypeHash(A), GetTypeHash(FKestruneOctreeTile(FKestruneTile(2, 3, 4), 50, 2))) << "tile size enters through the centre";
		EXPECT_NE(GetTypeHash(A), GetTypeHash(FKestruneOctreeTile(FKestruneTile(2, 3, 4), 100, 4)));
		EXPECT_NE(A, FKestruneOctreeTile(FKestruneTile(2, 3, 4), 50, 2));

		FKestruneOctreeGrid Free;
		Free.OctreeTile = A;
		Free.Depth = 1;
		FKestruneOctreeGrid Blocked = Free;
		// A single overlap, even a default one, is enough to make the cell not free.
		Blocked.Overlaps.AddDefaulted();
		EXPECT_TRUE(Free.IsFree());
		EXPECT_FALSE(Blocked.IsFree());
		EXPECT_EQ(Free, Blocked) << "overlaps take no part in a cell's identity";
		// Cells that compare equal must hash alike, or a set could hold the same cell twice. The
		// overlaps therefore have to stay out of the hash as well.
		EXPECT_EQ(GetTypeHash(Free), GetTypeHash(Blocked));
		FKestruneOctreeGrid Deeper = Free;
		Deeper.Depth = 2;
		EXPECT_NE(Free, Deeper);

		// The second cell is built separately but equals A, so the set drops it; only the forward
		// neighbour adds a second element.
		TSet<FKestruneOctreeTile> Cells;
		Cells.Add(A);
		Cells.Add(FKestruneOctreeTile(FKestruneTile(2, 3, 4), 100, 2));
		Cells.Add(A.ForwardNeighbor());
		EXPECT_EQ(Cells.Num(), 2);
	}

	TEST(TileData, TraceResultsAndSurfaceTypes)
	{
		FKestruneTileData Record;
		Record.AddTraceResult(FKestruneTile(0, 0, 1), FKestruneTile(0, 0, 0), FKestruneTile(0, 0, 0), FVector(50.0, 50.0, 90.0),
			FVector::UpVector, EImpactPointType::FoundImpactPoint, ETileSurfaceType::Unknown, FVector(50.0, 50.0, 150.0),
			EImpactPointComplexityType::NoData);
		// A trace that hit nothing is recorded too, with NoImpactPoint as its type. That keeps one
		// entry per trace in every array checked below, so one index describes one trace
		// throughout.
		Record.AddTraceResult(FKestruneTile(1, 0, 0), FKestruneTile(0, 0, 0), FKestruneTile(0, 0, 0), FVector::ZeroVector,
			FVector::ZeroVector, EImpactPointType::NoImpactPoint, ETileSurfaceType::Unknown, FVector(150.0, 50.0, 50.0),
			EImpactPointComplexityType::NoData);
		ASSERT_EQ(Record.Num(), 2);
		EXPECT_EQ(Record.TraceFromTiles.Num(), 2);
		EXPECT_EQ(Record.TraceHitTiles.Num(), 2);
		EXPECT_EQ(Record.TracedFromPoints[1], FVector(150.0, 50.0, 50.0));
		EXPECT_EQ(Record.ImpactPointTypes[1], EImpactPointType::NoImpactPoint);
		EXPECT_EQ(Record.ImpactPointComplexityType.Num(), 2);

		Record.SetSurfaceType(ETileSurfaceType::Walkable, 0);
		EXPECT_EQ(Record.SurfaceTypes[0], ETileSurfaceType::Walkable);

		// The counter is shared by the whole process. Clearing it first ensures that the one
		// failure counted below comes from this call.
		FDebug::ResetEnsures();
		// Two traces make index 2 the first invalid one. Unlike the path tile record, which aborts
		// here, this record reports the mistake and carries on.
		Record.SetSurfaceType(ETileSurfaceType::Climbable, 2);
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1) << "an index outside the record is reported";
		EXPECT_EQ(Record.SurfaceTypes.Num(), 2) << "and nothing is written";
		EXPECT_EQ(Record.SurfaceTypes[1], ETileSurfaceType::Unknown);
		// Leaves no fired ensure behind for tests that run later in the same process.
		FDebug::ResetEnsures();
	}

	TEST(NavigationRecords, Defaults)
	{
		EXPECT_EQ(FNonNavigatableTileData().Count, -1);
		EXPECT_EQ(FNonNavigatableTileData().TimeLastAccessed, 0.0);
		const FKestruneNode Node;
		// The largest float compares above any smaller cost a search finds, so a node not yet
		// reached never looks cheap.
		EXPECT_EQ(Node.GCost, std::numeric_limits<float>::max());
		EXPECT_EQ(Node.HCost, 0.f);
		EXPECT_EQ(Node.CameFrom, FTilePartRef());
		EXPECT_EQ(FNavigationOnScreenMessages().Duration, 10.0);
		const FKestruneAirTileData Air;
		EXPECT_FALSE(Air.OctreeTile.IsValid());
		EXPECT_EQ(Air.FlowField.Cost, std::numeric_limits<float>::max()) << "not reached by the flow field";
		EXPECT_FALSE(Air.FlowField.GroundTile.IsSet());

		// The two flags at the end get opposite values and the distance differs from its default
		// of 5, so swapped or ignored arguments would show.
		const FAgentMovementData Agent(FKestruneTile(1, 2, 3), FKestruneTile(0, 0, 0), FVector(1.0, 2.0, 3.0), FVector::ForwardVector, 7.f,
			false, true);
		EXPECT_EQ(Agent.CurrentTile, FKestruneTile(1, 2, 3));
		EXPECT_EQ(Agent.BreakingDistance, 7.f);
		EXPECT_FALSE(Agent.IsAccelerationBased);
		EXPECT_TRUE(Agent.ShouldDecelerate);
		EXPECT_EQ(FAgentMovementData().BreakingDistance, 5.f);

		// Search keys: the same tile with no part, equal and hashed alike.
		EXPECT_EQ(GetTypeHash(FTilePartRef(FKestruneTile(1, 2, 3), nullptr)), GetTypeHash(FTilePartRef(FKestruneTile(1, 2, 3), nullptr)));
		EXPECT_NE(FTilePartRef(FKestruneTile(1, 2, 3), nullptr), FTilePartRef(FKestruneTile(1, 2, 4), nullptr));
	}
}
