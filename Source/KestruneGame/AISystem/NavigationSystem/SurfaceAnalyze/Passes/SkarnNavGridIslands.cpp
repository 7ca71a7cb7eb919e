/*
 * Groups connected path tiles into numbered islands, finds which islands reach the neighbouring
 * partitions, and builds one grid tile part for each island that does. The steps depend on each
 * other: FloodFillNavigableIslands writes the island ids, DetermineOutsideGridConnections reads
 * them from the outer tiles, and CreateGridTileParts uses the maps both have filled. An island
 * without an outside tile gets no part.
 */
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridConnections.h"

#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

namespace SkarnNavGrid
{
	// Runs a depth-first fill with its own stack, starting anew at each key not yet visited. Ids
	// count up from 0 without gaps: if A and B are connected both ways and C stands alone, A and B
	// get 0 and C gets 1. The fill follows outgoing connections only.
	void FloodFillNavigableIslands(FPathTileMap& PathTiles, FBorderTileMap& BorderTiles, TMap<int32, TArray<FKestruneTile>>& IslandIdToBorderTiles,
		TMap<int32, TSet<FKestruneTile>>& IslandIdToTiles)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::FloodFillNavigableIslands");
		TSet<FKestruneTile> Visited;
		Visited.Reserve(PathTiles.Num());
		TSet<FKestruneTile> OnStack;
		TArray<FKestruneTile> Stack;
		TArray<FKestruneTile> Keys;
		PathTiles.GenerateKeyArray(Keys);
		int32 NextIslandId = 0;
		for (const FKestruneTile& Key : Keys)
		{
			if (Visited.Contains(Key))
			{
				continue;
			}
			Stack.Reset();
			OnStack.Reset();
			Stack.Add(Key);
			OnStack.Add(Key);
			while (!Stack.IsEmpty())
			{
				const FKestruneTile Tile = Stack.Pop();
				OnStack.Remove(Tile);
				Visited.Add(Tile);
				FKestrunePathTileData* PathTile = PathTiles.Find(Tile);
				// A connection may lead to a tile that has no path tile. It is marked as visited,
				// gets no id, and the fill does not go on through it.
				if (PathTile == nullptr)
				{
					continue;
				}
				PathTile->SetIslandId(NextIslandId);
				for (const auto& Connection : PathTile->Connections)
				{
					if (!Visited.Contains(Connection.Key) && !OnStack.Contains(Connection.Key))
					{
						Stack.Add(Connection.Key);
						OnStack.Add(Connection.Key);
					}
				}
			}
			++NextIslandId;
		}

