// UInstancedStaticMeshComponent: one mesh placed many times. Each instance has its transform relative to
// the component and, while the physics state exists, its own body (InstanceBodies, one slot per
// instance) with its own collision settings, copied from the component's body instance whenever those
// change. An instance scaled to nothing along an axis has no body: its slot stays empty.
// The component's own body instance holds the settings only; it is never in the scene.
// Adding, removing and clearing instances marks the render state dirty.
// Leaves out: per-instance custom data, instance selection, culling and LOD, navigation export.
//
// Game thread only.
#pragma once

#include "Core/Math/Transform.h"
#include "Core/Templates/UniquePtr.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"

struct FInstancedStaticMeshInstanceData
{
	/** Relative to the component. */
	FTransform Transform;
};

class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
	KCLASS(UInstancedStaticMeshComponent, UStaticMeshComponent)

public:
	TArray<FInstancedStaticMeshInstanceData> PerInstanceSMData;
	/** One slot per instance while the physics state exists (empty otherwise); a slot may be empty. */
	TArray<TUniquePtr<FBodyInstance>> InstanceBodies;

	/** The index of the new instance. */
	virtual int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
	/**
	 * Adds the instances in order; with bShouldReturnIndices the new indices, in the same order (else an
	 * empty list). Bounds and the render state are brought up to date once for the batch. bUpdateNavigation
	 * is accepted for the engine's signature: navigation export is left out here.
	 */
	virtual TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace = false,
		bool bUpdateNavigation = true);
	/** False for an index outside the instances. Later instances move down by one. */
	virtual bool RemoveInstance(int32 InstanceIndex);
	/** False, changing nothing, for an index outside the instances. bMarkRenderStateDirty marks the render
	 *  state dirty; bTeleport is accepted for the engine's signature (bodies always move at once). */
	virtual bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace = false,
		bool bMarkRenderStateDirty = false, bool bTeleport = false);
	/** Rendering stand-in: the instance data a renderer would upload changed (counted). */
	void MarkRenderInstancesDirty() { ++RenderInstancesDirtyCount; }
	int32 GetRenderInstancesDirtyCount() const { return RenderInstancesDirtyCount; }
	virtual void ClearInstances();
	int32 GetInstanceCount() const { return PerInstanceSMData.Num(); }
	bool IsValidInstance(int32 InstanceIndex) const { return PerInstanceSMData.IsValidIndex(InstanceIndex); }
	bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;

	/** INDEX_NONE: the component's settings; an instance index: that instance's body (null when its slot
	 *  is empty or the index lies outside). */
	FBodyInstance* GetBodyInstance(FName BoneName = NAME_None, bool bGetWelded = true, int32 Index = INDEX_NONE) const override;
	/** Also needs a mesh. */
	bool ShouldCreatePhysicsState() const override;
	/**
	 * Makes InBodyInstance the body of instance InstanceIdx: takes the component's collision settings and,
	 * while the physics state exists, adds its body to the scene at the instance's transform (none for an
	 * instance scaled to nothing). The caller keeps the body instance (normally in InstanceBodies).
	 */
	void InitInstanceBody(int32 InstanceIdx, FBodyInstance* InBodyInstance);

	/** The union of the instances' bounds; zero bounds at the component without instances. */
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

protected:
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override { return false; }
	void OnCreatePhysicsState() override;
	void OnDestroyPhysicsState() override;
	void SendPhysicsTransform() override;
	void OnBodySettingsChanged() override;
	/** After the instance list changed. */
	virtual void OnInstancesChanged() {}

	FTransform GetInstanceWorldTransform(int32 InstanceIndex) const;
	/** The instance's box in component space; invalid without mesh geometry. */
	FBox GetInstanceLocalBox(int32 InstanceIndex) const;

private:
	void RemoveInstanceBody(FBodyInstance& Body);
	/** Appends one instance (and its body) without the bounds and change notifications. */
	int32 AddInstanceInternal(const FTransform& InstanceTransform, bool bWorldSpace);

	int32 RenderInstancesDirtyCount = 0;
};
