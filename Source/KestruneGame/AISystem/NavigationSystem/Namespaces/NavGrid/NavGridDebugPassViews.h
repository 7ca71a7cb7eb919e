// The views of what the surface analysis recorded per tile and pass: a box per tile, and for every impact
// point a point, an arrow back towards where the trace came from, the surface normal and an arrow from the
// normal's tip, each drawn as the view's style says (FNavDebugData_TileData).
//
// A record's arrays are parallel (entry i of each describes impact point i); they are read only as far as
// every array a step needs reaches, so a shorter array ends that record's drawing. Records are visited in
// map order, impact points in index order. A point whose kind has no view in the table is skipped.
//
// Everything is drawn through the NavGridDebug primitives (shared world and draw duration); without a
// world nothing is drawn. Game thread only; the records are only read.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/TraceProfile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"

namespace NavGridDebug
{
	using FTileRecordMap = TMap<FKestruneTile, FKestruneTileData>;

	// Tile coordinate x tile size + tile size / 2 on each axis, in single precision.
	[[nodiscard]] FVector GetDebugTileCenter(const FKestruneTile& Tile, int32 TileSize);
	// A cube at the tile's centre, half size tile size / 2 x the style's size multiplier, in its colour and
	// thickness.
	void DrawTileBox(const FKestruneTile& Tile, int32 TileSize, const FNavDebugData_Values& Style);
	// The view's trace colour as 8 bits: each channel clamped to 0..1, x 255, + 0.5, truncated.
	[[nodiscard]] FColor ToTraceColor(const FLinearColor& Color);

	// One impact point P traced from From, with its normal: the point, the arrow from P back to 5 units short
	// of From (shortened by the arrow style's size multiplier), the normal line (moved 1 unit along +Y when
	// points and arrows are both shown), and the arrow from the normal's tip back to the shortened point.
	void ShowImpactPoint(const FVector& From, const FVector& ImpactPoint, const FVector& Normal, const FNavDebugData_TileData& View);

	// Every record's tile box and all its impact points with one view.
	void ShowAllTilesAndImpactPoints(const FTileRecordMap& Records, const FNavDebugData_TileData& View, int32 TileSize);

	// The trace passes by impact point type. Overlapping points box the tile they were traced from, once per
	// call; the other kinds turn on the record's own box, drawn again after every later point. Impact points
	// only on the focus tile when one is given.
	void ShowImpactPointPass(const FTileRecordMap& Records, const UNavDebugData::FImpactPointViews& Views, int32 TileSize,
		const TOptional<FKestruneTile>& FocusTile);

	// The surface classification: the first impact point of each surface type of a tile, with its box.
	void ShowSurfaceTypePass(const FTileRecordMap& Records, const UNavDebugData::FSurfaceTypeViews& Views, int32 TileSize,
		const TOptional<FKestruneTile>& FocusTile);

	// The ground evaluation of the points of one surface type: a NotSet view applies to every point, a
	// NoImpactPoint, FoundImpactPoint or IsOverlapping view to points of that type (the other kinds never).
	// Boxes on every tile; impact points and the character's overlap shape only on the focus tile.
	void ShowGroundEvaluationPass(const FTileRecordMap& Records, const UNavDebugData::FImpactPointViews& Views, const FNavGenerationData& Data,
		const TOptional<FKestruneTile>& FocusTile, ETileSurfaceType SurfaceType);

	// The traces towards each tile as the profile's shape, and the points by type (a NoImpactPoint point at
	// the tile's centre).
	void ShowImpactPointsByType(const UNavDebugData::FImpactPointViews& Views, const FTileRecordMap& Records, const FTraceProfile& Profile,
		const FNavGenerationData& Data, const TOptional<FKestruneTile>& FocusTile);

	// A box for every tile: nothing unless the view is shown; the second form always draws.
	void ShowTileSet(const TArray<FKestruneTile>& Tiles, const FNavDebugDataSimple_Values& View, int32 TileSize);
	void ShowTileSet(const TArray<FKestruneTile>& Tiles, int32 TileSize, const FNavDebugData_Values& Style);
}
