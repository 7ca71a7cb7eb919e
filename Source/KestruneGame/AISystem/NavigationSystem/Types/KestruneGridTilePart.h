// FKestruneGridTilePart: one connected piece of one grid partition: the path tiles of one ground island
// of the partition (its tiles just outside the partition included) with the air cells above them, or a
// region of air cells without ground. Always held by thread-safe shared pointer.
//
// The surface analysis fills the tiles, the ground-air and air cells, the border tiles and the border
// lists toward the neighbouring partitions while it cuts a partition into parts. The world grid task
// worker then links the part with the parts of the neighbouring partitions, gives it its world island
// and writes the flow field of its air cells.
//
// Connections come in two copies: the worker-side maps, which the world grid task worker fills, and
// the game-thread maps, which the game thread reads and which the merge replaces once the worker has
// finished. The connection maps hold the connected parts strongly; ClearConnections breaks those links
// when a partition lets its parts go.
//
// Thread rules: built on one analyser thread before anyone else can see it. PartLock guards the
// worker-side maps, ValidAirBorderTiles, the ground-air additions, the flow-field records and the
// changes RemoveTileFromSet makes to PathTiles (the world grid task worker reads another part's path
// tiles only through IsAnyPathTile / FilterPathTiles, which take the lock). The path-tile graph follows
// the path tiles: rebuilt whole wherever they are set or changed, and read by the searches of the game
// thread alone. The island id and the dirty flag are atomic. The game-thread maps, BorderTiles and the searches belong to the game thread. No
// operation holds two part locks at once.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileGraph.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileGraph.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

#include <atomic>
#include <functional>
#include <vector>

struct FKestruneGridTilePart;

namespace SkarnNavGrid
{
	// The closest of Tiles to Location, for tiles of edge SizeInTiles * TileSize. The tile holding
	// Location wins at once when it is in Tiles; otherwise the tiles within Range tiles on every axis are
	// compared (all of them when none is that close, unless bNoFallback), skipping those Reject refuses.
	// Distances are squared distances between whole-number positions; ties keep the earlier tile.
	TOptional<FKestruneTile> GetClosestValidTile(const FVector& Location, int32 Range, int32 TileSize, const TArray<FKestruneTile>& Tiles,
		const std::function<bool(const FKestruneTile&)>& Reject, int32 SizeInTiles, bool bNoFallback);

	// The border tile of Part closest to Tile through which it reaches Other; none when Other is gone.
	TOptional<FKestruneTile> GetClosestValidGridTilePartBorderTile(
		const TSharedPtr<FKestruneGridTilePart>& Part, const TWeakPtr<FKestruneGridTilePart>& Other, const FKestruneTile& Tile);

	// The ground tile under an air cell, searched straight down from Location within the cell and one
	// tile below it; none when the cell names no ground.
	TOptional<FKestruneTile> FindGroundTile(const FKestruneAirTileData& AirTileData, const FVector& Location);
	// The connected air cell straight below Location (largest cube first); failing that the unit cell
	// below the air cell, or the all-zero octree tile when ground lies directly below it.
	FKestruneOctreeTile FindClosestVerticalAirTile(const FKestruneAirTileData& AirTileData, const FVector& Location, int32 GridSize);
}

namespace KestruneGridTilePartDetail
{
	template <typename MapType>
	TArray<typename MapType::KeyType> KeysOf(const MapType& Map)
	{
		TArray<typename MapType::KeyType> Keys;
		Map.GenerateKeyArray(Keys);
		return Keys;
	}
}

struct FKestruneGridTilePart : public TSharedFromThis<FKestruneGridTilePart>
{
	using FPathTileMap = TMap<FKestruneTile, FKestrunePathTileData>;
	using FAirTileMap = TMap<FKestruneOctreeTile, FKestruneAirTileData>;
	using FPartConnectionMap = TMap<TSharedPtr<FKestruneGridTilePart>, TArray<FKestruneTile>>;
	using FAirPartConnectionMap = TMap<TSharedPtr<FKestruneGridTilePart>, TArray<FKestruneOctreeTile>>;

	// Local island id of a part made of air cells alone.
	static constexpr int32 AirOnlyLocalIslandId = -417;

