/*
 * Splits a partition into an octree of cells, tests them for geometry, and turns the free ones
 * into air tiles connected to the cells they touch. BuildOctreeLevels produces the levels,
 * IdentifyFlyingNavigableOctreeNodes picks the free cells from them, and BuildAirTiles connects
 * those. The remaining functions list the tiles on a partition's faces and find the cells around a
 * location, working from grid coordinates alone.
 */
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"

#include "Core/Math/MathUtility.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <cmath>

namespace
{
	// Size in tiles of the cells of a depth: GridSize / 2^Depth, clamped to [1, 100] and truncated.
	int32 GetCellSize(int32 GridSize, int32 Depth)
	{
		// A grid size of 20 gives 20, 10, 5, 2 (from 2.5), 1 (from 1.25), and then 1 for each
		// further depth, because the clamp stops it from reaching 0.
		const float Size = float(GridSize) * std::ldexp(1.f, -Depth);
		return int32(FMath::Clamp(Size, 1.f, 100.f));
	}
}

namespace SkarnNavGrid
{
	// Levels are keyed by depth, with the untested root at -1. The cells of level 0 are already
	// half the grid wide: a grid size of 16 gives cells of 8, 4, 2 and 1 tiles at levels 0 to 3,
	// and the loop ends there because 16 / 2^4 is no longer above 1. It ends earlier when no cell
	// of the previous level needs splitting.
	void BuildOctreeLevels(FOctreeLevels& OutLevels, const FKestruneTile& GridTile, const FNavGenerationData& Data)
	{
		OutLevels.Empty();
		OutLevels.Reserve(5);
		FKestruneOctreeGrid Root;
		Root.OctreeTile = FKestruneOctreeTile(GridTile, Data.TileSize, Data.GridSize);
		Root.Depth = -1;
		OutLevels.Add(-1).Add(Root);

		// A grid size below 2 has no subdivision: only the root and level 0 can exist.
		for (int32 Depth = 0;; ++Depth)
		{
			const TSet<FKestruneOctreeGrid>* Parents = OutLevels.Find(Depth - 1);
			if (Parents == nullptr)
			{
				break;
			}
			TSet<FKestruneOctreeGrid> Level;
			// Reserves 8^Depth cells. The cap from depth 7 on keeps the shift within the range of
			// int32.
			Level.Reserve(Depth < 7 ? (1 << (3 * Depth)) : 1 << 21);
			for (const FKestruneOctreeGrid& Parent : *Parents)
			{
				// The root is split whatever its state, as it was never tested. Below it only
				// cells that are not free are split, so a free cell has no smaller cells inside
				// it.
				if (Depth - 1 == -1 || !Parent.IsFree())
				{
					GetSubdividedOctreeTiles(Level, Depth, Parent, Data);
				}
			}
			if (Level.IsEmpty())
			{
				break;
			}
			TestOctreeOverlaps(Level, Data);
			OutLevels.Add(Depth, std::move(Level));
			if (!(float(Data.GridSize) * std::ldexp(1.f, -(Depth + 1)) > 1.f))
			{
				break;
			}
		}
	}

