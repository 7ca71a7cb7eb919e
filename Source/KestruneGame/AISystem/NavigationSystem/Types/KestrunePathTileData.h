// FKestrunePathTileData: the data of one walkable tile: its impact points (location, normal and surface type,
// index-aligned), its connections to neighbouring tiles, the free air cells touching it, its island and its
// costs. Built on an analyser thread, handed to the game thread inside the partition's shared maps.
//
// The records of air cells and border tiles travel with it in the same maps, so this header brings them too.
// Plain value type, no lock.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathConnection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"
#include "Object/UObject/Object.h"

struct FNavCostConfig;

struct FKestrunePathTileData
{
	KSTRUCT(FKestrunePathTileData,
		KPROPERTY(Tile, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(TileSize, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(IslandId, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(CostToEnter, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(NeighborCost, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(NumberOfDirections, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(IsBorderTile, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(IsClimbable, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible),
		KPROPERTY(ImpactPointLocations),
		KPROPERTY(ImpactPointNormals),
		KPROPERTY(SurfaceTypes))

	using FConnectionMap = TMap<FKestruneTile, TArray<FKestrunePathConnection>>;

	FKestruneTile Tile;
	// Tile edge of the navigation set that made the record.
	int32 TileSize = -1;
	// For each tile this tile connects to, the connections toward it in the order added.
	FConnectionMap Connections;
	// Free air cells touching the tile whose centre is not below the tile's centre.
	TSet<FKestruneOctreeTile> TouchingAirTiles;
	// -1 until the island flood fill assigns one.
	int32 IslandId = -1;
	float CostToEnter = 0.f;
	// Kept equal to CostToEnter.
	float NeighborCost = 0.f;
	// Open directions of the tile (read by the open-area test); the tile-cost rule counts for itself.
	int32 NumberOfDirections = 0;
	// Made from a tile just outside the partition.
	bool IsBorderTile = false;
	// The tile has a climbable connection.
	bool IsClimbable = false;

	FKestrunePathTileData() = default;
	FKestrunePathTileData(const FKestruneTile& InTile, int32 InTileSize) : Tile(InTile), TileSize(InTileSize) {}

	// Appends a point with surface type Unknown; returns its index.
	int32 SetLocation(const FVector& Location, const FVector& Normal);
	// The index must be valid (a programming error otherwise).
	void SetSurfaceType(ETileSurfaceType SurfaceType, int32 Index);
	// Empties the three point arrays, keeping their storage.
	void ClearImpactPoints();

	[[nodiscard]] const TArray<FVector>& GetImpactPointLocations() const { return ImpactPointLocations; }
	[[nodiscard]] const TArray<FVector>& GetImpactPointNormals() const { return ImpactPointNormals; }
	[[nodiscard]] const TArray<ETileSurfaceType>& GetSurfaceTypes() const { return SurfaceTypes; }

	// Appends to the list kept for that tile, creating it on first use.
	void AddConnection(const FKestruneTile& ToTile, const FKestrunePathConnection& Connection);
	// Removes the whole list kept for that tile.
	void RemoveConnection(const FKestruneTile& ToTile);
	void SetIslandId(int32 InIslandId) { IslandId = InIslandId; }

	// Computes the tile cost and stores it in CostToEnter and NeighborCost.
	void DetermineTileCost(const FNavCostConfig& CostConfig);

private:
	// Index-aligned: element i of each describes the same surface point.
	TArray<FVector> ImpactPointLocations;
	TArray<FVector> ImpactPointNormals;
	TArray<ETileSurfaceType> SurfaceTypes;
};
