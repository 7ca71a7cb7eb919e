/*
 * Keeps triangle, heightfield and simple collision in unscaled component space and produces scaled
 * geometry each time the base class asks for it. The setters store their data first and then call
 * RecreatePhysicsState, which comes back through BuildCollisionGeometry for the body and the
 * bounds. Meshes are held as shared, constant data, so scaling works on a copy and never alters a
 * mesh that another component may hold.
 */
#include "Engine/Collision/CollisionMeshComponent.h"

#include "Physics/PhysicalMaterial.h"
#include "Physics/Scene/PhysicsLog.h"

namespace
{
// Keeps order and length, null entries included, because the mesh's material indices point into
// this array.
TArray<TWeakObjectPtr<UPhysicalMaterial>> ToWeak(const TArray<UPhysicalMaterial*>& Materials)
{
	TArray<TWeakObjectPtr<UPhysicalMaterial>> Result;
	Result.Reserve(Materials.Num());
	for (UPhysicalMaterial* Material : Materials)
	{
		Result.Add(TWeakObjectPtr<UPhysicalMaterial>(Material));
	}
	return Result;
}

// Sizes scale along the element's own axes and its rotation stays as it is. The radius takes the
// smallest axis and the half height takes Z: radius 2 and half height 10 at scale (1, 2, 3) become
// 2 and 30. The radius factor never exceeds the Z factor, so a half height that was at least the
// radius remains so.
FCollisionGeometryElement ScaleElement(const FCollisionGeometryElement& Element, const FVector& Scale)
{
	FCollisionGeometryElement Result = Element;
	Result.Center = Element.Center * Scale;
	const FVector AbsScale = Scale.GetAbs();
	Result.BoxExtent = Element.BoxExtent * AbsScale;
	Result.Radius = Element.Radius * static_cast<float>(AbsScale.GetMin());
	Result.HalfHeight = Element.HalfHeight * static_cast<float>(AbsScale.Z);
	for (FVector& Vertex : Result.ConvexVertices)
	{
		Vertex = Vertex * Scale;
	}
	return Result;
}

// Measures size only: the shape carries no centre, so where the vertices lie relative to the
// component origin is lost.
FCollisionShape MeshBoundsShape(const TSharedPtr<const FCollisionTriangleMesh>& Mesh, const FVector& Scale, float Inflation)
{
	if (!Mesh || Mesh->Vertices.Num() == 0)
	{
		return FCollisionShape::LineShape();
	}
	// Starting from the opposite extremes makes the first vertex set both corners.
	FVector Min(MAX_dbl, MAX_dbl, MAX_dbl);
	FVector Max(-MAX_dbl, -MAX_dbl, -MAX_dbl);
	for (const FVector3f& Vertex : Mesh->Vertices)
	{
		const FVector Point = FVector(Vertex.X, Vertex.Y, Vertex.Z) * Scale;
		Min = Min.ComponentMin(Point);
		Max = Max.ComponentMax(Point);
	}
	// Vertices from -10 to 30 on X give a half extent of 20, or 22 with an inflation of 2. The
	// clamp below stops a large negative inflation from producing a negative extent.
	const FVector Extent = (Max - Min) * 0.5 + FVector(Inflation, Inflation, Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector(0.0, 0.0, 0.0)));
}
} // namespace

TSharedPtr<const FCollisionTriangleMesh> ScaleCollisionMesh(const TSharedPtr<const FCollisionTriangleMesh>& Mesh, const FVector& Scale)
{
	// Returns the same pointer without copying, so callers must not assume they own the result.
	if (!Mesh || Scale.Equals(FVector(1.0, 1.0, 1.0), 1.e-6))
	{
		return Mesh;
	}
	TSharedPtr<FCollisionTriangleMesh> Scaled = MakeShared<FCollisionTriangleMesh>(*Mesh);
	for (FVector3f& Vertex : Scaled->Vertices)
	{
		Vertex = FVector3f(static_cast<float>(Vertex.X * Scale.X), static_cast<float>(Vertex.Y * Scale.Y), static_cast<float>(Vertex.Z * Scale.Z));
	}
	// A mirrored scale turns the winding around; restore it so that face normals keep pointing out.
	if (Scale.X * Scale.Y * Scale.Z < 0.0)
	{
		// Two mirrored axes cancel out and keep the winding. With one or three, each triangle
		// swaps its last two corners, (0, 1, 2) becoming (0, 2, 1).
		for (int32 Index = 0; Index + 2 < Scaled->Indices.Num(); Index += 3)
		{
			std::swap(Scaled->Indices[Index + 1], Scaled->Indices[Index + 2]);
		}
	}
	return Scaled;
}