		IslandIdToTiles.Reserve(NextIslandId);
		IslandIdToBorderTiles.Reserve(NextIslandId);
		for (const auto& Pair : PathTiles)
		{
			const int32 IslandId = Pair.Value.IslandId;
			IslandIdToTiles.FindOrAdd(IslandId).Add(Pair.Key);
			// Only path tiles with an entry in BorderTiles are listed here, so an island without
			// border tiles has no key in IslandIdToBorderTiles.
			if (FKestruneBorderTile* Border = BorderTiles.Find(Pair.Key))
			{
				Border->IslandId = IslandId;
				IslandIdToBorderTiles.FindOrAdd(IslandId).Add(Pair.Key);
			}
		}
	}

	// Has to run after the fill, as the ensure on the island id expects. If outer tiles T1 and T2
	// of grid G both belong to island 0 and lead inwards, G maps to [0] and island 0 maps to [T1,
	// T2].
	void DetermineOutsideGridConnections(TMap<FKestruneTile, TArray<int32>>& OutsideGridConnections,
		TMap<int32, TArray<FKestruneTile>>& IslandIdToOutsideTiles, const FPathTileMap& PathTiles,
		const FTileDataMap& NeighborGridStandingSurfaces, const FNavGenerationData& Data)
	{
		for (const auto& Pair : NeighborGridStandingSurfaces)
		{
			const FKestruneTile& Outer = Pair.Key;
			const FKestrunePathTileData* PathTile = PathTiles.Find(Outer);
			if (PathTile == nullptr)
			{
				continue;
			}
			const int32 IslandId = PathTile->IslandId;
			ensureMsgf(IslandId != -1, TEXT("%s PathTiles had tiles with no island IDs"), TEXT("SkarnNavGrid::DetermineOutsideGridConnections"));
			for (const auto& Connection : PathTile->Connections)
			{
				// A target that is not among the neighbour grids' surfaces is taken to lie in this
				// partition, so what remains are the connections that cross the face.
				if (Connection.Value.IsEmpty() || NeighborGridStandingSurfaces.Contains(Connection.Key))
				{
					continue;
				}
				const FKestruneTile NeighborGrid = UTileFunctionLibrary::GetGridTileByTile(Outer, Data.GridSize, Data.TileSize);
				OutsideGridConnections.FindOrAdd(NeighborGrid).AddUnique(IslandId);
				IslandIdToOutsideTiles.FindOrAdd(IslandId).AddUnique(Outer);
			}
		}
	}

	void CreateGridTileParts(TArray<FKestruneGridTilePart>& GridTileParts, const TMap<int32, TArray<FKestruneTile>>& IslandIdToOutsideTiles,
		const TMap<int32, TArray<FKestruneTile>>& IslandIdToBorderTiles, const TMap<int32, TSet<FKestruneTile>>& IslandIdToTiles,
		const FPathTileMap& PathTiles, const TMap<FKestruneOctreeTile, FKestruneAirTileData>& AirTiles, const FBorderTileMap& BorderTiles,
		const FKestruneTile& GridTile, int32 TileSize, int32 GridSize)
	{
		GridTileParts.Reserve(IslandIdToOutsideTiles.Num());
		const FVector GridCenter = UTileFunctionLibrary::GetWorldByGridTile(GridTile, GridSize, TileSize, true);
		for (const auto& Island : IslandIdToTiles)
		{
			if (!IslandIdToOutsideTiles.Contains(Island.Key))
			{
				continue;
			}
			FKestruneGridTilePart& Part = GridTileParts.Emplace_GetRef(GridTile, TileSize, Island.Key);
			FPathTileMap IslandTiles;
			IslandTiles.Reserve(Island.Value.Num());
			for (const FKestruneTile& Tile : Island.Value)
			{
				if (const FKestrunePathTileData* Data = PathTiles.Find(Tile))
				{
					IslandTiles.Add(Tile, *Data);
				}
			}
			// SetOpenAreaPathTiles takes no arguments and works on what the part holds, so the
			// tiles have to be set first.
			Part.SetPathTiles(IslandTiles);
			Part.SetOpenAreaPathTiles();

			TOptional<FKestruneOctreeTile> StartTile;
			for (const auto& PathTile : Part.GetPathTiles())
			{
				for (const FKestruneOctreeTile& AirTile : PathTile.Value.TouchingAirTiles)
				{
					const FKestruneAirTileData* AirData = AirTiles.Find(AirTile);
					if (AirData != nullptr && !Part.GetGroundAirTiles().Contains(AirTile))
					{
						Part.AddGroundAirTile(AirTile, *AirData);
						// The last air cell added becomes the single start of the air fill. An
						// island that touches no air cell skips both the fill and the air border
						// step.
						StartTile = AirTile;
					}
				}
			}
			if (StartTile.IsSet())
			{
				Part.FloodFillAirTiles(StartTile.GetValue(), AirTiles);
				Part.IdentifyAirBorderTiles(GridSize);
			}

			if (const TArray<FKestruneTile>* IslandBorderTiles = IslandIdToBorderTiles.Find(Island.Key))
			{
				for (const FKestruneTile& Border : *IslandBorderTiles)
				{
					const FKestruneBorderTile* Record = BorderTiles.Find(Border);
					if (!ensureMsgf(Record != nullptr, TEXT("InBorderTiles.Contains(IslandBorderTiles[j])")))
					{
						continue;
					}
					Part.AddBorderTile(Border, *Record);
				}
			}

			const TArray<FKestruneTile> PartBorderTiles = Part.GetBorderTiles();
			// A border tile on an edge of the partition lies on two faces, and one in a corner on
			// three, so it can be listed for several neighbouring grid tiles.
			for (const ETileDirection Direction : FaceDirections)
			{
				TSet<FKestruneTile> Face;
				GetBorderTiles(Face, Direction, GridSize, TileSize, GridCenter);
				TArray<FKestruneTile> OnFace;
				for (const FKestruneTile& Border : PartBorderTiles)
				{
					if (Face.Contains(Border))
					{
						OnFace.Add(Border);
					}
				}
				if (!OnFace.IsEmpty())
				{
					Part.SetOuterBorderTilesToGridTile(GridTile.GetNeighbor(Direction), std::move(OnFace));
				}
			}
		}

		// Depends on there being no island at all, not on whether a part was made above. The loop
		// below only serves to take the first air cell as the start of the fill.
		if (IslandIdToTiles.IsEmpty() && !AirTiles.IsEmpty())
		{
			FKestruneGridTilePart& Part = GridTileParts.Emplace_GetRef(GridTile, TileSize, FKestruneGridTilePart::AirOnlyLocalIslandId);
			for (const auto& Air : AirTiles)
			{
				Part.FloodFillAirTiles(Air.Key, AirTiles);
				break;
			}
			Part.IdentifyAirBorderTiles(GridSize);
		}
	}
}
