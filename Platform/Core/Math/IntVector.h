// FIntVector: three int32 (voxel and grid coordinates).
// Provides arithmetic, comparisons, hashing and text; leaves out 64-bit and unsigned variants.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"

template <typename T> struct TVector;

struct FIntVector
{
	int32 X = 0;
	int32 Y = 0;
	int32 Z = 0;

	static const FIntVector ZeroValue;
	// All components INDEX_NONE: the "no coordinate" marker.
	static const FIntVector NoneValue;

	constexpr FIntVector() = default;
	constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
	explicit constexpr FIntVector(int32 InValue) : X(InValue), Y(InValue), Z(InValue) {}
	explicit constexpr FIntVector(EForceInit) {}

	// Truncates each component towards zero (saturating outside the int32 range).
	template <typename T>
	explicit FIntVector(const TVector<T>& V)
		: X(FMath::TruncToInt32(V.X)), Y(FMath::TruncToInt32(V.Y)), Z(FMath::TruncToInt32(V.Z))
	{
	}

	constexpr bool operator==(const FIntVector& O) const { return X == O.X && Y == O.Y && Z == O.Z; }
	constexpr bool operator!=(const FIntVector& O) const { return !(*this == O); }

	constexpr FIntVector operator+(const FIntVector& O) const { return FIntVector(X + O.X, Y + O.Y, Z + O.Z); }
	constexpr FIntVector operator-(const FIntVector& O) const { return FIntVector(X - O.X, Y - O.Y, Z - O.Z); }
	constexpr FIntVector operator*(const FIntVector& O) const { return FIntVector(X * O.X, Y * O.Y, Z * O.Z); }
	constexpr FIntVector operator*(int32 Scale) const { return FIntVector(X * Scale, Y * Scale, Z * Scale); }
	// Integer division truncating towards zero, as the language does (-1 / 16 == 0).
	constexpr FIntVector operator/(int32 Divisor) const { return FIntVector(X / Divisor, Y / Divisor, Z / Divisor); }
	constexpr FIntVector operator-() const { return FIntVector(-X, -Y, -Z); }

	FIntVector& operator+=(const FIntVector& O) { X += O.X; Y += O.Y; Z += O.Z; return *this; }
	FIntVector& operator-=(const FIntVector& O) { X -= O.X; Y -= O.Y; Z -= O.Z; return *this; }
	FIntVector& operator*=(int32 Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
	FIntVector& operator/=(int32 Divisor) { X /= Divisor; Y /= Divisor; Z /= Divisor; return *this; }

	int32& operator[](int32 Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
	int32 operator[](int32 Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

	constexpr int32 GetMax() const { return FMath::Max3(X, Y, Z); }
	constexpr int32 GetMin() const { return FMath::Min3(X, Y, Z); }
	constexpr int32 GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr FIntVector GetAbs() const { return FIntVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
	constexpr int64 SizeSquared() const { return int64(X) * X + int64(Y) * Y + int64(Z) * Z; }
	double Size() const { return FMath::Sqrt(double(SizeSquared())); }
	constexpr FIntVector ComponentMin(const FIntVector& O) const
	{
		return FIntVector(FMath::Min(X, O.X), FMath::Min(Y, O.Y), FMath::Min(Z, O.Z));
	}
	constexpr FIntVector ComponentMax(const FIntVector& O) const
	{
		return FIntVector(FMath::Max(X, O.X), FMath::Max(Y, O.Y), FMath::Max(Z, O.Z));
	}

	// "X=1 Y=2 Z=3"
	FString ToString() const { return FString::Printf(TEXT("X=%d Y=%d Z=%d"), X, Y, Z); }
};

inline constexpr FIntVector FIntVector::ZeroValue(0, 0, 0);
inline constexpr FIntVector FIntVector::NoneValue(INDEX_NONE, INDEX_NONE, INDEX_NONE);

// The legacy memory checksum over the 12 bytes X, Y, Z (little-endian): hashes of integer
// vectors are replicated and saved alongside content, so the value is fixed, not just well mixed.
uint32 GetTypeHash(const FIntVector& V);
