/*
 * Checks a static mesh's simple collision for elements too small to be usable. It validates the
 * mesh and its body setup, then walks each kind of element and returns false at the first one that
 * is too small. Only the two validity failures are logged; a bad element is reported by the return
 * value alone.
 */
#include "KestruneGame/FunctionLibraries/KestruneBlueprintValidationLibrary.h"

#include "Core/Logging/Log.h"
#include "Engine/Collision/BodySetup.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "KestruneGame/System/KestruneLogChannels.h"

namespace
{
	constexpr double MinimumSize = 0.0001;
}

bool UKestruneBlueprintValidationLibrary::CheckCollisionBounds(const UStaticMesh* MeshToValidate)
{
	if (!IsValid(MeshToValidate))
	{
		UE_LOG(LogKestrune, Error, TEXT("Invalid mesh supplied to %s"), TEXT("UKestruneBlueprintValidationLibrary::CheckCollisionBounds"));
		return false;
	}
	const UBodySetup* BodySetup = MeshToValidate->GetBodySetup();
	if (!IsValid(BodySetup))
	{
		UE_LOG(LogKestrune, Error, TEXT("%s  BodySetup is invalid"), *MeshToValidate->GetName());
		return false;
	}

	// With no simple elements the loops do nothing and the mesh passes.
	const FKAggregateGeom& Geometry = BodySetup->AggGeom;
	for (const FKSphereElem& Sphere : Geometry.SphereElems)
	{
		// Written as a negated greater-than, here and below, so that NaN fails too; a plain
		// less-or-equal test would let it through.
		if (!(Sphere.Radius > MinimumSize))
		{
			return false;
		}
	}
	for (const FKConvexElem& Convex : Geometry.ConvexElems)
	{
		// One short axis is enough: a flat hull has no volume.
		const FBox& Box = Convex.ElemBox;
		// A box that was never set counts as size zero, so its hull fails instead of being
		// measured from meaningless corners.
		const FVector Size = Box.IsValid ? Box.Max - Box.Min : FVector(0.0, 0.0, 0.0);
		if (!(Size.X > MinimumSize) || !(Size.Y > MinimumSize) || !(Size.Z > MinimumSize))
		{
			return false;
		}
	}
	for (const FKBoxElem& Box : Geometry.BoxElems)
	{
		if (!(Box.X > MinimumSize) || !(Box.Y > MinimumSize) || !(Box.Z > MinimumSize))
		{
			return false;
		}
	}
	for (const FKSphylElem& Capsule : Geometry.SphylElems)
	{
		if (!(Capsule.Radius > MinimumSize))
		{
			return false;
		}
	}
	for (const FKTaperedCapsuleElem& Tapered : Geometry.TaperedCapsuleElems)
	{
		// Both ends must have size, so a taper down to a point fails.
		if (!(Tapered.Radius0 > MinimumSize) || !(Tapered.Radius1 > MinimumSize))
		{
			return false;
		}
	}
	return true;
}
