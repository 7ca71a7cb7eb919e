// FKestruneGridTilePart: one connected piece of one grid partition: the path tiles of one ground island
// of the partition (its tiles just outside the partition included) with the air cells above them, or a
// region of air cells without ground. Always held by thread-safe shared pointer.
//
// This record holds what the surface analysis fills while it cuts a partition into parts: the tiles,
// the ground-air and air cells, the border tiles and the border lists toward the neighbouring
// partitions. The connections between parts, the world island numbering and the searches are added by
// the world grid task worker and the queries that use them.
//
// Thread rules: built on one analyser thread before anyone else can see it; PartLock guards the
// ground-air additions and ValidAirBorderTiles. Read-only accessors take no lock.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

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

	// Local island id of a part made of air cells alone.
	static constexpr int32 AirOnlyLocalIslandId = -417;

	FKestruneGridTilePart(const FKestruneTile& InGridTile, int32 InTileSize, int32 InLocalIslandId);
	// Copies everything but the shared-from-this link; a fresh lock, not dirty.
	FKestruneGridTilePart(const FKestruneGridTilePart& Other);
	FKestruneGridTilePart(FKestruneGridTilePart&& Other) noexcept;
	FKestruneGridTilePart& operator=(const FKestruneGridTilePart&) = delete;
	~FKestruneGridTilePart() = default;

	// Building (analyser thread).
	// An empty map changes nothing; otherwise copies it and sets CenterTile to the truncated mean.
	void SetPathTiles(const FPathTileMap& InPathTiles);
	// Appends the path tiles that count as open areas (five or more open directions).
	void SetOpenAreaPathTiles();
	// Fills AirTiles with the connected air region around StartTile, taken from InAllAirTiles.
	void FloodFillAirTiles(const FKestruneOctreeTile& StartTile, const FAirTileMap& InAllAirTiles);
	void AddGroundAirTile(const FKestruneOctreeTile& OctreeTile, const FKestruneAirTileData& AirTileData);
	void AddBorderTile(const FKestruneTile& Tile, const FKestruneBorderTile& BorderTile);
	void SetOuterBorderTilesToGridTile(const FKestruneTile& NeighborGridTile, TArray<FKestruneTile>&& Tiles);
	// Lists the air cells on the partition's faces and the neighbouring partitions they border.
	void IdentifyAirBorderTiles(int32 GridSize);
	void SetDirty() { bIsDirty = true; }

	// Accessors.
	const FKestruneTile& GetGridTile() const { return GridTile; }
	int32 GetTileSize() const { return TileSize; }
	int32 GetIslandId() const { return IslandId; }
	int32 GetLocalIslandId() const { return LocalIslandId; }
	bool IsDirty() const { return bIsDirty; }
	const FKestruneTile& GetCenterTile() const { return CenterTile; }
	const FPathTileMap& GetPathTiles() const { return PathTiles; }
	TArray<FKestruneTile> GetPathTileArray() const { return KestruneGridTilePartDetail::KeysOf(PathTiles); }
	const FKestrunePathTileData* GetPathTileData(const FKestruneTile& Tile) const { return PathTiles.Find(Tile); }
	bool IsPathTile(const FKestruneTile& Tile) const { return PathTiles.Contains(Tile); }
	TArray<FKestruneTile> GetBorderTiles() const { return KestruneGridTilePartDetail::KeysOf(BorderTiles); }
	const TMap<FKestruneTile, FKestruneBorderTile>& GetBorderTileMap() const { return BorderTiles; }
	const FAirTileMap& GetAirTiles() const { return AirTiles; }
	const FAirTileMap& GetGroundAirTiles() const { return GroundAirTiles; }
	const TArray<FKestruneTile>& GetOpenAreaPathTiles() const { return OpenAreaPathTiles; }
	const TMap<FKestruneTile, TArray<FKestruneTile>>& GetOuterBorderTilesToGridTiles() const { return OuterBorderTilesToGridTiles; }
	TArray<FKestruneTile> GetOuterBorderGridTiles() const { return KestruneGridTilePartDetail::KeysOf(OuterBorderTilesToGridTiles); }
	const TMap<FKestruneTile, TArray<FKestruneOctreeTile>>& GetTileConnections() const { return AirBorderTilesToGridTiles; }
	TArray<FKestruneTile> GetAirBorderGridTiles() const { return KestruneGridTilePartDetail::KeysOf(AirBorderTilesToGridTiles); }
	// Under PartLock.
	TArray<FKestruneOctreeTile> GetValidBorderTiles() const;

	// World island of the part; written by the world island numbering.
	int32 IslandId = -1;

private:
	FKestruneTile GridTile;
	int32 TileSize = 0;
	int32 LocalIslandId = -1;
	FPathTileMap PathTiles;
	FAirTileMap AirTiles;
	FAirTileMap GroundAirTiles;
	TArray<FKestruneTile> OpenAreaPathTiles;
	TMap<FKestruneTile, FKestruneBorderTile> BorderTiles;
	TMap<FKestruneTile, TArray<FKestruneTile>> OuterBorderTilesToGridTiles;
	TMap<FKestruneOctreeTile, FKestruneBorderAirTile> ValidAirBorderTiles;
	TMap<FKestruneTile, TArray<FKestruneOctreeTile>> AirBorderTilesToGridTiles;
	FKestruneTile CenterTile;
	mutable FCriticalSection PartLock{4000};
	bool bIsDirty = false;
};