	FKestruneGridTilePart(const FKestruneTile& InGridTile, int32 InTileSize, int32 InLocalIslandId);
	// Copies everything but the shared-from-this link and the worker-side connections; a fresh lock, not
	// dirty.
	FKestruneGridTilePart(const FKestruneGridTilePart& Other);
	FKestruneGridTilePart(FKestruneGridTilePart&& Other) noexcept;
	FKestruneGridTilePart& operator=(const FKestruneGridTilePart&) = delete;
	~FKestruneGridTilePart() = default;

	// Building (analyser thread).
	// An empty map changes nothing; otherwise copies it and sets CenterTile to the truncated mean.
	void SetPathTiles(const FPathTileMap& InPathTiles);
	// Appends the path tiles whose open directions make them an open area (UKestruneAIFunctionLibrary).
	void SetOpenAreaPathTiles();
	// Fills AirTiles with the connected air region around StartTile, taken from InAllAirTiles.
	void FloodFillAirTiles(const FKestruneOctreeTile& StartTile, const FAirTileMap& InAllAirTiles);
	void AddGroundAirTile(const FKestruneOctreeTile& OctreeTile, const FKestruneAirTileData& AirTileData);
	void AddBorderTile(const FKestruneTile& Tile, const FKestruneBorderTile& BorderTile);
	void SetOuterBorderTilesToGridTile(const FKestruneTile& NeighborGridTile, TArray<FKestruneTile>&& Tiles);
	// Lists the air cells on the partition's faces and the neighbouring partitions they border.
	void IdentifyAirBorderTiles(int32 GridSize);
	void SetDirty() { bIsDirty.store(true, std::memory_order_release); }

	// Linking (world grid task worker). Each takes PartLock for its own access; a dirty part takes no
	// new connection.
	void RemoveGridTilePartConnection(const TSharedPtr<FKestruneGridTilePart>& Other);
	void AddGridTilePartConnection(const TSharedPtr<FKestruneGridTilePart>& Other, const FKestruneTile& Tile);
	void AddAirGridTilePartConnection(const TSharedPtr<FKestruneGridTilePart>& Other, const FKestruneOctreeTile& AirTile);
	// Adds the touching air cells of a neighbouring part to the entry of one own air border cell (the
	// entry is created when missing); cells already listed are not listed again.
	void AddValidAirBorderTileConnections(const FKestruneOctreeTile& AirTile, const TArray<FKestruneOctreeTile>& TouchingTiles);
	// Overwrites the flow-field record of one own air cell; nothing for other cells.
	void SetAirTileFlowField(const FKestruneOctreeTile& AirTile, const FFlowFieldRecord& FlowField);
	// Under PartLock, hands the record of every air cell to Write(position, record), in the order of the
	// air-cell map (the graph gives each position's dense index).
	template <typename WriteType>
	void WriteAirTileFlowFields(WriteType&& Write)
	{
		FScopeLock ScopeLock(&PartLock);
		bFlowFieldWritten = true;
		int32 Index = 0;
		for (auto& Pair : AirTiles)
		{
			Write(Index++, Pair.Value.FlowField);
		}
	}
	// The cost of every air cell's record so far, by the cell's dense index in the air-cell graph (take
	// the graph first); empty when no record has been written since the cells were filled and all of
	// them carried the unreached cost.
	std::vector<float> GetAirTileFlowFieldCosts() const;
	void SetIslandId(int32 InIslandId) { IslandId.store(InIslandId, std::memory_order_release); }
	// Copies of the worker-side maps.
	FPartConnectionMap GetWorkerGridTilePartConnections() const;
	FAirPartConnectionMap GetWorkerAirGridTilePartConnections() const;
	// Whether any of Tiles is a path tile / those of Tiles that are path tiles, in order.
	bool IsAnyPathTile(const TArray<FKestruneTile>& Tiles) const;
	TArray<FKestruneTile> FilterPathTiles(const TArray<FKestruneTile>& Tiles) const;

	// Game thread.
	// The game-thread maps become copies of the worker-side maps.
	void MergeWorkerThreadIntoMainThread();
	// Takes a tile that was marked non-navigable out of the path tiles, the border tiles and the
	// game-thread ground connections.
	void RemoveTileFromSet(const FKestruneTile& Tile);
	// Drops every connection, both copies, so that connected parts no longer keep each other alive.
	void ClearConnections();
	// Each path tile as a box coloured by its open directions (red up to 2, orange 3-4, yellow 5-6, green
	// above), half size tile size x 0.4925. Game thread.
	void Debug_DrawPathTiles() const;

