// TVector2<T>: two-component vectors; FVector2D (double) and FVector2f (float).
// Provides arithmetic, dot and 2D cross products, lengths with the safe-normal rule of FVector,
// hashing and text; leaves out swizzles and spherical coordinates.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/MathUtility.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"

#include <type_traits>

// Supplies the two-component value type behind screen, texture-like or planar maths, with the
// precision fixed by the template argument. Operators and helpers return new values, while the
// compound assignments, Set-like indexing and Normalize change the vector in place. Length-based
// work runs through SizeSquared, so distances, normals and their tolerances share one formula.
// TVector is only declared here because Vector.h includes this header; its members are needed only
// once the converting constructor is instantiated.
template <typename T> struct TVector;

template <typename T>
struct TVector2
{
	// Lengths and normals need fractions: with an integer T, X / Len would truncate (3, 4) / 5 to
	// (0, 0).
	static_assert(std::is_floating_point_v<T>, "TVector2 holds float or double");

	T X = 0;
	T Y = 0;

	// Declared here and defined below the class, since a constexpr object of this type needs the
	// type to be complete.
	static const TVector2 ZeroVector;
	static const TVector2 UnitVector;

	constexpr TVector2() = default;
	constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
	explicit constexpr TVector2(T InF) : X(InF), Y(InF) {}
	// The argument only selects this overload; X and Y take their default member values, so the
	// result is (0, 0).
	explicit constexpr TVector2(EForceInit) {}
	explicit constexpr TVector2(const FIntPoint& P) : X(T(P.X)), Y(T(P.Y)) {}
	// Drops Z.
	template <typename U>
	explicit constexpr TVector2(const TVector<U>& V) : X(T(V.X)), Y(T(V.Y)) {}
	// Excluding U == T leaves same-precision copies to the implicit copy constructor. Being
	// explicit, a change between double and float has to be written out.
	template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
	explicit constexpr TVector2(const TVector2<U>& V) : X(T(V.X)), Y(T(V.Y)) {}

