// The two levels of one planned move: the grid-tile-part path (the parts from the start to the goal)
// and the tile path through the part the character is crossing, plus the search-result records and the
// result code of every path request.
//
// Game thread only; plans are not locked. The grid-tile-part path holds its parts strongly, so the
// parts of a plan stay alive as long as the plan.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/Object.h"

#include <limits>

struct FKestruneGridTilePart;

enum class EPathPlanRequestResult : uint8
{
	Success_PathFound = 0,
	Success_AlreadyAtGoal = 1,
	Failed_InvalidGridTilePart = 2,
	Failed_Invalid = 3,
	Failed_NoValidPath = 4,
	Failed_NoPathTiles = 5,
	Failed_StuckOnTileWithoutConnections = 6,
};
KENUM(EPathPlanRequestResult, EPathPlanRequestResult::Success_PathFound, EPathPlanRequestResult::Success_AlreadyAtGoal,
	EPathPlanRequestResult::Failed_InvalidGridTilePart, EPathPlanRequestResult::Failed_Invalid, EPathPlanRequestResult::Failed_NoValidPath,
	EPathPlanRequestResult::Failed_NoPathTiles, EPathPlanRequestResult::Failed_StuckOnTileWithoutConnections)

// The name of a result code ("Success_PathFound", ...).
const TCHAR* LexToString(EPathPlanRequestResult Result);

namespace PathPlanDebugColors
{
	inline constexpr FColor Planned = FColor::Orange;
	inline constexpr FColor Walked = FColor::Green;
	inline constexpr FColor Next = FColor::Cyan;
}

namespace PathPlan
{
	// Returned by the location getters when there is no location.
	inline const FVector InvalidLocation{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};

	// The centre of a tile: coordinate * TileSize + TileSize / 2 per axis, in single precision.
	inline FVector TileCenter(const FKestruneTile& Tile, int32 TileSize)
	{
		const float Half = float(TileSize) * 0.5f;
		return FVector(double(float(Tile.X) * float(TileSize) + Half), double(float(Tile.Y) * float(TileSize) + Half),
			double(float(Tile.Z) * float(TileSize) + Half));
	}
}

struct FGX_TilePathResult;

// The tile path: tiles in walking order, one world point per tile.
struct FGX_TilePath
{
	KSTRUCT(FGX_TilePath, KPROPERTY(TargetTile))

	TMap<FKestruneTile, FVector> TilesToVectorMap;
	TArray<FKestruneTile> TileOrder;
	FKestruneTile TargetTile;
	int32 TileSize = 0;

	FGX_TilePath() = default;
	explicit FGX_TilePath(int32 InTileSize) : TileSize(InTileSize) {}

	int32 GetPathLength() const { return TileOrder.Num(); }
	int32 GetTileSize() const { return TileSize; }
	TOptional<FKestruneTile> GetFirstTile() const;
	TOptional<FKestruneTile> GetLastTile() const;
	TOptional<FKestruneTile> GetSegment(int32 Index) const;
	TOptional<FKestruneTile> GetNextTile(const FKestruneTile& Tile) const;
	FVector GetFirstLocation() const;
	FVector GetLastLocation() const;
	FVector GetLocationByIndex(int32 Index) const;
	FVector GetLocationByTile(const FKestruneTile& Tile) const;
	TOptional<FKestruneTile> GetClosestValidTileByColumn(const FKestruneTile& Tile, int32 Range) const;
	TOptional<FKestruneTile> GetClosestValidTile(const FKestruneTile& Tile, int32 Range) const;
	TOptional<FKestruneTile> GetTileClosestToVector(const FVector& Location, int32 Range) const;
	FVector GetClosestLocationByColumn(const FKestruneTile& Tile) const;
	FVector GetClosestLocationByTile(const FKestruneTile& Tile) const;

	// Stores Location for Tile and puts Tile at the front of the order: build paths from the last tile.
	void Insert(const FKestruneTile& Tile, const FVector& Location);
	// The same as inserting Tiles[0] .. Tiles[N - 1] one after another (so the last ends up first), with
	// Locations[i] for Tiles[i], but moving the tiles already in the path only once.
	void InsertAll(const TArray<FKestruneTile>& Tiles, const TArray<FVector>& Locations);
	void SetPath(const FGX_TilePathResult& Result);

private:
	static void CheckInsertedLocation(const FVector& Location);
	bool IsTileValid(const FKestruneTile& Tile) const { return TilesToVectorMap.Contains(Tile); }
	const FVector& LocationOf(const FKestruneTile& Tile) const;
};

// The grid-tile-part path: parts in walking order, with the plan's start and goal tiles.
struct FGX_GridTilePartPath
{
	KSTRUCT(FGX_GridTilePartPath)

	TArray<TSharedPtr<FKestruneGridTilePart>> GridTileParts;
	FKestruneTile StartTile;
	FKestruneTile TargetTile;

	int32 GetPathLength() const { return GridTileParts.Num(); }
	TWeakPtr<FKestruneGridTilePart> GetGridTilePartByIndex(int32 Index) const;
	// -1 when Part is empty, expired or not on the path.
	int32 GetGridTilePartIndex(const TWeakPtr<FKestruneGridTilePart>& Part) const;
	TWeakPtr<FKestruneGridTilePart> GetNextGridTilePart(const TWeakPtr<FKestruneGridTilePart>& Part) const;
	TOptional<TWeakPtr<FKestruneGridTilePart>> GetLastGridTilePart() const;
	// Puts the part at the front; nothing for an empty or expired pointer.
	void Insert(const TWeakPtr<FKestruneGridTilePart>& Part);
};

struct FGX_TilePathResult
{
	KSTRUCT(FGX_TilePathResult, KPROPERTY(StartTile), KPROPERTY(TargetTile), KPROPERTY(IsCompletePath))

	FGX_TilePath TilePath;
	FKestruneTile StartTile;
	FKestruneTile TargetTile;
	TOptional<FKestruneTile> ReachedTile;
	TSet<FKestruneTile> ClosedSet;
	bool IsCompletePath = false;
};

struct FGX_GridTilePathResult
{
	KSTRUCT(FGX_GridTilePathResult, KPROPERTY(StartTile), KPROPERTY(IsCompletePath))

	FGX_GridTilePartPath TilePath;
	FKestruneTile StartTile;
	TOptional<FKestruneTile> ReachedTile;
	TSet<TWeakPtr<FKestruneGridTilePart>> VisitedGridTileParts;
	bool IsCompletePath = false;
};

struct FGX_PathPlan : public TSharedFromThis<FGX_PathPlan>
{
	FGX_GridTilePartPath GridTilePartPath;
	FGX_TilePath TilePath;
	TSet<FKestruneTile> ClosedSet;
	bool IsDirty = true;
	// The tile each part of the last grid search was entered at; handed to the grid search.
	TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneTile> GridTilePartTiles;

	FGX_PathPlan() = default;
	// Copies the paths, not the shared-from-this link.
	FGX_PathPlan(const FGX_PathPlan& Other);
	FGX_PathPlan& operator=(const FGX_PathPlan& Other);

	const FGX_TilePath& GetTilePath() const { return TilePath; }
	TArray<FVector> GetTilePathLocations() const;
	TArray<FVector> GetGridTilePartPathLocations(int32 TileSize) const;
	bool HasValidPath() const { return GridTilePartPath.GetPathLength() > 0 && TilePath.GetPathLength() > 0; }
	void ResetPath();
};