	// Accessors.
	const FKestruneTile& GetGridTile() const { return GridTile; }
	int32 GetTileSize() const { return TileSize; }
	int32 GetIslandId() const { return IslandId.load(std::memory_order_acquire); }
	int32 GetLocalIslandId() const { return LocalIslandId; }
	bool IsDirty() const { return bIsDirty.load(std::memory_order_acquire); }
	const FKestruneTile& GetCenterTile() const { return CenterTile; }
	const FPathTileMap& GetPathTiles() const { return PathTiles; }
	TArray<FKestruneTile> GetPathTileArray() const { return KestruneGridTilePartDetail::KeysOf(PathTiles); }
	const FKestrunePathTileData* GetPathTileData(const FKestruneTile& Tile) const { return PathTiles.Find(Tile); }
	// The path tiles and their connections as the tile search reads them (game thread).
	const TSharedRef<const FKestrunePathTileGraph>& GetPathTileGraph() const { return PathTileGraph; }
	bool IsPathTile(const FKestruneTile& Tile) const { return PathTiles.Contains(Tile); }
	TArray<FKestruneTile> GetBorderTiles() const { return KestruneGridTilePartDetail::KeysOf(BorderTiles); }
	const TMap<FKestruneTile, FKestruneBorderTile>& GetBorderTileMap() const { return BorderTiles; }
	const FAirTileMap& GetAirTiles() const { return AirTiles; }
	const FAirTileMap& GetGroundAirTiles() const { return GroundAirTiles; }
	bool HasPathTiles() const { return !PathTiles.IsEmpty(); }
	bool HasOpenAreaPathTiles() const { return !OpenAreaPathTiles.IsEmpty(); }
	// The air cells, their connections and the flow field's seeds as the flow field reads them; built
	// now when ground-air cells were added since the air cells were filled.
	TSharedRef<const FKestruneAirTileGraph> GetAirTileGraph() const;
	const TArray<FKestruneTile>& GetOpenAreaPathTiles() const { return OpenAreaPathTiles; }
	// Unset when Index lies outside the open-area tiles.
	TOptional<FKestruneTile> GetOpenAreaPathTile(int32 Index) const
	{
		return OpenAreaPathTiles.IsValidIndex(Index) ? TOptional<FKestruneTile>(OpenAreaPathTiles[Index]) : TOptional<FKestruneTile>();
	}
	const TMap<FKestruneTile, TArray<FKestruneTile>>& GetOuterBorderTilesToGridTiles() const { return OuterBorderTilesToGridTiles; }
	TArray<FKestruneTile> GetOuterBorderGridTiles() const { return KestruneGridTilePartDetail::KeysOf(OuterBorderTilesToGridTiles); }
	const TMap<FKestruneTile, TArray<FKestruneOctreeTile>>& GetTileConnections() const { return AirBorderTilesToGridTiles; }
	TArray<FKestruneTile> GetAirBorderGridTiles() const { return KestruneGridTilePartDetail::KeysOf(AirBorderTilesToGridTiles); }
	TArray<FKestruneTile> GetOuterBorderTilesToGridTile(const FKestruneTile& NeighborGridTile) const;
	TArray<FKestruneOctreeTile> GetAirBorderTilesToGridTile(const FKestruneTile& NeighborGridTile) const;
	// Under PartLock: the own air border cells / with the touching cells of the neighbouring parts.
	TArray<FKestruneOctreeTile> GetValidBorderTiles() const;
	void GetValidBorderTiles(TMap<FKestruneOctreeTile, FKestruneBorderAirTile>& OutValidBorderTiles) const;
	// Air cells. The copies are taken under PartLock, since the world grid task worker writes the
	// flow-field records while the game thread reads them. A cell that is not in the part gives a
	// default record with an invalid octree tile.
	FKestruneAirTileData GetAirTileData(const FKestruneOctreeTile& AirTile) const;
	TArray<FKestruneOctreeTile> GetAirTileConnections(const FKestruneOctreeTile& AirTile) const;
	// The cell must be an air cell of the part (checked).
	FFlowFieldRecord GetAirTileFlowField(const FKestruneOctreeTile& AirTile) const;

