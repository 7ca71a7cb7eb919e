// FKestruneTile: the integer coordinate of a tile, the key of every navigation map. The same struct serves
// grid tiles, whose unit is a whole partition (GridSize x TileSize world units per edge).
//
// Index i on an axis stands for the box [i x edge, (i + 1) x edge). Converting a world location to a tile
// is a rounding and a floor division (UTileFunctionLibrary::GetTileByWorld); the FVector constructor here
// only truncates and is not such a conversion.
//
// The neighbour lists have a fixed order that the analysis passes and the path searches depend on.
// Pure value type: callable from any thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"
#include "Object/UObject/Object.h"

struct FKestruneTile
{
	KSTRUCT(FKestruneTile,
		KPROPERTY(X, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Y, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Z, CPF_Edit | CPF_BlueprintVisible))

	int32 X = 0;
	int32 Y = 0;
	int32 Z = 0;

	// The six unit offsets every neighbour and direction rule is built from.
	static const FKestruneTile Forward;
	static const FKestruneTile Backward;
	static const FKestruneTile Right;
	static const FKestruneTile Left;
	static const FKestruneTile Up;
	static const FKestruneTile Down;

	constexpr FKestruneTile() = default;
	constexpr FKestruneTile(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
	explicit constexpr FKestruneTile(const FIntVector& Vector) : X(Vector.X), Y(Vector.Y), Z(Vector.Z) {}
	// Truncates each component toward zero: not a world-to-tile conversion.
	explicit FKestruneTile(const FVector& Vector);

	constexpr bool operator==(const FKestruneTile& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
	constexpr bool operator!=(const FKestruneTile& Other) const { return !(*this == Other); }
	constexpr FKestruneTile operator+(const FKestruneTile& Other) const { return FKestruneTile(X + Other.X, Y + Other.Y, Z + Other.Z); }
	constexpr FKestruneTile operator-(const FKestruneTile& Other) const { return FKestruneTile(X - Other.X, Y - Other.Y, Z - Other.Z); }
	void operator+=(const FKestruneTile& Other)
	{
		X += Other.X;
		Y += Other.Y;
		Z += Other.Z;
	}
	void operator-=(const FKestruneTile& Other)
	{
		X -= Other.X;
		Y -= Other.Y;
		Z -= Other.Z;
	}

	[[nodiscard]] constexpr FIntVector ToIntVector() const { return FIntVector(X, Y, Z); }
	[[nodiscard]] FVector ToVector() const { return FVector(double(X), double(Y), double(Z)); }
	// "X=%d Y=%d Z=%d"
	[[nodiscard]] FString ToString() const;
	// "{%d, %d, %d}"
	[[nodiscard]] FString ToStringCompact() const;

	[[nodiscard]] constexpr FKestruneTile ForwardNeighbor() const { return *this + FKestruneTile(1, 0, 0); }
	[[nodiscard]] constexpr FKestruneTile BackwardNeighbor() const { return *this + FKestruneTile(-1, 0, 0); }
	[[nodiscard]] constexpr FKestruneTile LeftNeighbor() const { return *this + FKestruneTile(0, -1, 0); }
	[[nodiscard]] constexpr FKestruneTile RightNeighbor() const { return *this + FKestruneTile(0, 1, 0); }
	[[nodiscard]] constexpr FKestruneTile UpNeighbor() const { return *this + FKestruneTile(0, 0, 1); }
	[[nodiscard]] constexpr FKestruneTile DownNeighbor() const { return *this + FKestruneTile(0, 0, -1); }

	// Replaces the contents with the six face neighbours: F, B, L, R, U, D.
	void GetSimpleNeighbours(TArray<FKestruneTile>& OutNeighbours) const;
	// Empties the map and adds the same six tiles in the same order, each with its direction.
	void GetSimpleNeighbours(TMap<FKestruneTile, ETileDirection>& OutNeighbours) const;
	// Replaces the contents with the 26 neighbours: F, FR, FL, FLU, FRU, FLD, FRD, B, BR, BL, BLU, BRU, BLD, BRD,
	// L, R, U, FU, RU, BU, LU, D, FD, RD, BD, LD.
	void GetAllNeighbours(TArray<FKestruneTile>& OutNeighbours) const;
	// Replaces the contents with the 18 neighbours without three-axis corners: F, FR, FL, B, BR, BL, L, R, U,
	// FU, RU, BU, LU, D, FD, RD, BD, LD.
	void GetAllNeighboursExcludingCorners(TArray<FKestruneTile>& OutNeighbours) const;
	// Replaces the contents with the 14 faces and vertical edges: F, B, L, R, U, FU, RU, BU, LU, D, FD, RD, BD, LD.
	void GetAllNeighboursExcludingCornersAndHorizontalDiagonals(TArray<FKestruneTile>& OutNeighbours) const;
	// The nine neighbours on one side of the tile, for the six face directions; empty for any other.
	[[nodiscard]] TArray<FKestruneTile> GetNeighboursFromDirection(ETileDirection Direction) const;

	// The tile plus the direction's offset (the tile itself for a value outside the enum).
	[[nodiscard]] FKestruneTile GetNeighbor(ETileDirection Direction) const;
	// One of the 26 neighbours; a tile is not its own neighbour.
	[[nodiscard]] constexpr bool IsNeighbor(const FKestruneTile& Other) const
	{
		const int32 DX = Other.X - X;
		const int32 DY = Other.Y - Y;
		const int32 DZ = Other.Z - Z;
		return DX >= -1 && DX <= 1 && DY >= -1 && DY <= 1 && DZ >= -1 && DZ <= 1 && (DX != 0 || DY != 0 || DZ != 0);
	}
	// (Other - this) in tile units, safely normalised (zero when the tiles are equal).
	[[nodiscard]] FVector GetDirectionTo(const FKestruneTile& Other) const;
	// Divided by the greatest common divisor of |X|, |Y| and |Z|, signs kept; (0, 0, 0) stays as it is.
	[[nodiscard]] FKestruneTile Normalize() const;
};

inline constexpr const FKestruneTile FKestruneTile::Forward{1, 0, 0};
inline constexpr const FKestruneTile FKestruneTile::Backward{-1, 0, 0};
inline constexpr const FKestruneTile FKestruneTile::Right{0, 1, 0};
inline constexpr const FKestruneTile FKestruneTile::Left{0, -1, 0};
inline constexpr const FKestruneTile FKestruneTile::Up{0, 0, 1};
inline constexpr const FKestruneTile FKestruneTile::Down{0, 0, -1};

// HashCombine(HashCombine(HashCombine(0, X), Y), Z) with the classic combine, each component as its
// 32-bit pattern. The key hash of every tile set and tile map.
[[nodiscard]] constexpr uint32 GetTypeHash(const FKestruneTile& Tile)
{
	return HashCombine(HashCombine(HashCombine(0u, static_cast<uint32>(Tile.X)), static_cast<uint32>(Tile.Y)),
		static_cast<uint32>(Tile.Z));
}
