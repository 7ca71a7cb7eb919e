// Mesh collision components:
//  - UCollisionMeshComponent takes triangles (vertices, indices, a material index per triangle and the
//    materials) as its complex collision, and optional simple elements (convex hulls, boxes, ...). Complex
//    queries hit the triangles, simple queries the elements; without elements both use the triangles.
//  - UHeightfieldComponent takes a regular grid of heights (with an optional material per cell).
// Both are static and block everything by default ("BlockAll"). The component scale is baked into the
// vertices when the body is built.
#pragma once

#include "Engine/Collision/PrimitiveComponent.h"
#include "Physics/Shapes/CollisionGeometry.h"

/** The mesh with a scale applied (shared as is when the scale is one); a mirroring scale keeps the faces
 *  pointing out. Null for null. */
TSharedPtr<const FCollisionTriangleMesh> ScaleCollisionMesh(const TSharedPtr<const FCollisionTriangleMesh>& Mesh, const FVector& Scale);

class UCollisionMeshComponent : public UPrimitiveComponent
{
	KCLASS(UCollisionMeshComponent, UPrimitiveComponent)

public:
	UCollisionMeshComponent();

	/** Replaces the triangles. False (mesh unchanged, logged) when the data is malformed. */
	bool SetCollisionMesh(const TArray<FVector3f>& Vertices, const TArray<int32>& Indices, const TArray<uint16>& MaterialIndices = TArray<uint16>(),
		const TArray<UPhysicalMaterial*>& Materials = TArray<UPhysicalMaterial*>());
	/** Shares an already built mesh (it must not change afterwards). */
	bool SetCollisionMeshData(const TSharedPtr<const FCollisionTriangleMesh>& InMesh);
	/** Simple collision: convex hulls, boxes, spheres, capsules in component space. */
	void SetSimpleCollision(const TArray<FCollisionGeometryElement>& InElements);
	void AddConvexElement(const TArray<FVector>& Vertices);
	void ClearCollision();

	const TSharedPtr<const FCollisionTriangleMesh>& GetCollisionMesh() const { return Mesh; }
	const TArray<FCollisionGeometryElement>& GetSimpleCollision() const { return SimpleElements; }
	/** The bounding box of the triangles, as the engine gives for meshes. */
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

protected:
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override;

	TSharedPtr<const FCollisionTriangleMesh> Mesh;
	TArray<FCollisionGeometryElement> SimpleElements;
};

class UHeightfieldComponent : public UPrimitiveComponent
{
	KCLASS(UHeightfieldComponent, UPrimitiveComponent)

public:
	UHeightfieldComponent();

	/**
	 * NumX x NumY samples spaced CellSize apart from the component origin along X and Y; CellMaterials is
	 * empty or has one entry per cell ((NumX - 1) x (NumY - 1)), indexing into Materials. False (logged)
	 * when the sizes do not match.
	 */
	bool SetHeightfield(int32 NumX, int32 NumY, float CellSize, const TArray<float>& Heights,
		const TArray<uint16>& CellMaterials = TArray<uint16>(), const TArray<UPhysicalMaterial*>& Materials = TArray<UPhysicalMaterial*>());
	const TSharedPtr<const FCollisionTriangleMesh>& GetCollisionMesh() const { return Mesh; }
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

protected:
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override;

	TSharedPtr<const FCollisionTriangleMesh> Mesh;
};