	// Finds the children by stepping a quarter of the parent's edge from its centre along each
	// axis. With a grid size of 16, tiles of 100 and depth 0, a parent at X = 0 has its centre at
	// 800; the points 400 and 1200 divided by the child edge of 800 give the child indices 0 and
	// 1.
	void GetSubdividedOctreeTiles(TSet<FKestruneOctreeGrid>& OutCells, int32 Depth, const FKestruneOctreeGrid& Parent,
		const FNavGenerationData& Data)
	{
		const int32 ParentEdge = GetCellSize(Data.GridSize, Depth) * Data.TileSize;
		const int32 ChildSize = GetCellSize(Data.GridSize, Depth + 1);
		const int32 ChildEdge = ChildSize * Data.TileSize;
		const float Offset = float(Data.GridSize) * float(Data.TileSize) * std::ldexp(1.f, -Depth) * 0.25f;
		const FKestruneTile& ParentTile = Parent.OctreeTile.Tile;
		const double Center[3] = {double(ParentTile.X) * ParentEdge + ParentEdge / 2.0, double(ParentTile.Y) * ParentEdge + ParentEdge / 2.0,
			double(ParentTile.Z) * ParentEdge + ParentEdge / 2.0};
		static constexpr int32 Signs[2] = {-1, 1};
		// With a grid size of 1 the child is as large as its parent and all eight points fall in
		// the same tile; collecting in a set is meant to keep such equal cells once.
		TSet<FKestruneOctreeGrid> Children;
		for (const int32 SX : Signs)
		{
			for (const int32 SY : Signs)
			{
				for (const int32 SZ : Signs)
				{
					const int32 PX = int32(std::floor(Center[0] + SX * double(Offset) + 0.5));
					const int32 PY = int32(std::floor(Center[1] + SY * double(Offset) + 0.5));
					const int32 PZ = int32(std::floor(Center[2] + SZ * double(Offset) + 0.5));
					FKestruneOctreeGrid Child;
					// The division has to round down: a point at -400 with a child edge of 800
					// belongs to index -1, where plain integer division would give 0.
					Child.OctreeTile = FKestruneOctreeTile(
						FKestruneTile(FloorDivide(PX, ChildEdge), FloorDivide(PY, ChildEdge), FloorDivide(PZ, ChildEdge)), Data.TileSize, ChildSize);
					Child.Depth = Depth;
					Children.Add(Child);
				}
			}
		}
		for (const FKestruneOctreeGrid& Child : Children)
		{
			OutCells.Add(Child);
		}
	}

	void TestOctreeOverlaps(TSet<FKestruneOctreeGrid>& Cells, const FNavGenerationData& Data)
	{
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		const FTraceProfile& Profile = Data.TraceProfiles->OctreeOverlapProfile;
		// Cells are changed while they sit in the set, which works only as long as Overlaps plays
		// no part in their hash or equality.
		for (FKestruneOctreeGrid& Cell : Cells)
		{
			const int32 Edge = Data.TileSize * Cell.OctreeTile.Size;
			const FVector Location = UTileFunctionLibrary::GetWorldByTile(Cell.OctreeTile.Tile, Edge, true);
			const float Half = float(Edge) / 2.f;
			const FTraceShapeArgs Shape = SkarnTrace::MakeShape(Profile.ShapeType, Half, Half);
			SkarnTrace::DoOverlappingTest(Cell.Overlaps, Location, Profile, Shape);
		}
	}