UCollisionMeshComponent::UCollisionMeshComponent()
{
	Mobility = EComponentMobility::Static;
	BodyInstance.SetCollisionProfileName(FName(TEXT("BlockAll")));
}

bool UCollisionMeshComponent::SetCollisionMesh(const TArray<FVector3f>& Vertices, const TArray<int32>& Indices,
	const TArray<uint16>& MaterialIndices, const TArray<UPhysicalMaterial*>& Materials)
{
	TSharedPtr<FCollisionTriangleMesh> NewMesh = MakeShared<FCollisionTriangleMesh>();
	NewMesh->Vertices = Vertices;
	NewMesh->Indices = Indices;
	NewMesh->MaterialIndices = MaterialIndices;
	NewMesh->Materials = ToWeak(Materials);
	return SetCollisionMeshData(NewMesh);
}

bool UCollisionMeshComponent::SetCollisionMeshData(const TSharedPtr<const FCollisionTriangleMesh>& InMesh)
{
	// Null skips validation and removes the triangles. A bad mesh is refused before anything is
	// stored, so the previous mesh and its body stay in use.
	if (InMesh)
	{
		const TCHAR* Problem = InMesh->Validate();
		if (Problem[0] != 0)
		{
			UE_LOG(LogPhysics, Error, TEXT("%s: collision mesh rejected: %s"), *GetName(), Problem);
			return false;
		}
	}
	Mesh = InMesh;
	RecreatePhysicsState();
	return true;
}

void UCollisionMeshComponent::SetSimpleCollision(const TArray<FCollisionGeometryElement>& InElements)
{
	SimpleElements = InElements;
	RecreatePhysicsState();
}

void UCollisionMeshComponent::AddConvexElement(const TArray<FVector>& Vertices)
{
	// Each call rebuilds the body, so a set of several hulls is cheaper to pass to
	// SetSimpleCollision at once.
	SimpleElements.Add(FCollisionGeometryElement::MakeConvex(Vertices));
	RecreatePhysicsState();
}

void UCollisionMeshComponent::ClearCollision()
{
	// Both sources are emptied before the rebuild, so BuildCollisionGeometry returns false and no
	// new body is added.
	Mesh.Reset();
	SimpleElements.Reset();
	RecreatePhysicsState();
}

FCollisionShape UCollisionMeshComponent::GetCollisionShape(float Inflation) const
{
	return MeshBoundsShape(Mesh, GetComponentTransform().GetScale3D(), Inflation);
}

bool UCollisionMeshComponent::BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const
{
	const FVector Scale = GetComponentTransform().GetScale3D();
	OutDesc.ComplexMesh = ScaleCollisionMesh(Mesh, Scale);
	for (const FCollisionGeometryElement& Element : SimpleElements)
	{
		OutDesc.SimpleElements.Add(ScaleElement(Element, Scale));
	}
	// False tells the caller there is nothing to add, which leaves the component without a body.
	return OutDesc.ComplexMesh || OutDesc.SimpleElements.Num() > 0;
}

UHeightfieldComponent::UHeightfieldComponent()
{
	Mobility = EComponentMobility::Static;
	BodyInstance.SetCollisionProfileName(FName(TEXT("BlockAll")));
}

bool UHeightfieldComponent::SetHeightfield(int32 NumX, int32 NumY, float CellSize, const TArray<float>& Heights,
	const TArray<uint16>& CellMaterials, const TArray<UPhysicalMaterial*>& Materials)
{
	TSharedPtr<FCollisionTriangleMesh> NewMesh = FCollisionTriangleMesh::MakeHeightfield(NumX, NumY, CellSize, Heights, CellMaterials, ToWeak(Materials));
	// On failure the earlier heightfield and its body are left untouched.
	if (!NewMesh)
	{
		return false;
	}
	Mesh = NewMesh;
	RecreatePhysicsState();
	return true;
}

FCollisionShape UHeightfieldComponent::GetCollisionShape(float Inflation) const
{
	return MeshBoundsShape(Mesh, GetComponentTransform().GetScale3D(), Inflation);
}

bool UHeightfieldComponent::BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const
{
	// Only the triangles are filled in; a heightfield contributes no simple elements.
	OutDesc.ComplexMesh = ScaleCollisionMesh(Mesh, GetComponentTransform().GetScale3D());
	return static_cast<bool>(OutDesc.ComplexMesh);
}
