/*
 * Turns a map of standing surfaces into a graph of path tiles, then prices its connections and
 * links it to the air cells. FindAndConnectNeighbors has to come first, since it puts a fresh
 * entry in PathTiles for each tile it handles and would drop connections stored there earlier; the
 * climb and border passes add to the entries they find. DetermineTileCosts needs the finished
 * graph, because it counts directions and copies costs along the stored connections. PathTiles is
 * the state the passes share, and the three connecting passes change nothing when TraceProfiles is
 * null.
 */
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridConnections.h"

#include "Core/Math/MathUtility.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridCosts.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

#include <cmath>

namespace SkarnNavGrid
{
	namespace
	{
		// Stops a process-wide named timer on every return.
		// Analyses of several partitions run these at once: each files its own duration.
		using FScopedNamedTimer = FKestruneScopedTimerSample;

		// Keeps an existing entry together with its connections. The returned reference points
		// into the map, where a later insertion can move entries, so it has to be used before the
		// next tile is added and looked up again after that.
		FKestrunePathTileData& FindOrAddPathTile(FPathTileMap& PathTiles, const FKestruneTile& Tile, int32 TileSize)
		{
			if (FKestrunePathTileData* Existing = PathTiles.Find(Tile))
			{
				return *Existing;
			}
			return PathTiles.Add(Tile, FKestrunePathTileData(Tile, TileSize));
		}

		// A key with an empty list counts as not connected, so finding the key alone is not
		// enough.
		bool HasConnectionTo(const FKestrunePathTileData& PathTile, const FKestruneTile& Tile)
		{
			const TArray<FKestrunePathConnection>* List = PathTile.Connections.Find(Tile);
			return List != nullptr && !List->IsEmpty();
		}

		// Everything except the two points and the direction is copied unchanged, so the way back
		// is the same type of connection as the way out.
		FKestrunePathConnection Reversed(const FKestrunePathConnection& Connection)
		{
			FKestrunePathConnection Back = Connection;
			Back.FromPoint = Connection.ConnectingPoint;
			Back.ConnectingPoint = Connection.FromPoint;
			Back.NormalizedDirection = -Connection.NormalizedDirection;
			return Back;
		}
	}

