// Meshes, mesh actors and traces for the mesh library tests.
#pragma once

#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Core/Misc/FileHelper.h"
#include "Core/String/String.h"
#include "Engine/Collision/BodySetup.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"
#include "Physics/Queries/CollisionProfile.h"

namespace MeshTest
{
	using CoreFrameworkTest::LoadProjectCollisionProfiles;

	// A closed cube of 2 * HalfSize around the origin, faces pointing out.
	inline UStaticMesh* MakeCubeMesh(UObject* Outer, float HalfSize = 50.f)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer, UStaticMesh::StaticClass());
		const float H = HalfSize;
		const TArray<FVector3f> Vertices = {FVector3f(-H, -H, -H), FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(-H, H, -H),
			FVector3f(-H, -H, H), FVector3f(H, -H, H), FVector3f(H, H, H), FVector3f(-H, H, H)};
		const TArray<int32> Indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
		Mesh->SetGeometry(Vertices, Indices);
		return Mesh;
	}

	// A registered mesh component of the actor at a location (the root when the actor has none).
	template <class ComponentType = UStaticMeshComponent>
	ComponentType* AddMeshComponent(AActor* Actor, UStaticMesh* Mesh, const FVector& Location = FVector(0.0, 0.0, 0.0))
	{
		ComponentType* Component = NewObject<ComponentType>(Actor, ComponentType::StaticClass());
		if (Actor->GetRootComponent() == nullptr)
		{
			Actor->SetRootComponent(Component);
		}
		else
		{
			Component->SetupAttachment(Actor->GetRootComponent());
		}
		Component->SetStaticMesh(Mesh);
		Component->RegisterComponent();
		Component->SetWorldLocation(Location);
		return Component;
	}

	// The blocking hit of a complex visibility line trace; bBlockingHit false when nothing blocks.
	inline FHitResult Trace(UWorld* World, const FVector& Start, const FVector& End)
	{
		FHitResult Hit;
		World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, FCollisionQueryParams(FName(TEXT("MeshTest")), true));
		return Hit;
	}
}
