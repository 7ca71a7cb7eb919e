// The query shape of sweeps and overlaps: line, box, sphere or capsule (Z-up), in single precision.
// Leaves out: scaled or rotated variants (the query rotation is passed beside the shape).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"

namespace ECollisionShape
{
enum Type : uint8
{
	Line,
	Box,
	Sphere,
	Capsule,
};
}

struct FCollisionShape
{
	ECollisionShape::Type ShapeType = ECollisionShape::Line;

	/** Box half extents; sphere radius in X; capsule radius in X and half height (cap to cap, halved) in Y. */
	float Data[3] = {0.f, 0.f, 0.f};

	static constexpr float MinBoxExtent() { return 1.e-4f; }
	static constexpr float MinSphereRadius() { return 1.e-4f; }
	static constexpr float MinCapsuleRadius() { return 1.e-4f; }
	static constexpr float MinCapsuleAxisHalfHeight() { return 1.e-4f; }

	bool IsLine() const { return ShapeType == ECollisionShape::Line; }
	bool IsBox() const { return ShapeType == ECollisionShape::Box; }
	bool IsSphere() const { return ShapeType == ECollisionShape::Sphere; }
	bool IsCapsule() const { return ShapeType == ECollisionShape::Capsule; }

	/** True for a line and for shapes too small to sweep: queries then run as line traces. */
	bool IsNearlyZero() const
	{
		switch (ShapeType)
		{
		case ECollisionShape::Box:
			return Data[0] <= MinBoxExtent() && Data[1] <= MinBoxExtent() && Data[2] <= MinBoxExtent();
		case ECollisionShape::Sphere:
			return Data[0] <= MinSphereRadius();
		case ECollisionShape::Capsule:
			return Data[0] <= MinCapsuleRadius();
		default:
			return true;
		}
	}

	FVector GetBox() const { return FVector(Data[0], Data[1], Data[2]); }
	float GetSphereRadius() const { return Data[0]; }
	float GetCapsuleRadius() const { return Data[0]; }
	float GetCapsuleHalfHeight() const { return Data[1]; }
	/** Half length of the capsule's segment between the centres of its two caps. */
	float GetCapsuleAxisHalfLength() const { return Data[1] > Data[0] ? Data[1] - Data[0] : 0.f; }

	/** Half extents of the shape's axis-aligned bounds in its own frame. */
	FVector GetExtent() const
	{
		switch (ShapeType)
		{
		case ECollisionShape::Box:
			return GetBox();
		case ECollisionShape::Sphere:
			return FVector(Data[0], Data[0], Data[0]);
		case ECollisionShape::Capsule:
			return FVector(Data[0], Data[0], Data[1] > Data[0] ? Data[1] : Data[0]);
		default:
			return FVector(0.0, 0.0, 0.0);
		}
	}

	void SetBox(const FVector& HalfExtent)
	{
		ShapeType = ECollisionShape::Box;
		Data[0] = static_cast<float>(HalfExtent.X);
		Data[1] = static_cast<float>(HalfExtent.Y);
		Data[2] = static_cast<float>(HalfExtent.Z);
	}
	void SetSphere(float Radius)
	{
		ShapeType = ECollisionShape::Sphere;
		Data[0] = Radius;
		Data[1] = Data[2] = 0.f;
	}
	/** A half height below the radius is raised to the radius (the capsule becomes a sphere). */
	void SetCapsule(float Radius, float HalfHeight)
	{
		ShapeType = ECollisionShape::Capsule;
		Data[0] = Radius;
		Data[1] = HalfHeight < Radius ? Radius : HalfHeight;
		Data[2] = 0.f;
	}

	static FCollisionShape MakeBox(const FVector& HalfExtent)
	{
		FCollisionShape Shape;
		Shape.SetBox(HalfExtent);
		return Shape;
	}
	static FCollisionShape MakeSphere(float Radius)
	{
		FCollisionShape Shape;
		Shape.SetSphere(Radius);
		return Shape;
	}
	static FCollisionShape MakeCapsule(float Radius, float HalfHeight)
	{
		FCollisionShape Shape;
		Shape.SetCapsule(Radius, HalfHeight);
		return Shape;
	}
	/** Extent.X is the radius, Extent.Z the half height. */
	static FCollisionShape MakeCapsule(const FVector& Extent)
	{
		return MakeCapsule(static_cast<float>(Extent.X), static_cast<float>(Extent.Z));
	}

	static const FCollisionShape& LineShape()
	{
		static const FCollisionShape Line;
		return Line;
	}

	bool operator==(const FCollisionShape& Other) const
	{
		return ShapeType == Other.ShapeType && Data[0] == Other.Data[0] && Data[1] == Other.Data[1] && Data[2] == Other.Data[2];
	}
};