	// Resumes by walking the map from its start until it meets the cursor's key, so
	// StandingSurfaces must keep its content and order between calls. With tiles A to E and a step
	// of 2, the first call handles A and B and leaves the cursor at C, the second leaves it at E,
	// and the third handles E and unsets it. When TraceProfiles is null the cursor stays as it
	// was.
	void FindAndConnectNeighbors(FPathTileMap& PathTiles, const FTileDataMap& StandingSurfaces, const FNavGenerationData& Data,
		TOptional<FKestruneTile>& Cursor, int32 TilesPerStep, bool bOutside)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::FindAndConnectNeighbors");
		if (Data.TraceProfiles == nullptr || !Cursor.IsSet())
		{
			return;
		}
		FScopedNamedTimer Timer(FName(TEXT("FindAndConnectNeighbors")));
		// A step size below 1 would never move the cursor.
		const int32 Budget = FMath::Max(TilesPerStep, 1);
		const FTraceProfile& Profile = Data.TraceProfiles->GridConnectionProfile;
		bool bStarted = false;
		int32 Processed = 0;
		TArray<FKestruneTile> Neighbours;
		for (const auto& Pair : StandingSurfaces)
		{
			if (!bStarted)
			{
				if (Pair.Key != Cursor.GetValue())
				{
					continue;
				}
				bStarted = true;
			}
			// Tested before the tile is handled, so the cursor names a tile that still has to be
			// done. If the step ends exactly on the last tile, the loop runs out instead and the
			// cursor is reset.
			if (Processed == Budget)
			{
				Cursor = Pair.Key;
				return;
			}
			++Processed;
			const FKestruneTileData& Record = Pair.Value;
			FKestrunePathTileData& PathTile = PathTiles.Add(Pair.Key, FKestrunePathTileData(Pair.Key, Data.TileSize));
			PathTile.IsBorderTile = bOutside;
			for (int32 I = 0; I < Record.Num(); ++I)
			{
				const ETileSurfaceType Surface = Record.SurfaceTypes[I];
				if (Record.ImpactPointTypes[I] == EImpactPointType::FoundImpactPoint
					&& (Surface == ETileSurfaceType::Climbable || Surface == ETileSurfaceType::Walkable))
				{
					PathTile.SetSurfaceType(Surface, PathTile.SetLocation(Record.ImpactPoints[I], Record.ImpactNormals[I]));
				}
			}
			Pair.Key.GetAllNeighbours(Neighbours);
			for (const FKestruneTile& Neighbour : Neighbours)
			{
				if (const FKestruneTileData* NeighbourRecord = StandingSurfaces.Find(Neighbour))
				{
					// Tests one direction only, from this tile to the neighbour. The way back is
					// tested when the neighbour has its own turn as the current tile.
					TryWalkTo(PathTile, Neighbour, *NeighbourRecord, Record, Profile, Data);
				}
			}
		}
		// The cursor's tile is gone from the map, or every tile is done.
		Cursor.Reset();
	}

	// The direction comes from the sum of the two surface normals and not from the line between
	// the points: a wall facing (1, 0, 0) and a floor facing (0, 0, 1) give the direction of (1,
	// 0, 1).
	FKestrunePathConnection MakeClimbConnection(const FVector& From, const FVector& To, const FVector& NormalA, const FVector& NormalB)
	{
		return MakeConnection(From, To, GetDirection(FVector::ZeroVector, NormalA + NormalB), EPathConnectionType::Climbable);
	}

	// Reads Data.TraceProfiles without a null test, so a caller has to rule out null first, as
	// both passes in this file do.
	bool CanClimbBetween(const FVector& P, const FVector& NP, const FVector& Q, const FVector& NQ, ETileSurfaceType QType,
		const FNavGenerationData& Data)
	{
		const FTraceProfile& Profile = Data.TraceProfiles->NeighborTraceProfile;
		const double Radius = Data.GetRadius(false);
		const double HalfHeight = Data.GetHalfHeight(false);
		const FVector PRaised = P + NP * HalfHeight;
		const FVector QRaised = Q + NQ * HalfHeight;
		TArray<FHitResult> Hits;
		if (QType == ETileSurfaceType::Walkable)
		{
			// For a level floor at height 100 and a half height of 90, QRaised lies at 190 and the
			// line runs down to 10, so it passes through the floor instead of stopping short of
			// it.
			SkarnTrace::DoLineTrace(Hits, PRaised + FVector::UpVector * 2.0, QRaised - FVector::UpVector * (2.0 * HalfHeight), Profile);
			return !Hits.IsEmpty();
		}
		SkarnTrace::DoSweepTrace(Hits, PRaised, QRaised, Profile, SkarnTrace::MakeCapsule(float(Radius), float(Radius * 0.5)));
		return Hits.IsEmpty();
	}

	// For each neighbour, picks the closest pair of a climbable point here and a climbable or
	// walkable point there, and tests that pair alone. If it fails, no more distant pair is tried.
	void FindAndConnectClimbableSurfaces(FPathTileMap& PathTiles, const FTileDataMap& StandingSurfaces, const FNavGenerationData& Data)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavGrid::FindAndConnectClimbableSurfaces");
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		TArray<FKestruneTile> Neighbours;
		for (const auto& Pair : StandingSurfaces)
		{
			const FKestruneTileData& Own = Pair.Value;
			if (!Own.SurfaceTypes.Contains(ETileSurfaceType::Climbable))
			{
				continue;
			}
			Pair.Key.GetAllNeighbours(Neighbours);
			for (const FKestruneTile& Neighbour : Neighbours)
			{
				const FKestruneTileData* Other = StandingSurfaces.Find(Neighbour);
				if (Other == nullptr)
				{
					continue;
				}
				int32 BestI = INDEX_NONE;
				int32 BestJ = INDEX_NONE;
				float BestDistance = 0.f;
				for (int32 I = 0; I < Own.Num(); ++I)
				{
					if (Own.SurfaceTypes[I] != ETileSurfaceType::Climbable)
					{
						continue;
					}
					for (int32 J = 0; J < Other->Num(); ++J)
					{
						const ETileSurfaceType Type = Other->SurfaceTypes[J];
						if (Type != ETileSurfaceType::Climbable && Type != ETileSurfaceType::Walkable)
						{
							continue;
						}
						const FVector Delta = Own.ImpactPoints[I] - Other->ImpactPoints[J];
						const float Distance = float(Delta.X) * float(Delta.X) + float(Delta.Y) * float(Delta.Y) + float(Delta.Z) * float(Delta.Z);
						// BestDistance starts at 0, so the first candidate has to enter through
						// the INDEX_NONE test. Distances stay squared, which keeps their order: an
						// offset of (30, 40, 0) gives 2500. On a tie the earlier pair stays.
						if (BestI == INDEX_NONE || Distance < BestDistance)
						{
							BestI = I;
							BestJ = J;
							BestDistance = Distance;
						}
					}
				}
				if (BestI == INDEX_NONE)
				{
					continue;
				}
				const FVector& P = Own.ImpactPoints[BestI];
				const FVector& Q = Other->ImpactPoints[BestJ];
				const ETileSurfaceType QType = Other->SurfaceTypes[BestJ];
				if (!CanClimbBetween(P, Own.ImpactNormals[BestI], Q, Other->ImpactNormals[BestJ], QType, Data))
				{
					continue;
				}
				const FKestrunePathConnection Connection = MakeClimbConnection(P, Q, Own.ImpactNormals[BestI], Other->ImpactNormals[BestJ]);
				FKestrunePathTileData& From = FindOrAddPathTile(PathTiles, Pair.Key, Data.TileSize);
				From.AddConnection(Neighbour, Connection);
				From.IsClimbable = true;
				// A climbable neighbour searches for its own connection when the outer loop
				// reaches it. The search starts only from climbable points, though, so the way
				// back from a walkable point has to be stored here.
				if (QType == ETileSurfaceType::Walkable)
				{
					FKestrunePathTileData& To = FindOrAddPathTile(PathTiles, Neighbour, Data.TileSize);
					To.AddConnection(Pair.Key, Reversed(Connection));
					To.IsClimbable = true;
				}
			}
		}
	}

	// Walks are tested in both directions, but a tile enters BorderTiles only through a connection
	// that leads from it to the outer tile; one that only leads inwards does not count.
	void FindAndConnectBorderTiles(FPathTileMap& PathTiles, FBorderTileMap& BorderTiles, const FTileDataMap& NeighborGridStandingSurfaces,
		const FTileDataMap& StandingSurfaces, const TSet<FKestruneTile>& PathTileKeys, const FKestruneTile& GridTile, const FNavGenerationData& Data)
	{
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		FScopedNamedTimer Timer(FName(TEXT("FindAndConnectBorderTiles")));
		const FTraceProfile& Profile = Data.TraceProfiles->GridConnectionProfile;
		TSet<FKestruneTile> OwnFaceTiles;
		CollectOwnBorderTiles(OwnFaceTiles, PathTileKeys, GridTile, Data);
		TArray<FKestruneTile> Neighbours;
		for (const auto& Pair : NeighborGridStandingSurfaces)
		{
			const FKestruneTile& Outer = Pair.Key;
			const FKestruneTileData& OuterRecord = Pair.Value;
			const FKestruneTile OuterGrid = UTileFunctionLibrary::GetGridTileByTile(Outer, Data.GridSize, Data.TileSize);
			if (!GridTile.IsNeighbor(OuterGrid))
			{
				continue;
			}
			Outer.GetAllNeighbours(Neighbours);
			for (const FKestruneTile& Border : Neighbours)
			{
				// The PathTiles test is what allows the FindChecked calls below, as nothing in
				// this loop removes an entry.
				if (!OwnFaceTiles.Contains(Border) || !PathTiles.Contains(Border))
				{
					continue;
				}
				const FKestruneTileData* BorderRecord = StandingSurfaces.Find(Border);
				if (BorderRecord != nullptr)
				{
					TryWalkTo(FindOrAddPathTile(PathTiles, Outer, Data.TileSize), Border, *BorderRecord, OuterRecord, Profile, Data);
					TryWalkTo(FindOrAddPathTile(PathTiles, Border, Data.TileSize), Outer, OuterRecord, *BorderRecord, Profile, Data);
				}
				// Also reached by a border tile without a standing surface, for which only
				// connections stored before this pass can count.
				if (HasConnectionTo(PathTiles.FindChecked(Border), Outer))
				{
					BorderTiles.FindOrAdd(Border).ConnectedOuterBorderTiles.Add(Outer);
				}
				if (BorderRecord == nullptr)
				{
					continue;
				}
				// Every climbable pair, not only the nearest, across the partition's face.
				bool bAnyClimb = false;
				// Pairs start from climbable points of the outer tile. The way back is stored by
				// reversing the connection, without a second trace.
				for (int32 I = 0; I < OuterRecord.Num(); ++I)
				{
					if (OuterRecord.SurfaceTypes[I] != ETileSurfaceType::Climbable)
					{
						continue;
					}
					for (int32 J = 0; J < BorderRecord->Num(); ++J)
					{
						const ETileSurfaceType Type = BorderRecord->SurfaceTypes[J];
						if (Type != ETileSurfaceType::Climbable && Type != ETileSurfaceType::Walkable)
						{
							continue;
						}
						const FVector& P = OuterRecord.ImpactPoints[I];
						const FVector& Q = BorderRecord->ImpactPoints[J];
						if (!CanClimbBetween(P, OuterRecord.ImpactNormals[I], Q, BorderRecord->ImpactNormals[J], Type, Data))
						{
							continue;
						}
						const FKestrunePathConnection Connection = MakeClimbConnection(P, Q, OuterRecord.ImpactNormals[I], BorderRecord->ImpactNormals[J]);
						FindOrAddPathTile(PathTiles, Outer, Data.TileSize).AddConnection(Border, Connection);
						FindOrAddPathTile(PathTiles, Border, Data.TileSize).AddConnection(Outer, Reversed(Connection));
						bAnyClimb = true;
					}
				}
				if (bAnyClimb && HasConnectionTo(PathTiles.FindChecked(Border), Outer))
				{
					BorderTiles.FindOrAdd(Border).ConnectedOuterBorderTiles.Add(Outer);
				}
			}
		}
	}

	// A connection costs what its target asks: A to B takes B's CostToEnter, and B to A takes A's.
	// B may come after A in the map, so the tiles are priced in a loop of their own before the
	// second loop reads those costs. A connection whose target has no path tile keeps the cost it
	// had.
	void DetermineTileCosts(FPathTileMap& PathTiles)
	{
		const UKestruneNavigationDeveloperSettings* Settings = UKestruneNavigationDeveloperSettings::Get();
		const FNavCostConfig& CostConfig = Settings->NavCostConfig;
		for (auto& Pair : PathTiles)
		{
			// The tile's connections are complete here: how many directions they open (the count the
			// open-area test of the grid tile parts reads).
			Pair.Value.NumberOfDirections = GetNumberOfDirections(Pair.Value);
			if (!Pair.Value.Connections.IsEmpty())
			{
				Pair.Value.DetermineTileCost(CostConfig);
			}
		}
		for (auto& Pair : PathTiles)
		{
			for (auto& Connection : Pair.Value.Connections)
			{
				const FKestrunePathTileData* Target = PathTiles.Find(Connection.Key);
				if (Target == nullptr)
				{
					continue;
				}
				for (FKestrunePathConnection& Each : Connection.Value)
				{
					Each.ConnectionCost = Target->CostToEnter;
				}
			}
		}
	}

	// Compares each path tile with each air cell and stores a link on both sides.
	// CreateGridTileParts later reads TouchingAirTiles to find where an island meets the air.
	void ConnectPathTilesToAirTiles(FPathTileMap& PathTiles, TMap<FKestruneOctreeTile, FKestruneAirTileData>& AirTiles, const FNavGenerationData& Data)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::ConnectPathTilesToAirTiles");
		for (auto& Pair : PathTiles)
		{
			const FKestruneOctreeTile Unit(Pair.Key, Data.TileSize, 1);
			const float GroundZ = GetTileCenterComponent(Pair.Key.Z, Data.TileSize);
			for (auto& Air : AirTiles)
			{
				if (Air.Key == Unit || !AreOctreeTilesTouching(Unit, Air.Key))
				{
					continue;
				}
				// Compares centres, not edges. For a tile spanning heights 200 to 300, a touching
				// cell from 200 to 400 has its centre at 300 and is linked, while one from 0 to
				// 200 has its centre at 100 and is left out.
				if (GetTileCenterComponent(Air.Key.Tile.Z, Air.Key.GetOctreeSize()) < GroundZ)
				{
					continue;
				}
				Pair.Value.TouchingAirTiles.Add(Air.Key);
				Air.Value.GroundTiles.Add(Pair.Key);
			}
		}
	}
}