	// Game-thread connections.
	FPartConnectionMap GetGridTilePartConnections() const { return GridTilePartConnections; }
	// The same map, not copied: for readers on the game thread that only walk it.
	const FPartConnectionMap& GetGridTilePartConnectionMap() const { return GridTilePartConnections; }
	int32 GetGridTilePartNeighbors(TArray<TSharedPtr<FKestruneGridTilePart>>& OutNeighbors) const;
	FAirPartConnectionMap GetAirBorderTiles() const { return AirGridTilePartConnections; }
	// The own border tiles toward Other; when Other is not connected, those toward the first connected
	// part of the same partition (a part that replaced it); empty when Other is gone.
	TArray<FKestruneTile> GetGridTilePartConnection(const TWeakPtr<FKestruneGridTilePart>& Other) const;
	TArray<FKestruneOctreeTile> GetAirBorderTileConnections(const TWeakPtr<FKestruneGridTilePart>& Other) const;
	// Connected parts (air first, then ground) of one world island, without duplicates.
	TArray<TSharedPtr<FKestruneGridTilePart>> GetGridTilePartNeighborsOnIsland(int32 InIslandId) const;

	// Searches (game thread).
	TOptional<FKestruneTile> GetClosestValidTile(const FVector& Location) const;
	TOptional<FKestruneTile> GetClosestValidTile(const FKestruneTile& Tile) const;
	TOptional<FKestruneTile> GetClosestValidBorderTile(const FVector& Location) const;
	TOptional<FKestruneTile> GetClosestValidBorderTile(const FKestruneTile& Tile) const;
	TOptional<FKestruneTile> GetClosestValidGridTilePartBorderTile(const TWeakPtr<FKestruneGridTilePart>& Other, const FVector& Location) const;
	TOptional<FKestruneTile> GetClosestValidGridTilePartBorderTile(const TWeakPtr<FKestruneGridTilePart>& Other, const FKestruneTile& Tile) const;
	TOptional<FKestruneTile> GetRandomTileFromPathTiles() const;
	// The air cell of the part holding Location (largest cube first); the all-zero tile when none.
	FKestruneOctreeTile GetAirTileAtLocation(const FVector& Location, int32 GridSize) const;
	FKestruneAirTileData GetAirTileFromLocation(const FVector& Location, int32 GridSize) const;
	TOptional<FKestruneTile> FindGroundTileBelowAirTile(const FKestruneOctreeTile& AirTile) const;
	bool IsAirTileOnGridBorder(const FKestruneOctreeTile& AirTile, int32 GridSize) const;

private:
	void RemoveTileFromPathTiles(const FKestruneTile& Tile);
	void RemoveTileFromNeighborGridTileParts(const FKestruneTile& Tile);
	FVector GetTileCenter(const FKestruneTile& Tile) const;
	bool IsFlowFieldWritten() const;

	std::atomic<int32> IslandId{-1};
	FKestruneTile GridTile;
	int32 TileSize = 0;
	int32 LocalIslandId = -1;
	FPathTileMap PathTiles;
	// Built from PathTiles, never ahead of or behind them.
	TSharedRef<const FKestrunePathTileGraph> PathTileGraph = FKestrunePathTileGraph::Empty();
	FAirTileMap AirTiles;
	FAirTileMap GroundAirTiles;
	// Built from AirTiles and GroundAirTiles when the air cells are filled; stale once a ground-air cell
	// is added after that (then built again when asked for).
	mutable TSharedRef<const FKestruneAirTileGraph> AirTileGraph = FKestruneAirTileGraph::Empty();
	mutable bool bAirTileGraphStale = false;
	// A flow-field record has been written since the air cells were filled.
	bool bFlowFieldWritten = false;
	TArray<FKestruneTile> OpenAreaPathTiles;
	TMap<FKestruneTile, FKestruneBorderTile> BorderTiles;
	TMap<FKestruneTile, TArray<FKestruneTile>> OuterBorderTilesToGridTiles;
	TMap<FKestruneOctreeTile, FKestruneBorderAirTile> ValidAirBorderTiles;
	TMap<FKestruneTile, TArray<FKestruneOctreeTile>> AirBorderTilesToGridTiles;
	FPartConnectionMap GridTilePartConnections;
	FPartConnectionMap WorkerGridTilePartConnections;
	FAirPartConnectionMap AirGridTilePartConnections;
	FAirPartConnectionMap WorkerAirGridTilePartConnections;
	FKestruneTile CenterTile;
	mutable FCriticalSection PartLock{4000};
	std::atomic<bool> bIsDirty{false};
};
