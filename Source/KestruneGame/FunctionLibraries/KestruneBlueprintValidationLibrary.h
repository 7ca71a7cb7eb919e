// UKestruneBlueprintValidationLibrary: checks that content validation runs on assets.
#pragma once

#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UStaticMesh;

class UKestruneBlueprintValidationLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneBlueprintValidationLibrary, UBlueprintFunctionLibrary)

public:
	// False (logged in LogKestrune at Error) for an invalid mesh or body setup, and for a mesh with a
	// degenerate simple collision element: a sphere, capsule or tapered capsule radius, a box size or a
	// convex hull's extent along one axis not above 0.0001. A capsule's length is not checked.
	static bool CheckCollisionBounds(const UStaticMesh* MeshToValidate);
};
