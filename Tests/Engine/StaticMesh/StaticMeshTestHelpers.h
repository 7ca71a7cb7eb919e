// Meshes and traces for the static-mesh tests.
#pragma once

#include "Engine/Collision/BodySetup.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Engine/World/World.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"

namespace StaticMeshTest
{
	// A closed cube of 2 * HalfSize around the origin, faces pointing out.
	inline UStaticMesh* MakeCubeMesh(UObject* Outer, float HalfSize)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer, UStaticMesh::StaticClass());
		const float H = HalfSize;
		const TArray<FVector3f> Vertices = {FVector3f(-H, -H, -H), FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(-H, H, -H),
			FVector3f(-H, -H, H), FVector3f(H, -H, H), FVector3f(H, H, H), FVector3f(-H, H, H)};
		const TArray<int32> Indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
		Mesh->SetGeometry(Vertices, Indices);
		return Mesh;
	}

	// The hit of a visibility line trace, simple or complex; Hit.bBlockingHit false when nothing blocks.
	inline FHitResult Trace(UWorld* World, const FVector& Start, const FVector& End, bool bComplex)
	{
		FHitResult Hit;
		FCollisionQueryParams Params(FName(TEXT("StaticMeshTest")), bComplex);
		World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Params);
		return Hit;
	}
}
