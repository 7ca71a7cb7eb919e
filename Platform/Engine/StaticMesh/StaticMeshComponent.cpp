/*
 * Places one static mesh in the world and derives collision geometry, bounds and default materials
 * from it. The same helpers serve the instanced subclass: BuildMeshGeometry and GetScaledMeshBox
 * take the scale as an argument, so they work for the component or for a single instance. Reads of
 * the mesh go through GetStaticMesh, so a mesh that is no longer valid behaves like none.
 */
#include "Engine/StaticMesh/StaticMeshComponent.h"

#include "Engine/Collision/BodySetup.h"
#include "Engine/Collision/CollisionMeshComponent.h"
#include "Engine/StaticMesh/StaticMesh.h"
#include "Physics/Queries/CollisionProfile.h"

UStaticMeshComponent::UStaticMeshComponent()
{
	BodyInstance.SetCollisionProfileName(UCollisionProfile::BlockAllDynamic_ProfileName());
}

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	// The return value tells overrides whether anything changed, so they can skip their own
	// follow-up work.
	if (StaticMesh.Get() == NewMesh)
	{
		return false;
	}
	// Must come before the calls below, since rebuilding the physics state and the bounds reads
	// the new mesh.
	StaticMesh = NewMesh;
	MarkRenderStateDirty();
	RecreatePhysicsState();
	UpdateBounds();
	return true;
}

UStaticMesh* UStaticMeshComponent::GetStaticMesh() const
{
	UStaticMesh* Mesh = StaticMesh.Get();
	return IsValid(Mesh) ? Mesh : nullptr;
}

bool UStaticMeshComponent::BuildMeshGeometry(const FVector& Scale, FCollisionBodyDesc& OutDesc) const
{
	const UStaticMesh* Mesh = GetStaticMesh();
	if (Mesh == nullptr)
	{
		return false;
	}
	OutDesc.ComplexMesh = ScaleCollisionMesh(Mesh->GetTriangleMesh(), Scale);
	if (const UBodySetup* Setup = Mesh->GetBodySetup(); IsValid(Setup))
	{
		Setup->AggGeom.GetCollisionElements(Scale, OutDesc.SimpleElements);
		// The mesh's trace flag applies only while the component leaves its own at CTF_UseDefault.
		if (TraceFlag == CTF_UseDefault)
		{
			OutDesc.TraceFlag = Setup->CollisionTraceFlag;
		}
	}
	// Either kind of geometry is enough for a body; false tells the caller there is nothing to
	// add.
	return OutDesc.ComplexMesh || OutDesc.SimpleElements.Num() > 0;
}

bool UStaticMeshComponent::BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const
{
	return BuildMeshGeometry(GetComponentTransform().GetScale3D(), OutDesc);
}

FBox UStaticMeshComponent::GetScaledMeshBox(const FVector& Scale) const
{
	const UStaticMesh* Mesh = GetStaticMesh();
	if (Mesh == nullptr)
	{
		return FBox(ForceInit);
	}
	FBox Local = Mesh->GetBoundingBox();
	// A mesh without triangles falls back to the box of its simple collision elements, taken at
	// unit scale because Scale is applied further down.
	if (!Local.IsValid)
	{
		FCollisionBodyDesc Desc;
		if (const UBodySetup* Setup = Mesh->GetBodySetup(); IsValid(Setup))
		{
			Setup->AggGeom.GetCollisionElements(FVector(1.0, 1.0, 1.0), Desc.SimpleElements);
		}
		Local = GetCollisionBodyDescLocalBox(Desc);
		if (!Local.IsValid)
		{
			return Local;
		}
	}
	// A negative scale swaps the ends, so they are sorted again: X from -10 to 30 at scale -2
	// gives 20 and -60, and the box runs from -60 to 20.
	const FVector A = Local.Min * Scale;
	const FVector B = Local.Max * Scale;
	return FBox(A.ComponentMin(B), A.ComponentMax(B));
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const FBox Scaled = GetScaledMeshBox(LocalToWorld.GetScale3D());
	if (!Scaled.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(0.0, 0.0, 0.0), 0.0);
	}
	return FBoxSphereBounds(TransformBoxNoScale(Scaled, LocalToWorld));
}

FCollisionShape UStaticMeshComponent::GetCollisionShape(float Inflation) const
{
	const FBox Scaled = GetScaledMeshBox(GetComponentTransform().GetScale3D());
	if (!Scaled.IsValid)
	{
		return FCollisionShape::LineShape();
	}
	// A negative Inflation shrinks the box, but no extent drops below zero: 5 with an inflation of
	// -8 gives -3, which becomes 0.
	const FVector Extent = Scaled.GetExtent() + FVector(Inflation, Inflation, Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector(0.0, 0.0, 0.0)));
}

UMaterialInterface* UStaticMeshComponent::GetDefaultMaterial(int32 ElementIndex) const
{
	const UStaticMesh* Mesh = GetStaticMesh();
	return Mesh ? Mesh->GetMaterial(ElementIndex) : nullptr;
}

int32 UStaticMeshComponent::GetNumDefaultMaterials() const
{
	const UStaticMesh* Mesh = GetStaticMesh();
	return Mesh ? Mesh->GetStaticMaterials().Num() : 0;
}

FName UStaticMeshComponent::GetDefaultMaterialSlotName(int32 ElementIndex) const
{
	const UStaticMesh* Mesh = GetStaticMesh();
	return Mesh && Mesh->GetStaticMaterials().IsValidIndex(ElementIndex) ? Mesh->GetStaticMaterials()[ElementIndex].MaterialSlotName : NAME_None;
}
