// TVector<T>: three-component vectors; FVector (double, the world's coordinates) and FVector3f
// (float, for data stored in single precision).
//
// Axes: X forward, Y right, Z up. Provides arithmetic (component-wise * and /), dot (|) and
// cross (^) products, the safe-normal rule (squared size below the tolerance gives zero, exactly 1
// is kept as it is), distances, orientation helpers, hashing and text. Leaves out SIMD, swizzles,
// spherical coordinates and plane helpers.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector2D.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"

#include <type_traits>

struct FRotator;
struct FQuat;

template <typename T>
struct TVector
{
	static_assert(std::is_floating_point_v<T>, "TVector holds float or double");

	using FReal = T;

	T X = 0;
	T Y = 0;
	T Z = 0;

	static const TVector ZeroVector;
	static const TVector OneVector;
	static const TVector UpVector;
	static const TVector DownVector;
	static const TVector ForwardVector;
	static const TVector BackwardVector;
	static const TVector RightVector;
	static const TVector LeftVector;
	static const TVector XAxisVector;
	static const TVector YAxisVector;
	static const TVector ZAxisVector;

	constexpr TVector() = default;
	constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
	explicit constexpr TVector(T InF) : X(InF), Y(InF), Z(InF) {}
	explicit constexpr TVector(EForceInit) {}
	explicit constexpr TVector(const FIntVector& V) : X(T(V.X)), Y(T(V.Y)), Z(T(V.Z)) {}
	explicit constexpr TVector(const FIntPoint& P) : X(T(P.X)), Y(T(P.Y)), Z(0) {}
	constexpr TVector(const TVector2<T>& V, T InZ) : X(V.X), Y(V.Y), Z(InZ) {}
	// Between precisions the conversion is explicit: narrowing to float loses world precision.
	template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
	explicit constexpr TVector(const TVector<U>& V) : X(T(V.X)), Y(T(V.Y)), Z(T(V.Z)) {}

	// ---- arithmetic --------------------------------------------------------------------------

	constexpr TVector operator+(const TVector& V) const { return TVector(X + V.X, Y + V.Y, Z + V.Z); }
	constexpr TVector operator-(const TVector& V) const { return TVector(X - V.X, Y - V.Y, Z - V.Z); }
	constexpr TVector operator*(const TVector& V) const { return TVector(X * V.X, Y * V.Y, Z * V.Z); }
	constexpr TVector operator/(const TVector& V) const { return TVector(X / V.X, Y / V.Y, Z / V.Z); }
	constexpr TVector operator+(T Bias) const { return TVector(X + Bias, Y + Bias, Z + Bias); }
	constexpr TVector operator-(T Bias) const { return TVector(X - Bias, Y - Bias, Z - Bias); }
	constexpr TVector operator*(T Scale) const { return TVector(X * Scale, Y * Scale, Z * Scale); }
	constexpr TVector operator/(T Scale) const { return TVector(X / Scale, Y / Scale, Z / Scale); }
	constexpr TVector operator-() const { return TVector(-X, -Y, -Z); }

	// Dot product.
	constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	// Cross product.
	constexpr TVector operator^(const TVector& V) const
	{
		return TVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
	}

