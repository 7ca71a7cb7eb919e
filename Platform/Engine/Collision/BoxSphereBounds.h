// FBoxSphereBounds: a box (origin and extent) and the radius of the sphere around it with the same
// origin, the form in which components cache their world bounds.
// Leaves out: transforming bounds (components recompute theirs), sphere-only construction and unions.
#pragma once

#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"

struct FBoxSphereBounds
{
	FVector Origin = FVector(0.0, 0.0, 0.0);
	FVector BoxExtent = FVector(0.0, 0.0, 0.0);
	double SphereRadius = 0.0;

	FBoxSphereBounds() = default;
	FBoxSphereBounds(const FVector& InOrigin, const FVector& InBoxExtent, double InSphereRadius)
		: Origin(InOrigin), BoxExtent(InBoxExtent), SphereRadius(InSphereRadius)
	{
	}
	/** The bounds of a valid box; zero bounds at the origin for an invalid one. */
	explicit FBoxSphereBounds(const FBox& Box)
	{
		if (Box.IsValid)
		{
			Origin = Box.GetCenter();
			BoxExtent = Box.GetExtent();
			SphereRadius = BoxExtent.Size();
		}
	}

	FBox GetBox() const { return FBox(Origin - BoxExtent, Origin + BoxExtent); }
	bool Equals(const FBoxSphereBounds& Other, double Tolerance = 1.e-4) const
	{
		return Origin.Equals(Other.Origin, Tolerance) && BoxExtent.Equals(Other.BoxExtent, Tolerance)
			&& FMath::Abs(SphereRadius - Other.SphereRadius) <= Tolerance;
	}
};
