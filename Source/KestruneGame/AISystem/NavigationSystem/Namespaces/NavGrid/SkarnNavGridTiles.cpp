/*
 * Answers small geometric questions about integer tiles, mostly through tables: a direction or
 * anchor indexes an offset table, and a unit offset maps back to a direction through a lookup.
 * Range checks before the table reads turn values outside the enums into neutral results. Anchor
 * points are built per axis from the tile centre and half edges, and the distance functions round
 * to whole units. No state is kept between calls.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"

#include "Core/Math/MathUtility.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileOffsets.h"

namespace SkarnNavGrid
{
	namespace
	{
		// A cast to uint8 cannot be negative, so the upper bound is the only test needed.
		constexpr bool IsValidDirection(ETileDirection Direction)
		{
			return static_cast<uint8>(Direction) < NumTileDirections;
		}

		// Radians to degrees as the grid has always converted slope angles.
		constexpr float SlopeDegreesPerRadian = 57.295776f;
	}

	FKestruneTile GetDirectionOffset(ETileDirection Direction)
	{
		return IsValidDirection(Direction) ? Private::DirectionOffsets[static_cast<uint8>(Direction)] : FKestruneTile();
	}

	ETileDirection GetOppositeDirection(ETileDirection Direction)
	{
		if (!IsValidDirection(Direction))
		{
			return Direction;
		}
		const FKestruneTile& Offset = Private::DirectionOffsets[static_cast<uint8>(Direction)];
		// The lookup must hold the negation of each offset, because the entry is cast without a
		// test: (1, 0, 1) looks up (-1, 0, -1).
		const int8 Opposite = Private::DirectionLookup.Directions[Private::UnitOffsetSlot(-Offset.X, -Offset.Y, -Offset.Z)];
		return static_cast<ETileDirection>(Opposite);
	}

	// The zero component is the axis the face points along, so scaling an offset by the mask drops
	// movement through the face.
	FKestruneTile GetDirectionPlaneMask(ETileDirection Direction)
	{
		switch (Direction)
		{
		case ETileDirection::Left:
		case ETileDirection::Right:
			return FKestruneTile(1, 0, 1);
		case ETileDirection::Backward:
		case ETileDirection::Forward:
			return FKestruneTile(0, 1, 1);
		case ETileDirection::Down:
		case ETileDirection::Up:
			return FKestruneTile(1, 1, 0);
		default:
			return FKestruneTile(0, 0, 0);
		}
	}

	ETileDirection GetTileDirection(const FKestruneTile& Offset)
	{
		const FKestruneTile Unit = Offset.Normalize();
		// This test has to precede the lookup, since a component such as 2 would give a slot that
		// belongs to no unit offset.
		if (Unit.X < -1 || Unit.X > 1 || Unit.Y < -1 || Unit.Y > 1 || Unit.Z < -1 || Unit.Z > 1)
		{
			return ETileDirection::Forward;
		}
		const int8 Direction = Private::DirectionLookup.Directions[Private::UnitOffsetSlot(Unit.X, Unit.Y, Unit.Z)];
		// A negative entry marks a slot without a direction. Callers cannot tell this fallback
		// from a real Forward.
		return Direction < 0 ? ETileDirection::Forward : static_cast<ETileDirection>(Direction);
	}

	ETileDirection GetTileDirectionBetween(const FKestruneTile& From, const FKestruneTile& To)
	{
		return GetTileDirection(To - From);
	}

	FVector GetDirection(const FVector& From, const FVector& To)
	{
		return (To - From).GetSafeNormal(UE_DOUBLE_SMALL_NUMBER);
	}

	FKestruneTile GetTileAnchorOffset(ETileAnchor Anchor)
	{
		const uint8 Index = static_cast<uint8>(Anchor);
		return Index < 27 ? Private::AnchorOffsets[Index] : FKestruneTile();
	}

	// With edge 100, tile X 2 has its centre at 250; an anchor offset of +1 adds 50 and gives 300,
	// the face shared with tile 3.
	FVector GetTileAnchorLocation(const FKestruneTile& Tile, int32 Edge, ETileAnchor Anchor)
	{
		const FKestruneTile Offset = GetTileAnchorOffset(Anchor);
		const float HalfEdge = static_cast<float>(Edge) * 0.5f;
		return FVector(GetTileCenterComponent(Tile.X, Edge) + static_cast<float>(Offset.X) * HalfEdge,
			GetTileCenterComponent(Tile.Y, Edge) + static_cast<float>(Offset.Y) * HalfEdge,
			GetTileCenterComponent(Tile.Z, Edge) + static_cast<float>(Offset.Z) * HalfEdge);
	}

	int32 CalculateTileDistance(const FKestruneTile& A, const FKestruneTile& B, int32 TileSize)
	{
		return FMath::RoundToInt(FVector::Dist(GetTileCenter(A, TileSize), GetTileCenter(B, TileSize)));
	}

	int32 Calculate2DDistance(const FVector& P, const FVector& Q)
	{
		return FMath::RoundToInt(FVector::Dist2D(P, Q));
	}

	int32 Calculate3DDistance(const FVector& P, const FVector& Q)
	{
		return FMath::RoundToInt(FVector::Dist(P, Q));
	}

	bool IsLocationInsideTile(const FVector& Location, const FVector& TileCenter, float EdgeFactorA, float EdgeFactorB)
	{
		// Edge factors 100 and 1 give a half extent of 50. As the bounds are inclusive, a point on
		// a shared face is inside both tiles.
		const double HalfExtent = static_cast<double>(EdgeFactorA * EdgeFactorB * 0.5f);
		return FMath::Abs(Location.X - TileCenter.X) <= HalfExtent && FMath::Abs(Location.Y - TileCenter.Y) <= HalfExtent
			&& FMath::Abs(Location.Z - TileCenter.Z) <= HalfExtent;
	}

	bool IsTargetInRange(const FVector& P, const FVector& Q, float Radius)
	{
		// Comparing squares avoids a square root; a point exactly at Radius is in range.
		return FVector::DistSquared(P, Q) <= static_cast<double>(Radius) * static_cast<double>(Radius);
	}

	float GetSlopeAngle(const FVector& Vector)
	{
		// A zero vector stays zero, so its dot product is 0 and the result is 90 degrees.
		const double Dot = Vector.GetSafeNormal(UE_DOUBLE_SMALL_NUMBER) | FVector::UpVector;
		return static_cast<float>(FMath::Acos(Dot)) * SlopeDegreesPerRadian;
	}

	bool IsSlopeWalkable(float& OutAngle, const FVector& Normal, float MaxAngle)
	{
		// Normal must have unit length for a true angle; the clamp only keeps rounding error
		// inside the domain of Acos. OutAngle is written for slopes that fail as well.
		const double Dot = FMath::Clamp(Normal | FVector::UpVector, -1.0, 1.0);
		OutAngle = static_cast<float>(FMath::RadiansToDegrees(FMath::Acos(Dot)));
		return OutAngle <= MaxAngle;
	}

	bool IsNeighborGridTile(const FKestruneTile& Tile, const FKestruneTile& GridTile, int32 TileSize, int32 GridSize)
	{
		// GetGridTileByTile takes GridSize before TileSize, the reverse of this function. Both are
		// int32, so the compiler would not catch a swap.
		return UTileFunctionLibrary::GetGridTileByTile(Tile, GridSize, TileSize).IsNeighbor(GridTile);
	}
}
