// FWorldGridTaskData: one world grid controller's shared maps of grid tile parts (which parts each
// partition has, which world island each part belongs to, which parts each island holds), and the
// copies last published for the game thread.
//
// Thread rules: the maps are written only by the controller's running world grid task worker (at
// most one at a time); the game thread reads only the published copies, whose pointers it takes over
// once the worker has finished.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

struct FKestruneGridTilePart;

struct FWorldGridTaskData : public TSharedFromThis<FWorldGridTaskData, ESPMode::ThreadSafe>
{
	using FGridTilePartToIslandIdMap = TMap<TWeakPtr<FKestruneGridTilePart>, int32>;
	using FIslandIdToGridTilePartsMap = TMap<int32, TSet<TWeakPtr<FKestruneGridTilePart>>>;
	using FGridTilesToGridTilePartsMap = TMap<FKestruneTile, TArray<TSharedPtr<FKestruneGridTilePart>>>;

	FGridTilePartToIslandIdMap GridTilePartToIslandId;
	TSharedPtr<FGridTilePartToIslandIdMap> SharedGridTilePartToIslandId;
	FIslandIdToGridTilePartsMap IslandIdToGridTileParts;
	TSharedPtr<FIslandIdToGridTilePartsMap> SharedIslandIdToGridTileParts;
	FGridTilesToGridTilePartsMap GridTilesToGridTileParts;
	TSharedPtr<FGridTilesToGridTilePartsMap> SharedGridTilesToGridTileParts;
	// Island ids released by merges, reused last in first out. Ids only grow or merge: an island whose
	// parts were all taken out keeps its (empty) entry and its id, since callers hold ids between runs.
	TArray<int32> FreeIslandIds;
	int32 NextIslandId = 0;

	// The copies published by the last run of a world grid task worker.
	TSharedPtr<FGridTilePartToIslandIdMap> GetSharedGridTilePartToIslandId() const { return SharedGridTilePartToIslandId; }
	TSharedPtr<FIslandIdToGridTilePartsMap> GetSharedIslandIdToGridTileParts() const { return SharedIslandIdToGridTileParts; }
	TSharedPtr<FGridTilesToGridTilePartsMap> GetSharedGridTilesToGridTileParts() const { return SharedGridTilesToGridTileParts; }
};
