// FIntPoint: a pair of int32 (grid cells, texture sizes, screen positions).
// Provides arithmetic, comparisons, hashing and text; leaves out iteration helpers and
// 64-bit variants.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"

// Holds two int32 coordinates as a small value type whose operators work component by component.
// TVector2 is only declared here, which is enough for the converting constructor template; its
// full definition must be visible where that constructor is used. Arithmetic stays in int32, so
// the caller must keep results in range; SizeSquared widens to 64 bits first, and Size builds on
// it. Equality and the hash both read exactly X and Y, so equal points hash alike.
template <typename T> struct TVector2;

struct FIntPoint
{
	int32 X = 0;
	int32 Y = 0;

	static const FIntPoint ZeroValue;
	// Both components INDEX_NONE: the "no point" marker.
	static const FIntPoint NoneValue;

	constexpr FIntPoint() = default;
	constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
	// Explicit, so that a lone integer is not silently taken for a point with two equal
	// components.
	explicit constexpr FIntPoint(int32 InXY) : X(InXY), Y(InXY) {}
	explicit constexpr FIntPoint(EForceInit) {}

	// Truncates each component towards zero.
	template <typename T>
	explicit FIntPoint(const TVector2<T>& V) : X(FMath::TruncToInt32(V.X)), Y(FMath::TruncToInt32(V.Y)) {}

	constexpr bool operator==(const FIntPoint& O) const { return X == O.X && Y == O.Y; }
	constexpr bool operator!=(const FIntPoint& O) const { return !(*this == O); }

	constexpr FIntPoint operator+(const FIntPoint& O) const { return FIntPoint(X + O.X, Y + O.Y); }
	constexpr FIntPoint operator-(const FIntPoint& O) const { return FIntPoint(X - O.X, Y - O.Y); }
	constexpr FIntPoint operator*(const FIntPoint& O) const { return FIntPoint(X * O.X, Y * O.Y); }
	constexpr FIntPoint operator*(int32 Scale) const { return FIntPoint(X * Scale, Y * Scale); }
	// Integer division truncating towards zero, as the language does.
	constexpr FIntPoint operator/(int32 Divisor) const { return FIntPoint(X / Divisor, Y / Divisor); }
	// Both components of O must be non-zero.
	constexpr FIntPoint operator/(const FIntPoint& O) const { return FIntPoint(X / O.X, Y / O.Y); }
	constexpr FIntPoint operator-() const { return FIntPoint(-X, -Y); }

	FIntPoint& operator+=(const FIntPoint& O) { X += O.X; Y += O.Y; return *this; }
	FIntPoint& operator-=(const FIntPoint& O) { X -= O.X; Y -= O.Y; return *this; }
	FIntPoint& operator*=(int32 Scale) { X *= Scale; Y *= Scale; return *this; }
	FIntPoint& operator/=(int32 Divisor) { X /= Divisor; Y /= Divisor; return *this; }

	// The index is not checked: 0 selects X and every other value selects Y.
	int32& operator[](int32 Index) { return Index == 0 ? X : Y; }
	int32 operator[](int32 Index) const { return Index == 0 ? X : Y; }

	constexpr int32 GetMax() const { return FMath::Max(X, Y); }
	constexpr int32 GetMin() const { return FMath::Min(X, Y); }
	constexpr bool IsZero() const { return X == 0 && Y == 0; }
	// The cast comes before the multiplication: X = 50000 squares to 2500000000, which an int32
	// product could not hold.
	constexpr int64 SizeSquared() const { return int64(X) * X + int64(Y) * Y; }
	double Size() const { return FMath::Sqrt(double(SizeSquared())); }
	constexpr FIntPoint ComponentMin(const FIntPoint& O) const { return FIntPoint(FMath::Min(X, O.X), FMath::Min(Y, O.Y)); }
	constexpr FIntPoint ComponentMax(const FIntPoint& O) const { return FIntPoint(FMath::Max(X, O.X), FMath::Max(Y, O.Y)); }

	// "X=1 Y=2"
	FString ToString() const { return FString::Printf(TEXT("X=%d Y=%d"), X, Y); }
};

// Defined after the struct because a constexpr member of the struct's own type needs the complete
// type; inline allows the header in many source files.
inline constexpr FIntPoint FIntPoint::ZeroValue(0, 0);
inline constexpr FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);

inline uint32 GetTypeHash(const FIntPoint& P)
{
	return HashCombine(GetTypeHash(P.X), GetTypeHash(P.Y));
}
