// UStaticMeshComponent: a primitive that places a static mesh in the world. Its body is made from the
// mesh: the body setup's simple elements for simple queries and the triangles for complex ones (a mesh
// with only one of the two uses it for both), scaled by the component scale, with the body setup's trace
// flag unless the component sets its own. Its bounds are the mesh bounds, transformed. Its material slots
// are the mesh's, with the component's overrides.
// Leaves out: rendering (LOD, the presentation settings are only kept), navigation export,
// overridden vertex colours, sockets.
//
// Game thread only.
#pragma once

#include "Engine/Components/MeshComponent.h"

class UStaticMesh;

class UStaticMeshComponent : public UMeshComponent
{
	KCLASS(UStaticMeshComponent, UMeshComponent)

public:
	UStaticMeshComponent();

	/** Uses another mesh (null clears it) and rebuilds the bodies and bounds. False when it is the mesh
	 *  already in use. A mesh whose geometry changes later is picked up by RecreatePhysicsState and UpdateBounds. */
	virtual bool SetStaticMesh(UStaticMesh* NewMesh);
	UStaticMesh* GetStaticMesh() const;

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	/** The box of the mesh bounds, scaled. */
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

	/** Kept for the code that reads it back (nothing is drawn). */
	bool bSortTriangles = false;

protected:
	UMaterialInterface* GetDefaultMaterial(int32 ElementIndex) const override;
	int32 GetNumDefaultMaterials() const override;
	FName GetDefaultMaterialSlotName(int32 ElementIndex) const override;
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override;
	/** The mesh's collision geometry with a scale applied; false when the mesh has none. */
	bool BuildMeshGeometry(const FVector& Scale, FCollisionBodyDesc& OutDesc) const;
	/** The mesh's local box (triangles, else simple elements) scaled; invalid without a mesh or geometry. */
	FBox GetScaledMeshBox(const FVector& Scale) const;

	TWeakObjectPtr<UStaticMesh> StaticMesh;
};