	constexpr TVector2 operator+(const TVector2& V) const { return TVector2(X + V.X, Y + V.Y); }
	constexpr TVector2 operator-(const TVector2& V) const { return TVector2(X - V.X, Y - V.Y); }
	constexpr TVector2 operator*(const TVector2& V) const { return TVector2(X * V.X, Y * V.Y); }
	// No check for zero: a zero component in V gives infinity or NaN on that axis.
	constexpr TVector2 operator/(const TVector2& V) const { return TVector2(X / V.X, Y / V.Y); }
	constexpr TVector2 operator+(T A) const { return TVector2(X + A, Y + A); }
	constexpr TVector2 operator-(T A) const { return TVector2(X - A, Y - A); }
	constexpr TVector2 operator*(T Scale) const { return TVector2(X * Scale, Y * Scale); }
	constexpr TVector2 operator/(T Scale) const { return TVector2(X / Scale, Y / Scale); }
	constexpr TVector2 operator-() const { return TVector2(-X, -Y); }
	// Dot product.
	constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
	// 2D cross product (the Z of the 3D cross product).
	constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }

	TVector2& operator+=(const TVector2& V) { X += V.X; Y += V.Y; return *this; }
	TVector2& operator-=(const TVector2& V) { X -= V.X; Y -= V.Y; return *this; }
	TVector2& operator*=(const TVector2& V) { X *= V.X; Y *= V.Y; return *this; }
	TVector2& operator/=(const TVector2& V) { X /= V.X; Y /= V.Y; return *this; }
	TVector2& operator*=(T Scale) { X *= Scale; Y *= Scale; return *this; }
	TVector2& operator/=(T Scale) { X /= Scale; Y /= Scale; return *this; }

	// Exact comparison; use Equals for a tolerance.
	constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
	constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }

	// Any index other than 0 selects Y, including 2 or -1; nothing checks the range.
	T& operator[](int32 Index) { return Index == 0 ? X : Y; }
	T operator[](int32 Index) const { return Index == 0 ? X : Y; }

	// S is deduced separately from T, so 2 * V compiles for a double vector although 2 is an int.
	// The factor is converted to T before multiplying.
	template <typename S, std::enable_if_t<std::is_arithmetic_v<S>, int> = 0>
	friend constexpr TVector2 operator*(S Scale, const TVector2& V)
	{
		return V * T(Scale);
	}

	static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
	// Order matters: (1, 0) with (0, 1) gives 1, swapped it gives -1.
	static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }
	// Avoids the square root, so compare it with a squared radius: (0, 0) to (3, 4) gives 25, not
	// 5.
	static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return (B - A).SizeSquared(); }
	static T Distance(const TVector2& A, const TVector2& B) { return (B - A).Size(); }

	// Tests each axis on its own, so points may be up to about 1.41 * Tolerance apart and still
	// match. A NaN component makes it false.
	constexpr bool Equals(const TVector2& V, T Tolerance = T(UE_DOUBLE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
	}
	constexpr bool IsNearlyZero(T Tolerance = T(UE_DOUBLE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance;
	}
	constexpr bool IsZero() const { return X == T(0) && Y == T(0); }

	constexpr T SizeSquared() const { return X * X + Y * Y; }
	T Size() const { return FMath::Sqrt(SizeSquared()); }
	T Length() const { return Size(); }
	constexpr T SquaredLength() const { return SizeSquared(); }

	// Unit vector in the same direction; zero when the squared size is below Tolerance.
	// A vector whose squared size is exactly 1 is returned unchanged.
	TVector2 GetSafeNormal(T Tolerance = T(UE_DOUBLE_SMALL_NUMBER)) const
	{
		const T SquareSum = SizeSquared();
		if (SquareSum == T(1))
		{
			return *this;
		}
		// Tolerance applies to the squared size, so 0.01 rejects lengths below 0.1. It must be
		// above 0 for a zero vector to be caught before the division.
		if (SquareSum < Tolerance)
		{
			return ZeroVector;
		}
		const T Len = FMath::Sqrt(SquareSum);
		return TVector2(X / Len, Y / Len);
	}

	// Normalises in place when the squared size is above Tolerance, else sets zero.
	void Normalize(T Tolerance = T(UE_DOUBLE_SMALL_NUMBER))
	{
		const T SquareSum = SizeSquared();
		// Strictly above, so a squared size equal to Tolerance becomes zero here, whereas
		// GetSafeNormal still divides it. A NaN size also fails the test and ends as zero.
		if (SquareSum > Tolerance)
		{
			// Computed before X changes, so both components are divided by the original length.
			const T Len = FMath::Sqrt(SquareSum);
			X /= Len;
			Y /= Len;
			return;
		}
		X = T(0);
		Y = T(0);
	}

	// Rotated counter-clockwise (from +X towards +Y) by AngleDeg degrees.
	TVector2 GetRotated(T AngleDeg) const
	{
		const T Rad = FMath::DegreesToRadians(AngleDeg);
		const T S = FMath::Sin(Rad);
		const T C = FMath::Cos(Rad);
		// For (1, 0) and 90 degrees, S is 1 and C about 0, giving about (0, 1).
		return TVector2(C * X - S * Y, S * X + C * Y);
	}

	constexpr TVector2 GetAbs() const { return TVector2(FMath::Abs(X), FMath::Abs(Y)); }
	constexpr T GetMax() const { return FMath::Max(X, Y); }
	constexpr T GetMin() const { return FMath::Min(X, Y); }
	// Compares magnitudes: (-5, 3) gives 5, where GetMax gives 3.
	constexpr T GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
	constexpr TVector2 ComponentMin(const TVector2& V) const { return TVector2(FMath::Min(X, V.X), FMath::Min(Y, V.Y)); }
	constexpr TVector2 ComponentMax(const TVector2& V) const { return TVector2(FMath::Max(X, V.X), FMath::Max(Y, V.Y)); }
	TVector2 ClampAxes(T MinAxisVal, T MaxAxisVal) const
	{
		// One interval serves both axes: (-2, 7) clamped to 0 and 5 becomes (0, 5).
		return TVector2(FMath::Clamp(X, MinAxisVal, MaxAxisVal), FMath::Clamp(Y, MinAxisVal, MaxAxisVal));
	}
	// Infinite components count as well as NaN, since the test is for finiteness.
	bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }

	// Nearest integer point, halves up.
	FIntPoint IntPoint() const { return FIntPoint(FMath::RoundToInt(X), FMath::RoundToInt(Y)); }

	// "X=1.000 Y=2.000"
	FString ToString() const { return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), double(X), double(Y)); }
};

template <typename T> inline constexpr TVector2<T> TVector2<T>::ZeroVector(0, 0);
// Both components are 1, so its length is about 1.414; do not use it as a normalised direction.
template <typename T> inline constexpr TVector2<T> TVector2<T>::UnitVector(1, 1);

using FVector2D = TVector2<double>;
using FVector2f = TVector2<float>;

template <typename T>
uint32 GetTypeHash(const TVector2<T>& V)
{
	// Takes in just X and Y, the values operator== compares; hashing anything more could give
	// equal vectors different hashes.
	return HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y));
}
