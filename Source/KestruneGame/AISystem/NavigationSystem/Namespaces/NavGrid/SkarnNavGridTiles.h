// Small tile geometry shared by the whole navigation grid: directions of offsets, opposite directions,
// face plane masks, anchor points, rounded distances, floor division, slope angles.
//
// Pure functions on values: callable from the game thread and the analyser threads alike.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"

namespace SkarnNavGrid
{
	// Floor division for a positive divisor: a / b for a >= 0, (a - b + 1) / b for a < 0; 0 when b is 0.
	[[nodiscard]] constexpr int32 FloorDivide(int32 A, int32 B)
	{
		if (B == 0)
		{
			return 0;
		}
		return A >= 0 ? A / B : (A - B + 1) / B;
	}

	// The offset of a direction (0, 0, 0 for a value outside the enum).
	[[nodiscard]] FKestruneTile GetDirectionOffset(ETileDirection Direction);
	// The direction whose offset is the negated offset (the value itself when outside the enum).
	[[nodiscard]] ETileDirection GetOppositeDirection(ETileDirection Direction);
	// The axes spanning a face as a 0/1 tile: Left/Right (1, 0, 1), Backward/Forward (0, 1, 1), Down/Up (1, 1, 0);
	// (0, 0, 0) for the other directions.
	[[nodiscard]] FKestruneTile GetDirectionPlaneMask(ETileDirection Direction);

	// The direction of an offset after Normalize; Forward for the zero offset and for anything that is not a
	// unit step after normalising, such as (1, 2, 0).
	[[nodiscard]] ETileDirection GetTileDirection(const FKestruneTile& Offset);
	[[nodiscard]] ETileDirection GetTileDirectionBetween(const FKestruneTile& From, const FKestruneTile& To);
	// (To - From) safely normalised: unchanged at a squared length of exactly 1, zero below 1e-8.
	[[nodiscard]] FVector GetDirection(const FVector& From, const FVector& To);

	// The centre of a tile of the given edge on one axis, in single precision: (float)(Edge x Index) + Edge / 2.
	[[nodiscard]] inline float GetTileCenterComponent(int32 Index, int32 Edge)
	{
		return static_cast<float>(Edge * Index) + static_cast<float>(Edge) * 0.5f;
	}
	// The centre of a tile of the given edge, single precision per axis, widened to double. Inline: the
	// drawing and search loops call it once per tile.
	[[nodiscard]] inline FVector GetTileCenter(const FKestruneTile& Tile, int32 Edge)
	{
		return FVector(GetTileCenterComponent(Tile.X, Edge), GetTileCenterComponent(Tile.Y, Edge), GetTileCenterComponent(Tile.Z, Edge));
	}
	// The anchor point of a tile of the given edge: its centre plus the anchor's offset in half edges.
	[[nodiscard]] FVector GetTileAnchorLocation(const FKestruneTile& Tile, int32 Edge, ETileAnchor Anchor);
	// The anchor's offset from the centre in half edges, each axis -1, 0 or +1 ((0, 0, 0) outside the enum).
	[[nodiscard]] FKestruneTile GetTileAnchorOffset(ETileAnchor Anchor);

	// Distance between the two tile centres, rounded to the nearest integer (halves up).
	[[nodiscard]] int32 CalculateTileDistance(const FKestruneTile& A, const FKestruneTile& B, int32 TileSize);
	// Distance in X and Y only, rounded.
	[[nodiscard]] int32 Calculate2DDistance(const FVector& P, const FVector& Q);
	[[nodiscard]] int32 Calculate3DDistance(const FVector& P, const FVector& Q);

	// Within half of (EdgeFactorA x EdgeFactorB) of the centre on all three axes, bounds inclusive.
	[[nodiscard]] bool IsLocationInsideTile(const FVector& Location, const FVector& TileCenter, float EdgeFactorA, float EdgeFactorB);
	[[nodiscard]] bool IsTargetInRange(const FVector& P, const FVector& Q, float Radius);

	// Degrees between the safely normalised vector and world up.
	[[nodiscard]] float GetSlopeAngle(const FVector& Vector);
	// Writes the degrees between the normal and world up (no normalisation); true when at most MaxAngle.
	bool IsSlopeWalkable(float& OutAngle, const FVector& Normal, float MaxAngle);

	// True when the grid tile (edge TileSize x GridSize) holding the centre of Tile is one of the 26
	// neighbours of GridTile.
	[[nodiscard]] bool IsNeighborGridTile(const FKestruneTile& Tile, const FKestruneTile& GridTile, int32 TileSize, int32 GridSize);
}
