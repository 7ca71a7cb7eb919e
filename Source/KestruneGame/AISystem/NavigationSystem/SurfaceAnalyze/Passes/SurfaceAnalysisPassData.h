// The working data of one partition's surface analysis, pass by pass, and the view of the worker's own
// result containers that the passes fill. The worker owns both; the passes run on its pool thread and
// touch nothing else.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"

using FTileDataMap = TMap<FKestruneTile, FKestruneTileData>;

struct FSurfaceAnalysisPassData
{
	// Pass 0.
	TMap<int32, TSet<FKestruneOctreeGrid>> OctreeLevels;
	FTileDataMap BlockedTileTraces;
	// Pass 1.
	FTileDataMap NeighborTraces;
	FTileDataMap OverlappingNeighborTraces;
	TSet<FKestruneTile> OverlappingTiles;
	TArray<FKestruneTile> NoSurfaceTiles;
	TArray<FKestruneTile> OppositeNormalTiles;
	// Pass 2.
	FTileDataMap SurfaceTraces;
	FTileDataMap CombinedSurfaces;
	FTileDataMap StandingByOverlap;
	FTileDataMap StandingSurfaces;
	FTileDataMap NeighborGridSurfaceTraces;
	FTileDataMap ValidNeighborGridSurfaceTraces;
	FTileDataMap NeighborGridCombinedSurfaces;
	FTileDataMap NeighborGridStandingByOverlap;
	FTileDataMap NeighborGridStandingSurfaces;
	// Pass 4.
	TMap<int32, TArray<FKestruneTile>> IslandIdToBorderTiles;
	TMap<int32, TSet<FKestruneTile>> IslandIdToTiles;
	TMap<int32, TArray<FKestruneTile>> IslandIdToOutsideTiles;
	TArray<FKestruneGridTilePart> GridTileParts;

	// Empties every container (the start of an analysis).
	void Reset();
};

// The worker's containers as the passes see them.
struct FSurfaceAnalysisContext
{
	using FPathTileMap = TMap<FKestruneTile, FKestrunePathTileData>;
	using FAirTileMap = TMap<FKestruneOctreeTile, FKestruneAirTileData>;
	using FBorderTileMap = TMap<FKestruneTile, FKestruneBorderTile>;

	const FNavGenerationData& Data;
	FSurfaceAnalysisPassData& Pass;
	FPathTileMap& PathTiles;
	FAirTileMap& AirTiles;
	FBorderTileMap& BorderTiles;
	TArray<FKestruneOctreeTile>& AirOctreeTiles;
	TMap<FKestruneTile, TArray<int32>>& OutsideGridConnections;
	TArray<TSharedPtr<FKestruneGridTilePart>>& SharedGridTileParts;
	TSharedPtr<FPathTileMap>& SharedPathTiles;
	TSharedPtr<FAirTileMap>& SharedAirTiles;
	TSharedPtr<FBorderTileMap>& SharedBorderTiles;
	// Guards the hand-back of AirOctreeTiles and SharedAirTiles.
	FCriticalSection& Lock;
	TOptional<FKestruneTile>& NextStandingTile;
	TOptional<FKestruneTile>& NextNeighborGridStandingTile;
	int32 TileIterationsPerGameFrame;
};
