// FBox: an axis-aligned box (double) with a validity flag.
//
// A default or ForceInit box is empty (IsValid false) and grows to hold the points and boxes
// added to it. Point tests come in two kinds: IsInside excludes the faces, IsInsideOrOn includes
// them. Box tests (Intersect, Overlap) count touching faces as intersecting. An empty box
// intersects nothing and contains nothing. Leaves out oriented boxes and 2D boxes.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

struct FBox
{
	FVector Min = FVector::ZeroVector;
	FVector Max = FVector::ZeroVector;
	bool IsValid = false;

	// The empty box.
	constexpr FBox() = default;
	explicit constexpr FBox(EForceInit) {}
	// The box from InMin to InMax (valid, even when a component of InMin exceeds InMax).
	constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(true) {}
	// The smallest box holding the points (empty for no points).
	FBox(const FVector* Points, int32 Count)
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			*this += Points[Index];
		}
	}

	// The box centred on Origin reaching Extent out on each axis.
	static constexpr FBox BuildAABB(const FVector& Origin, const FVector& Extent)
	{
		return FBox(Origin - Extent, Origin + Extent);
	}

	// ---- growing -----------------------------------------------------------------------------

	FBox& operator+=(const FVector& Point)
	{
		if (IsValid)
		{
			Min = Min.ComponentMin(Point);
			Max = Max.ComponentMax(Point);
		}
		else
		{
			Min = Point;
			Max = Point;
			IsValid = true;
		}
		return *this;
	}
	FBox& operator+=(const FBox& Other)
	{
		if (!Other.IsValid)
		{
			return *this;
		}
		if (IsValid)
		{
			Min = Min.ComponentMin(Other.Min);
			Max = Max.ComponentMax(Other.Max);
		}
		else
		{
			*this = Other;
		}
		return *this;
	}
	FBox operator+(const FVector& Point) const { return FBox(*this) += Point; }
	FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }

	// Exact comparison of the corners (the validity flag takes no part).
	bool operator==(const FBox& Other) const { return Min == Other.Min && Max == Other.Max; }
	bool operator!=(const FBox& Other) const { return !(*this == Other); }
	bool Equals(const FBox& Other, double Tolerance = UE_DOUBLE_KINDA_SMALL_NUMBER) const
	{
		return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance);
	}

	// ---- measures ----------------------------------------------------------------------------

	constexpr FVector GetCenter() const { return (Min + Max) * 0.5; }
	// Half the size on each axis.
	constexpr FVector GetExtent() const { return (Max - Min) * 0.5; }
	constexpr FVector GetSize() const { return Max - Min; }
	constexpr double GetVolume() const { return (Max.X - Min.X) * (Max.Y - Min.Y) * (Max.Z - Min.Z); }
	void GetCenterAndExtents(FVector& Center, FVector& Extents) const
	{
		Extents = GetExtent();
		Center = Min + Extents;
	}

	// ---- tests -------------------------------------------------------------------------------

	// Strictly inside: a point on a face is outside.
	bool IsInside(const FVector& P) const
	{
		return IsValid && P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
	}
	// Inside or on a face.
	bool IsInsideOrOn(const FVector& P) const
	{
		return IsValid && P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z;
	}
	// Both corners of Other strictly inside this box.
	bool IsInside(const FBox& Other) const { return Other.IsValid && IsInside(Other.Min) && IsInside(Other.Max); }
	// The same tests on X and Y only.
	bool IsInsideXY(const FVector& P) const
	{
		return IsValid && P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y;
	}
	bool IsInsideOrOnXY(const FVector& P) const
	{
		return IsValid && P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y;
	}

	// True when the boxes share any point, faces included.
	bool Intersect(const FBox& Other) const
	{
		if (!IsValid || !Other.IsValid)
		{
			return false;
		}
		return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y ||
			Min.Z > Other.Max.Z || Other.Min.Z > Max.Z);
	}
	bool IntersectXY(const FBox& Other) const
	{
		if (!IsValid || !Other.IsValid)
		{
			return false;
		}
		return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
	}

	// The common part of the two boxes; the empty box when they do not intersect.
	FBox Overlap(const FBox& Other) const
	{
		if (!Intersect(Other))
		{
			return FBox();
		}
		return FBox(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
	}

	// The point of the box nearest to P (P itself when inside).
	FVector GetClosestPointTo(const FVector& P) const
	{
		return FVector(FMath::Clamp(P.X, Min.X, Max.X), FMath::Clamp(P.Y, Min.Y, Max.Y), FMath::Clamp(P.Z, Min.Z, Max.Z));
	}
	// Squared distance from P to the box (0 inside).
	double ComputeSquaredDistanceToPoint(const FVector& P) const { return FVector::DistSquared(GetClosestPointTo(P), P); }

	// ---- derived boxes -----------------------------------------------------------------------

	FBox ExpandBy(double W) const { return Derived(Min - FVector(W), Max + FVector(W)); }
	FBox ExpandBy(const FVector& V) const { return Derived(Min - V, Max + V); }
	FBox ExpandBy(const FVector& Neg, const FVector& Pos) const { return Derived(Min - Neg, Max + Pos); }
	FBox ShiftBy(const FVector& Offset) const { return Derived(Min + Offset, Max + Offset); }
	FBox MoveTo(const FVector& Destination) const
	{
		const FVector Offset = Destination - GetCenter();
		return Derived(Min + Offset, Max + Offset);
	}

	// The axis-aligned box around this box's eight corners after the transform.
	FBox TransformBy(const FTransform& M) const
	{
		if (!IsValid)
		{
			return FBox();
		}
		FBox Result;
		for (int32 Corner = 0; Corner < 8; ++Corner)
		{
			const FVector P((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
			Result += M.TransformPosition(P);
		}
		return Result;
	}

	// "IsValid=true, Min=(X=0.000 Y=0.000 Z=0.000), Max=(X=1.000 Y=1.000 Z=1.000)"
	FString ToString() const
	{
		return FString::Printf(TEXT("IsValid=%s, Min=(%s), Max=(%s)"), IsValid ? TEXT("true") : TEXT("false"),
			*Min.ToString(), *Max.ToString());
	}

private:
	// A box derived from this one keeps its validity.
	FBox Derived(const FVector& InMin, const FVector& InMax) const
	{
		FBox Result(InMin, InMax);
		Result.IsValid = IsValid;
		return Result;
	}
};
