#include "Engine/StaticMesh/StaticMesh.h"

#include "Engine/Collision/BodySetup.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Physics/Queries/CollisionProfile.h"
#include "Physics/Scene/PhysicsLog.h"

#include <cmath>

bool UStaticMesh::SetGeometry(const TArray<FVector3f>& Vertices, const TArray<int32>& Indices)
{
	if (Indices.Num() == 0)
	{
		TriangleMesh.Reset();
		BoundingBox = FBox(ForceInit);
		ExtendedBounds = FBoxSphereBounds();
		return true;
	}
	TSharedPtr<FCollisionTriangleMesh> NewMesh = MakeShared<FCollisionTriangleMesh>();
	NewMesh->Vertices = Vertices;
	NewMesh->Indices = Indices;
	const TCHAR* Problem = NewMesh->Validate();
	for (const FVector3f& Vertex : Vertices)
	{
		if (Problem[0] == 0 && !(std::isfinite(Vertex.X) && std::isfinite(Vertex.Y) && std::isfinite(Vertex.Z)))
		{
			Problem = TEXT("a vertex is not finite");
		}
	}
	if (Problem[0] != 0)
	{
		UE_LOG(LogPhysics, Error, TEXT("%s: mesh geometry rejected: %s"), *GetName(), Problem);
		return false;
	}
	FBox NewBox(ForceInit);
	for (const FVector3f& Vertex : Vertices)
	{
		NewBox += FVector(Vertex.X, Vertex.Y, Vertex.Z);
	}
	TriangleMesh = NewMesh;
	BoundingBox = NewBox;
	ExtendedBounds = FBoxSphereBounds(NewBox);
	return true;
}

void UStaticMesh::CreateBodySetup()
{
	if (IsValid(BodySetup))
	{
		return;
	}
	BodySetup = NewObject<UBodySetup>(this, UBodySetup::StaticClass());
	if (BodySetup != nullptr)
	{
		BodySetup->DefaultInstance.SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName());
	}
}
