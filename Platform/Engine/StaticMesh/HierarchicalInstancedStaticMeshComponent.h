// UHierarchicalInstancedStaticMeshComponent: an instanced mesh that keeps its instances in a bounding-box
// tree (component space). Every change of the instance list marks the tree out of date; it is rebuilt by
// BuildTree or BuildTreeIfOutdated. Node children are contiguous (FirstChild..LastChild) and every node
// covers a contiguous range of SortedInstances (FirstInstance..LastInstance).
// The tree is always built on the calling thread: an asynchronous request builds at once.
// Leaves out: culling and LOD by the tree, density scaling, occlusion.
//
// Game thread only.
#pragma once

#include "Engine/StaticMesh/InstancedStaticMeshComponent.h"

struct FClusterNode
{
	FVector BoundMin = FVector(0.0, 0.0, 0.0);
	FVector BoundMax = FVector(0.0, 0.0, 0.0);
	/** INDEX_NONE for leaves. */
	int32 FirstChild = INDEX_NONE;
	int32 LastChild = INDEX_NONE;
	int32 FirstInstance = 0;
	int32 LastInstance = -1;
};

class UHierarchicalInstancedStaticMeshComponent : public UInstancedStaticMeshComponent
{
	KCLASS(UHierarchicalInstancedStaticMeshComponent, UInstancedStaticMeshComponent)

public:
	/** Leaves hold at most this many instances. */
	static constexpr int32 MaxInstancesPerLeaf = 16;

	/** Builds when the tree is out of date, or always with ForceUpdate. True when it built. */
	bool BuildTreeIfOutdated(bool Async, bool ForceUpdate);
	void BuildTree();
	bool IsTreeFullyBuilt() const { return !bIsOutOfDate; }
	/** Another mesh changes every instance's box: the tree is out of date. */
	bool SetStaticMesh(UStaticMesh* NewMesh) override;

	/** Node 0 is the root; empty while no instance exists. */
	const TArray<FClusterNode>& GetClusterTree() const { return ClusterTree; }
	/** Instance indices in tree order. */
	const TArray<int32>& GetSortedInstances() const { return SortedInstances; }

protected:
	void OnInstancesChanged() override { bIsOutOfDate = true; }

private:
	TArray<FClusterNode> ClusterTree;
	TArray<int32> SortedInstances;
	bool bIsOutOfDate = false;
};