	void IdentifyFlyingNavigableOctreeNodes(TArray<FKestruneOctreeTile>& OutCells, const FOctreeLevels& Levels)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::IdentifyFlyingNavigableOctreeNodes");
		const int32 Reserve = (Levels.Num() + 1) * (Levels.Num() + 1) * (Levels.Num() + 1);
		OutCells.Reserve(Reserve);
		const FKestruneOctreeGrid* Root = nullptr;
		bool bStoppedAtRoot = false;
		for (const auto& Level : Levels)
		{
			if (Level.Key == -1)
			{
				for (const FKestruneOctreeGrid& Cell : Level.Value)
				{
					Root = &Cell;
				}
				// With a grid size of 16, two entries mean that no cell of level 0 had to be
				// split, so the whole partition is free and the root stands for all eight cells.
				// This relies on the root being the first entry, as BuildOctreeLevels adds it, so
				// that no smaller cell has been collected yet.
				if (Levels.Num() < 3)
				{
					bStoppedAtRoot = true;
					break;
				}
				continue;
			}
			for (const FKestruneOctreeGrid& Cell : Level.Value)
			{
				if (Cell.IsFree())
				{
					OutCells.Add(Cell.OctreeTile);
				}
			}
		}
		if (bStoppedAtRoot && OutCells.IsEmpty() && Root != nullptr)
		{
			OutCells.Add(Root->OctreeTile);
		}
	}

	// Two boxes touch when their centres are at most half the sum of their edges apart on each
	// axis. Edges of 200 and 100 give a reach of 150. Equality counts, so cells that share only a
	// face, an edge or a corner touch, and a cell also touches itself.
	bool AreOctreeTilesTouching(const FKestruneOctreeTile& A, const FKestruneOctreeTile& B)
	{
		const FVector CA = A.GetLocation();
		const FVector CB = B.GetLocation();
		const double Reach = (double(A.GetOctreeSize()) + double(B.GetOctreeSize())) * 0.5;
		return FMath::Abs(CA.X - CB.X) <= Reach && FMath::Abs(CA.Y - CB.Y) <= Reach && FMath::Abs(CA.Z - CB.Z) <= Reach;
	}

	void GetTouchingOctreeTiles(TArray<FKestruneOctreeTile>& OutTouching, const FKestruneOctreeTile& Cell,
		const TArray<FKestruneOctreeTile>& Candidates)
	{
		for (const FKestruneOctreeTile& Candidate : Candidates)
		{
			if (Candidate != Cell && AreOctreeTilesTouching(Cell, Candidate))
			{
				OutTouching.Add(Candidate);
			}
		}
	}

	void AddAirConnection(FKestruneAirTileData& AirTileData, const FKestruneOctreeTile& Neighbor, const FKestruneAirConnection& Connection)
	{
		AirTileData.AirConnections.FindOrAdd(Neighbor).Add(Connection);
	}

	// Compares each free cell with all the others, so the work grows with the square of their
	// number. Touching is symmetric, so each pair gets a connection in both directions, one from
	// each cell's turn.
	void BuildAirTiles(FAirTileMap& OutAirTiles, const TArray<FKestruneOctreeTile>& FreeCells)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::BuildAirTiles");
		OutAirTiles.Reserve(FreeCells.Num());
		TArray<FKestruneOctreeTile> Touching;
		for (const FKestruneOctreeTile& Cell : FreeCells)
		{
			Touching.Reset();
			GetTouchingOctreeTiles(Touching, Cell, FreeCells);
			FKestruneAirTileData& Entry = OutAirTiles.FindOrAdd(Cell);
			Entry.OctreeTile = Cell;
			const FVector From = Cell.GetLocation();
			for (const FKestruneOctreeTile& Other : Touching)
			{
				FKestruneAirConnection Connection;
				Connection.FromPoint = From;
				Connection.ConnectingPoint = Other.GetLocation();
				Connection.ConnectionDistance = float(FVector::Dist(From, Connection.ConnectingPoint));
				Connection.PathConnection = EPathConnectionType::Air;
				AddAirConnection(Entry, Other, Connection);
			}
		}
	}

	// Lists the layer of tiles, one tile thick, just inside one face of the partition that
	// contains Location. Tiles are added to what OutTiles holds, so calls for several faces can
	// fill one set.
	void GetBorderTiles(TSet<FKestruneTile>& OutTiles, ETileDirection Direction, int32 GridSize, int32 TileSize, const FVector& Location)
	{
		const int32 Extent = GridSize * TileSize;
		const float Half = float(Extent) / 2.f;
		const FKestruneTile Grid = UTileFunctionLibrary::GetGridTileByWorld(Location, GridSize, TileSize);
		const FVector C(double(float(Grid.X) * float(Extent) + Half), double(float(Grid.Y) * float(Extent) + Half),
			double(float(Grid.Z) * float(Extent) + Half));
		const double H = Half;
		FVector P = C;
		FKestruneTile Span(0, 0, 0);
		switch (Direction)
		{
		case ETileDirection::Left: P = C + FVector(-H, -H, -H); Span = FKestruneTile(1, 0, 1); break;
		// The far faces step back by one unit, because the far edge itself belongs to the next
		// partition. With 16 tiles of 100 from 0, the edge at 1600 would give tile 15 + 1, while
		// 1599 gives tile 15. Right, Forward and Up all need this.
		case ETileDirection::Right: P = C + FVector(-H, H, -H) + FVector(0, -1, 0); Span = FKestruneTile(1, 0, 1); break;
		case ETileDirection::Backward: P = C + FVector(-H, -H, -H); Span = FKestruneTile(0, 1, 1); break;
		case ETileDirection::Forward: P = C + FVector(H, -H, -H) + FVector(-1, 0, 0); Span = FKestruneTile(0, 1, 1); break;
		case ETileDirection::Down: P = C + FVector(-H, -H, -H); Span = FKestruneTile(1, 1, 0); break;
		case ETileDirection::Up: P = C + FVector(-H, -H, H) + FVector(0, 0, -1); Span = FKestruneTile(1, 1, 0); break;
		default: break;
		}
		const FKestruneTile Start = UTileFunctionLibrary::GetTileByWorld(P, TileSize);
		const int32 CountX = Span.X ? GridSize : 1;
		const int32 CountY = Span.Y ? GridSize : 1;
		const int32 CountZ = Span.Z ? GridSize : 1;
		if (OutTiles.Num() < CountX * CountY * CountZ)
		{
			OutTiles.Reserve(CountX * CountY * CountZ);
		}
		for (int32 I = 0; I < CountX; ++I)
		{
			for (int32 J = 0; J < CountY; ++J)
			{
				for (int32 K = 0; K < CountZ; ++K)
				{
					OutTiles.Add(Start + FKestruneTile(I, J, K));
				}
			}
		}
	}

	void GetBorderTilesInSet(TSet<FKestruneTile>& OutTiles, ETileDirection Direction, const FKestruneTile& GridTile,
		const TSet<FKestruneTile>& InTiles, int32 TileSize, int32 GridSize)
	{
		const FVector Center = UTileFunctionLibrary::GetWorldByGridTile(GridTile, GridSize, TileSize, true);
		TSet<FKestruneTile> Face;
		GetBorderTiles(Face, Direction, GridSize, TileSize, Center);
		const int32 Quarter = int32(float(Face.Num()) * 0.25f);
		if (OutTiles.Num() < Quarter)
		{
			OutTiles.Reserve(Quarter);
		}
		for (const FKestruneTile& Tile : Face)
		{
			if (InTiles.Contains(Tile))
			{
				OutTiles.Add(Tile);
			}
		}
	}

	// Returns the cell around the location for six depths, where depth 0 is the whole grid and so
	// matches level -1 of the octree. Small grids repeat the last size: 16 gives 16, 8, 4, 2, 1
	// and 1. A grid size of 0 gives an empty array.
	TArray<FKestruneOctreeTile> GetAllOctreeTilesByLocation(const FVector& Location, int32 GridSize, int32 TileSize)
	{
		TArray<FKestruneOctreeTile> Result;
		Result.Reserve(6);
		for (int32 Depth = 0; Depth <= 5; ++Depth)
		{
			const float S = float(GridSize) * std::ldexp(1.f, -Depth);
			if (!(S > 0.f))
			{
				break;
			}
			const int32 Size = int32(FMath::Clamp(S, 1.f, 100.f));
			Result.Add(FKestruneOctreeTile(UTileFunctionLibrary::GetTileByWorld(Location, Size * TileSize), TileSize, Size));
		}
		return Result;
	}

	// Unites the faces in one set, so a tile on an edge shared by two faces is kept once.
	void CollectOwnBorderTiles(TSet<FKestruneTile>& OutTiles, const TSet<FKestruneTile>& InTiles, const FKestruneTile& GridTile,
		const FNavGenerationData& Data)
	{
		for (const ETileDirection Direction : FaceDirections)
		{
			GetBorderTilesInSet(OutTiles, Direction, GridTile, InTiles, Data.TileSize, Data.GridSize);
		}
	}
}
