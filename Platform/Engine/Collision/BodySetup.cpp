/*
 * Turns authored collision shapes into the geometry elements a collision scene takes, with the
 * scale already multiplied in. GetCollisionElements appends the usable elements to the caller's
 * array, list by list, so an index there need not match an index in the source lists. Loading is a
 * separate step that rebuilds derived state: hull boxes from their vertices and body settings from
 * the profile name.
 */
#include "Engine/Collision/BodySetup.h"

#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
// Scaled radii and half extents must exceed this, so a zero scale on one axis drops a box instead
// of leaving a flat one.
constexpr float MinElementSize = 1.e-4f;

// Expects absolute values, since a negative axis would win the minimum. Scale (2, 3, 5) gives 2,
// which keeps the capsule's cross-section round.
float HorizontalScale(const FVector& AbsScale)
{
	return static_cast<float>(std::min(AbsScale.X, AbsScale.Y));
}

/** Points on a sphere, enough for a hull that stays within a few percent of the true surface. */
void AddSpherePoints(const FVector& Center, float Radius, TArray<FVector>& OutPoints)
{
	constexpr int32 Rings = 6;
	constexpr int32 Segments = 12;
	OutPoints.Add(Center + FVector(0.0, 0.0, Radius));
	OutPoints.Add(Center - FVector(0.0, 0.0, Radius));
	// The poles are already in, so rings run from 1 to 5: 2 + 5 * 12 = 62 points. Ring 0 would
	// only repeat the top pole twelve times.
	for (int32 Ring = 1; Ring < Rings; ++Ring)
	{
		const double Polar = UE_PI * Ring / Rings;
		for (int32 Segment = 0; Segment < Segments; ++Segment)
		{
			const double Azimuth = 2.0 * UE_PI * Segment / Segments;
			OutPoints.Add(Center + FVector(std::sin(Polar) * std::cos(Azimuth), std::sin(Polar) * std::sin(Azimuth), std::cos(Polar)) * Radius);
		}
	}
}
} // namespace

void FKConvexElem::UpdateElemBox()
{
	ElemBox = FBox(ForceInit);
	for (const FVector& Vertex : VertexData)
	{
		ElemBox += Vertex;
	}
}

void FKAggregateGeom::EmptyElements()
{
	SphereElems.Reset();
	BoxElems.Reset();
	SphylElems.Reset();
	ConvexElems.Reset();
	TaperedCapsuleElems.Reset();
}

void FKAggregateGeom::GetCollisionElements(const FVector& Scale, TArray<FCollisionGeometryElement>& OutElements) const
{
	// Sizes use the absolute scale and centres the signed one, so a mirrored element changes sides
	// but keeps positive dimensions.
	const FVector AbsScale = Scale.GetAbs();
	for (const FKSphereElem& Sphere : SphereElems)
	{
		const float Radius = Sphere.Radius * static_cast<float>(AbsScale.GetMin());
		if (Radius > MinElementSize)
		{
			OutElements.Add(FCollisionGeometryElement::MakeSphere(Radius, Sphere.Center * Scale));
		}
	}
	for (const FKBoxElem& Box : BoxElems)
	{
		const FVector HalfExtent = FVector(Box.X, Box.Y, Box.Z) * 0.5 * AbsScale;
		if (HalfExtent.X > MinElementSize && HalfExtent.Y > MinElementSize && HalfExtent.Z > MinElementSize)
		{
			OutElements.Add(FCollisionGeometryElement::MakeBox(HalfExtent, Box.Center * Scale, Box.Rotation.Quaternion()));
		}
	}
	for (const FKSphylElem& Sphyl : SphylElems)
	{
		const float Radius = Sphyl.Radius * HorizontalScale(AbsScale);
		if (Radius > MinElementSize)
		{
			// The half height includes the end cap: length 10 and radius 2 at scale (1, 1, 3) give
			// 15 + 2 = 17. A negative length counts as zero and leaves a sphere.
			const float HalfHeight = std::max(0.f, Sphyl.Length) * 0.5f * static_cast<float>(AbsScale.Z) + Radius;
			OutElements.Add(FCollisionGeometryElement::MakeCapsule(Radius, HalfHeight, Sphyl.Center * Scale, Sphyl.Rotation.Quaternion()));
		}
	}
	for (const FKConvexElem& Convex : ConvexElems)
	{
		// Fewer than four points cannot enclose a volume.
		if (Convex.VertexData.Num() < 4)
		{
			continue;
		}
		TArray<FVector> Vertices;
		Vertices.Reserve(Convex.VertexData.Num());
		for (const FVector& Vertex : Convex.VertexData)
		{
			Vertices.Add(Vertex * Scale);
		}
		OutElements.Add(FCollisionGeometryElement::MakeConvex(Vertices));
	}
	for (const FKTaperedCapsuleElem& Tapered : TaperedCapsuleElems)
	{
		const float Radius0 = Tapered.Radius0 * HorizontalScale(AbsScale);
		const float Radius1 = Tapered.Radius1 * HorizontalScale(AbsScale);
		if (Radius0 <= MinElementSize || Radius1 <= MinElementSize)
		{
			continue;
		}
		const FQuat Rotation = Tapered.Rotation.Quaternion();
		const FVector Center = Tapered.Center * Scale;
		// Length is scaled along the element's own axis before rotating, so the Radius0 sphere
		// lands at the rotated top end.
		const FVector HalfAxis = Rotation.RotateVector(FVector(0.0, 0.0, std::max(0.f, Tapered.Length) * 0.5 * AbsScale.Z));
		TArray<FVector> Points;
		AddSpherePoints(Center + HalfAxis, Radius0, Points);
		AddSpherePoints(Center - HalfAxis, Radius1, Points);
		OutElements.Add(FCollisionGeometryElement::MakeConvex(Points));
	}
}

void UBodySetup::PostLoadSettings()
{
	for (FKConvexElem& Convex : AggGeom.ConvexElems)
	{
		// ElemBox is not among the struct's listed properties, so it has to be derived from
		// VertexData here.
		Convex.UpdateElemBox();
	}
	// Content names only the profile: its settings come from the profile itself. An unknown profile is
	// logged and the settings stay those of the default instance.
	const FName LoadedProfile = DefaultInstance.GetCollisionProfileName();
	// The name has to be read before this reset, which discards every setting the instance held.
	DefaultInstance = FBodyInstance();
	if (!LoadedProfile.IsNone())
	{
		DefaultInstance.SetCollisionProfileName(LoadedProfile);
	}
}