	TVector& operator+=(const TVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
	TVector& operator-=(const TVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
	TVector& operator*=(const TVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
	TVector& operator/=(const TVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }
	TVector& operator*=(T Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
	TVector& operator/=(T Scale) { X /= Scale; Y /= Scale; Z /= Scale; return *this; }

	// Exact comparison; use Equals for a tolerance.
	constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const TVector& V) const { return !(*this == V); }

	T& operator[](int32 Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
	T operator[](int32 Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

	template <typename S, std::enable_if_t<std::is_arithmetic_v<S>, int> = 0>
	friend constexpr TVector operator*(S Scale, const TVector& V)
	{
		return V * T(Scale);
	}

	void Set(T InX, T InY, T InZ)
	{
		X = InX;
		Y = InY;
		Z = InZ;
	}

	static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }
	static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }

	// ---- comparisons -------------------------------------------------------------------------

	constexpr bool Equals(const TVector& V, T Tolerance = T(UE_DOUBLE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
	}
	constexpr bool AllComponentsEqual(T Tolerance = T(UE_DOUBLE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
	}
	// Every component within Tolerance of zero.
	constexpr bool IsNearlyZero(T Tolerance = T(UE_DOUBLE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
	}
	constexpr bool IsZero() const { return X == T(0) && Y == T(0) && Z == T(0); }
	bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < T(UE_THRESH_VECTOR_NORMALIZED); }
	bool IsUnit(T LengthSquaredTolerance = T(UE_DOUBLE_KINDA_SMALL_NUMBER)) const
	{
		return FMath::Abs(T(1) - SizeSquared()) < LengthSquaredTolerance;
	}
	bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }

	// ---- sizes and normals -------------------------------------------------------------------

	constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
	T Size() const { return FMath::Sqrt(SizeSquared()); }
	T Length() const { return Size(); }
	constexpr T SquaredLength() const { return SizeSquared(); }
	constexpr T SizeSquared2D() const { return X * X + Y * Y; }
	T Size2D() const { return FMath::Sqrt(SizeSquared2D()); }

	// Unit vector in the same direction. A squared size of exactly 1 is returned as it is; below
	// Tolerance (on the squared size) the result is ResultIfZero; otherwise the vector divided by
	// its length.
	TVector GetSafeNormal(T Tolerance = T(UE_DOUBLE_SMALL_NUMBER), const TVector& ResultIfZero = ZeroVector) const
	{
		const T SquareSum = SizeSquared();
		if (SquareSum == T(1))
		{
			return *this;
		}
		if (SquareSum < Tolerance)
		{
			return ResultIfZero;
		}
		const T Len = FMath::Sqrt(SquareSum);
		return TVector(X / Len, Y / Len, Z / Len);
	}

	// The same rule on X and Y only; Z of the result is 0.
	TVector GetSafeNormal2D(T Tolerance = T(UE_DOUBLE_SMALL_NUMBER), const TVector& ResultIfZero = ZeroVector) const
	{
		const T SquareSum = SizeSquared2D();
		if (SquareSum == T(1))
		{
			return TVector(X, Y, T(0));
		}
		if (SquareSum < Tolerance)
		{
			return ResultIfZero;
		}
		const T Len = FMath::Sqrt(SquareSum);
		return TVector(X / Len, Y / Len, T(0));
	}

	// Divides by the length without any check (a zero vector gives NaN).
	TVector GetUnsafeNormal() const
	{
		const T Len = Size();
		return TVector(X / Len, Y / Len, Z / Len);
	}

	// Normalises in place when the squared size is above Tolerance and returns true; otherwise
	// leaves the vector unchanged and returns false.
	bool Normalize(T Tolerance = T(UE_DOUBLE_SMALL_NUMBER))
	{
		const T SquareSum = SizeSquared();
		if (SquareSum > Tolerance)
		{
			const T Len = FMath::Sqrt(SquareSum);
			X /= Len;
			Y /= Len;
			Z /= Len;
			return true;
		}
		return false;
	}

	// Same direction, length at most MaxSize (zero when MaxSize is nearly zero).
	TVector GetClampedToMaxSize(T MaxSize) const
	{
		if (MaxSize < T(UE_DOUBLE_KINDA_SMALL_NUMBER))
		{
			return ZeroVector;
		}
		const T VSq = SizeSquared();
		if (VSq > MaxSize * MaxSize)
		{
			return *this * (MaxSize / FMath::Sqrt(VSq));
		}
		return *this;
	}

	// Same direction, length clamped to [Min, Max]; a zero vector stays zero.
	TVector GetClampedToSize(T MinSize, T MaxSize) const
	{
		const T VecSize = Size();
		if (VecSize < T(UE_DOUBLE_SMALL_NUMBER))
		{
			return ZeroVector;
		}
		const T Clamped = FMath::Clamp(VecSize, MinSize, MaxSize);
		return *this * (Clamped / VecSize);
	}

	// ---- component helpers -------------------------------------------------------------------

	constexpr TVector GetAbs() const { return TVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr T GetMax() const { return FMath::Max3(X, Y, Z); }
	constexpr T GetMin() const { return FMath::Min3(X, Y, Z); }
	constexpr T GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr T GetAbsMin() const { return FMath::Min3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
	constexpr TVector ComponentMin(const TVector& V) const
	{
		return TVector(FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z));
	}
	constexpr TVector ComponentMax(const TVector& V) const
	{
		return TVector(FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z));
	}
	// +1 or -1 per component (zero counts as positive).
	constexpr TVector GetSignVector() const
	{
		return TVector(X >= T(0) ? T(1) : T(-1), Y >= T(0) ? T(1) : T(-1), Z >= T(0) ? T(1) : T(-1));
	}
	TVector BoundToCube(T Radius) const
	{
		return TVector(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
	}
	TVector GridSnap(T GridSize) const
	{
		return TVector(FMath::GridSnap(X, GridSize), FMath::GridSnap(Y, GridSize), FMath::GridSnap(Z, GridSize));
	}

	// ---- distances ---------------------------------------------------------------------------

	static T Dist(const TVector& A, const TVector& B) { return (B - A).Size(); }
	static T Distance(const TVector& A, const TVector& B) { return Dist(A, B); }
	static constexpr T DistSquared(const TVector& A, const TVector& B) { return (B - A).SizeSquared(); }
	static T Dist2D(const TVector& A, const TVector& B) { return (B - A).Size2D(); }
	static T DistXY(const TVector& A, const TVector& B) { return Dist2D(A, B); }
	static constexpr T DistSquared2D(const TVector& A, const TVector& B) { return (B - A).SizeSquared2D(); }
	static constexpr T DistSquaredXY(const TVector& A, const TVector& B) { return DistSquared2D(A, B); }

	// ---- projections and rotations -----------------------------------------------------------

	// Projection onto A (zero when A is zero).
	TVector ProjectOnTo(const TVector& A) const
	{
		const T ASq = A.SizeSquared();
		if (ASq == T(0))
		{
			return ZeroVector;
		}
		return A * ((*this | A) / ASq);
	}
	// Projection onto a unit vector.
	constexpr TVector ProjectOnToNormal(const TVector& Normal) const { return Normal * (*this | Normal); }

	// Rotated by AngleDeg degrees about the unit vector Axis (right-hand rule: rotating
	// ForwardVector by 90 about UpVector gives RightVector).
	TVector RotateAngleAxis(T AngleDeg, const TVector& Axis) const
	{
		const T Rad = FMath::DegreesToRadians(AngleDeg);
		const T S = FMath::Sin(Rad);
		const T C = FMath::Cos(Rad);
		// Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos)
		return *this * C + (Axis ^ *this) * S + Axis * ((Axis | *this) * (T(1) - C));
	}

	// The rotation whose forward axis points along this vector, without roll (Yaw from X and Y,
	// Pitch from the elevation).
	FRotator Rotation() const;
	FRotator ToOrientationRotator() const;
	FQuat ToOrientationQuat() const;

	// "X=1.000 Y=2.000 Z=3.000"
	FString ToString() const
	{
		return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), double(X), double(Y), double(Z));
	}
};

template <typename T> inline constexpr TVector<T> TVector<T>::ZeroVector(0, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::OneVector(1, 1, 1);
template <typename T> inline constexpr TVector<T> TVector<T>::UpVector(0, 0, 1);
template <typename T> inline constexpr TVector<T> TVector<T>::DownVector(0, 0, -1);
template <typename T> inline constexpr TVector<T> TVector<T>::ForwardVector(1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::BackwardVector(-1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::RightVector(0, 1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::LeftVector(0, -1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::XAxisVector(1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::YAxisVector(0, 1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::ZAxisVector(0, 0, 1);

using FVector = TVector<double>;
using FVector3f = TVector<float>;
using FVector3d = TVector<double>;

template <typename T>
uint32 GetTypeHash(const TVector<T>& V)
{
	return HashCombine(HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y)), GetTypeHash(V.Z));
}

// The orientation helpers above are defined with the rotation types, which build on this header;
// Rotator.h in turn brings in Quat.h, so including any one of the three gives all of them.
#include "Core/Math/Rotator.h"
