/*
 * Turns vertex and index arrays into a shared collision mesh plus bounds, and looks after the
 * mesh's body setup and material slots. SetGeometry is the one path by which triangles take
 * effect: callers use it directly, and PostLoad sends the loaded arrays through it, so both meet
 * the same checks. Vertices, Indices, TriangleMesh and the two bounds change together or not at
 * all.
 */
#include "Engine/StaticMesh/StaticMesh.h"

#include "Engine/Collision/BodySetup.h"
#include "Engine/Materials/MaterialInterface.h"
#include "Object/UObject/UObjectGlobals.h"
#include "Physics/Queries/CollisionProfile.h"
#include "Physics/Scene/PhysicsLog.h"

#include <cmath>

KCLASS_DEFINE(UStaticMesh,
	KCLASS_PACKAGE("Engine"),
	KPROPERTY(Vertices, CPF_Edit),
	KPROPERTY(Indices, CPF_Edit),
	KPROPERTY(bGenerateMeshDistanceField, CPF_Edit),
	KPROPERTY(StaticMaterials, CPF_Edit),
	KPROPERTY(BodySetup, CPF_Edit | CPF_InstancedReference),
	KPROPERTY(AssetUserData, CPF_Edit | CPF_InstancedReference))

bool UStaticMesh::SetGeometry(const TArray<FVector3f>& InVertices, const TArray<int32>& InIndices)
{
	// No indices means no mesh: any vertices passed along are dropped and the call succeeds.
	if (InIndices.Num() == 0)
	{
		Vertices.Reset();
		Indices.Reset();
		TriangleMesh.Reset();
		BoundingBox = FBox(ForceInit);
		ExtendedBounds = FBoxSphereBounds();
		return true;
	}
	// Checks run on a separate candidate, and the members are assigned only after it passes, so a
	// rejected call leaves the old geometry intact.
	TSharedPtr<FCollisionTriangleMesh> NewMesh = MakeShared<FCollisionTriangleMesh>();
	NewMesh->Vertices = InVertices;
	NewMesh->Indices = InIndices;
	const TCHAR* Problem = NewMesh->Validate();
	for (const FVector3f& Vertex : InVertices)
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
	for (const FVector3f& Vertex : InVertices)
	{
		NewBox += FVector(Vertex.X, Vertex.Y, Vertex.Z);
	}
	Vertices = InVertices;
	Indices = InIndices;
	TriangleMesh = NewMesh;
	BoundingBox = NewBox;
	ExtendedBounds = FBoxSphereBounds(NewBox);
	return true;
}

void UStaticMesh::CreateBodySetup()
{
	// An existing valid setup is kept with its settings; only a new one gets the profile below.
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

void UStaticMesh::PostLoad()
{
	Super::PostLoad();
	// The copies let the members be emptied first. SetGeometry leaves the mesh as it was on
	// failure, so without the reset malformed arrays would stay in Vertices and Indices.
	const TArray<FVector3f> LoadedVertices = Vertices;
	const TArray<int32> LoadedIndices = Indices;
	Vertices.Reset();
	Indices.Reset();
	SetGeometry(LoadedVertices, LoadedIndices);
	if (IsValid(BodySetup))
	{
		BodySetup->PostLoadSettings();
	}
}

UMaterialInterface* UStaticMesh::GetMaterial(int32 MaterialIndex) const
{
	return StaticMaterials.IsValidIndex(MaterialIndex) ? StaticMaterials[MaterialIndex].MaterialInterface : nullptr;
}

int32 UStaticMesh::GetMaterialIndex(FName MaterialSlotName) const
{
	for (int32 Index = 0; Index < StaticMaterials.Num(); ++Index)
	{
		if (StaticMaterials[Index].MaterialSlotName == MaterialSlotName)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

bool UStaticMesh::CheckData(FString& OutError) const
{
	for (int32 Index = 0; Index < StaticMaterials.Num(); ++Index)
	{
		const FName Name = StaticMaterials[Index].MaterialSlotName;
		// GetMaterialIndex returns the first slot with a name, so a later duplicate finds a
		// different index: in slots A, B, A, index 2 gets 0 back. Unnamed slots may repeat.
		if (!Name.IsNone() && GetMaterialIndex(Name) != Index)
		{
			OutError = FString::Printf(TEXT("material slot '%s' is named twice"), *Name.ToString());
			return false;
		}
	}
	return true;
}

EDataValidationResult UStaticMesh::IsDataValid(FDataValidationContext& Context) const
{
	FString Error;
	const bool bValid = CheckData(Error);
	return ReportDataCheck(bValid, Error, Context);
}
