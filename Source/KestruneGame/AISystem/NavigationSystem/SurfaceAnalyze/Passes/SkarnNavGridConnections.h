// The connection passes of the analysis: path tiles built from the standing surfaces and connected to
// their neighbours by walk and climb tests, the border connections with the tiles just outside the
// partition, tile and connection costs and the links to the air cells above (pass 3); then the islands,
// the connections that leave the partition and the grid tile parts (pass 4).
//
// Pure functions over their arguments (the walk and climb tests query the world's collision): callable
// from the analyser threads.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPassData.h"

namespace SkarnNavGrid
{
	using FPathTileMap = TMap<FKestruneTile, FKestrunePathTileData>;
	using FBorderTileMap = TMap<FKestruneTile, FKestruneBorderTile>;

	// Builds and connects at most TilesPerStep path tiles from the cursor on; the cursor then names the
	// next tile, or is unset once the map is done. A step size below 1 counts as 1.
	void FindAndConnectNeighbors(FPathTileMap& PathTiles, const FTileDataMap& StandingSurfaces, const FNavGenerationData& Data,
		TOptional<FKestruneTile>& Cursor, int32 TilesPerStep, bool bOutside);
	void FindAndConnectClimbableSurfaces(FPathTileMap& PathTiles, const FTileDataMap& StandingSurfaces, const FNavGenerationData& Data);
	void FindAndConnectBorderTiles(FPathTileMap& PathTiles, FBorderTileMap& BorderTiles, const FTileDataMap& NeighborGridStandingSurfaces,
		const FTileDataMap& StandingSurfaces, const TSet<FKestruneTile>& PathTileKeys, const FKestruneTile& GridTile, const FNavGenerationData& Data);
	void DetermineTileCosts(FPathTileMap& PathTiles);
	void ConnectPathTilesToAirTiles(FPathTileMap& PathTiles, TMap<FKestruneOctreeTile, FKestruneAirTileData>& AirTiles, const FNavGenerationData& Data);
	// The climb geometry between a climbable point P (normal NP) and a point Q (normal NQ) of surface type
	// QType: a line must find the walkable surface, a sweep must find the climb free.
	[[nodiscard]] bool CanClimbBetween(const FVector& P, const FVector& NP, const FVector& Q, const FVector& NQ, ETileSurfaceType QType,
		const FNavGenerationData& Data);
	[[nodiscard]] FKestrunePathConnection MakeClimbConnection(const FVector& From, const FVector& To, const FVector& NormalA, const FVector& NormalB);

	void FloodFillNavigableIslands(FPathTileMap& PathTiles, FBorderTileMap& BorderTiles, TMap<int32, TArray<FKestruneTile>>& IslandIdToBorderTiles,
		TMap<int32, TSet<FKestruneTile>>& IslandIdToTiles);
	void DetermineOutsideGridConnections(TMap<FKestruneTile, TArray<int32>>& OutsideGridConnections,
		TMap<int32, TArray<FKestruneTile>>& IslandIdToOutsideTiles, const FPathTileMap& PathTiles,
		const FTileDataMap& NeighborGridStandingSurfaces, const FNavGenerationData& Data);
	void CreateGridTileParts(TArray<FKestruneGridTilePart>& GridTileParts, const TMap<int32, TArray<FKestruneTile>>& IslandIdToOutsideTiles,
		const TMap<int32, TArray<FKestruneTile>>& IslandIdToBorderTiles, const TMap<int32, TSet<FKestruneTile>>& IslandIdToTiles,
		const FPathTileMap& PathTiles, const TMap<FKestruneOctreeTile, FKestruneAirTileData>& AirTiles, const FBorderTileMap& BorderTiles,
		const FKestruneTile& GridTile, int32 TileSize, int32 GridSize);
}
