// UGX_StaticMeshFunctionLibrary: static-mesh helpers for scripts (category "Static Mesh"): the mesh's
// body instance and collision profile, its distance-field flag, and copying a mesh's settings (profile,
// UGX_StaticMeshActorSettings, UGX_FoliageStaticMeshActorSettings) onto a component. Failures are
// logged in LogStaticMeshFunctionLibrary at Warning.
#pragma once

#include "Core/String/Name.h"
#include "Engine/Collision/BodyInstance.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UStaticMesh;
class UStaticMeshComponent;

class UGX_StaticMeshFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_StaticMeshFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// A copy of the mesh's default body instance; false (logged) for an invalid mesh or body setup.
	static bool GetBodyInstance(const UStaticMesh* StaticMesh, FBodyInstance& OutBodyInstance);
	// The profile name of that body instance; None without one.
	static FName GetCollisionProfileName(const UStaticMesh* StaticMesh);
	// True when that profile name is the custom profile's.
	static bool IsUsingCustomCollisionProfile(const UStaticMesh* StaticMesh);
	// The mesh's build flag asking for a mesh distance field; false (logged) for an invalid mesh.
	static bool GetGenerateMeshDistanceField(const UStaticMesh* StaticMesh);
	// Category "Physics": the body instance's collision settings into the component's body instance.
	static void CopyBodyInstanceToComponent(UStaticMeshComponent* TargetMeshComponent, const FBodyInstance& SourceBodyInstance);
	// The mesh's profile and asset-user-data settings onto the component (both must be valid).
	static void ApplyStaticMeshActorSettings(UStaticMesh* StaticMesh, UStaticMeshComponent* StaticMeshComponent);
};
