/*
 * Builds a bounding-box tree over the instances by repeated median splits, so that nearby
 * instances end up in the same leaf. Changes only set bIsOutOfDate; the work waits until
 * BuildTreeIfOutdated or BuildTree is called, and until then the node list and SortedInstances
 * still describe the earlier instances. Nodes refer to ranges of SortedInstances, whose entries
 * index PerInstanceSMData, so the instance data itself is never reordered.
 */
#include "Engine/StaticMesh/HierarchicalInstancedStaticMeshComponent.h"

#include <algorithm>

bool UHierarchicalInstancedStaticMeshComponent::BuildTreeIfOutdated(bool Async, bool ForceUpdate)
{
	if (!bIsOutOfDate && !ForceUpdate)
	{
		return false;
	}
	BuildTree();
	return true;
}

bool UHierarchicalInstancedStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	if (!Super::SetStaticMesh(NewMesh))
	{
		return false;
	}
	// Reached only when the mesh really changed; setting the same mesh again keeps the tree.
	bIsOutOfDate = true;
	return true;
}

void UHierarchicalInstancedStaticMeshComponent::BuildTree()
{
	ClusterTree.Reset();
	SortedInstances.Reset();
	bIsOutOfDate = false;
	const int32 NumInstances = GetInstanceCount();
	if (NumInstances == 0)
	{
		return;
	}

	TArray<FBox> Boxes;
	Boxes.Reserve(NumInstances);
	for (int32 Index = 0; Index < NumInstances; ++Index)
	{
		FBox Box = GetInstanceLocalBox(Index);
		if (!Box.IsValid)
		{
			// Without mesh geometry an instance is the point it stands at.
			const FVector Location = PerInstanceSMData[Index].Transform.GetLocation();
			Box = FBox(Location, Location);
		}
		Boxes.Add(Box);
		SortedInstances.Add(Index);
	}

	// Breadth first, so that the two children of a node are neighbours in the node list.
	ClusterTree.AddDefaulted();
	ClusterTree[0].FirstInstance = 0;
	ClusterTree[0].LastInstance = NumInstances - 1;
	// The loop also visits the nodes it appends. Adding can move the array's storage, so nodes are
	// reached by index and the range is copied first. With 40 instances the root splits 20/20 and
	// each half 10/10, giving seven nodes.
	for (int32 NodeIndex = 0; NodeIndex < ClusterTree.Num(); ++NodeIndex)
	{
		const int32 First = ClusterTree[NodeIndex].FirstInstance;
		const int32 Last = ClusterTree[NodeIndex].LastInstance;
		FBox NodeBox(ForceInit);
		FBox CenterBox(ForceInit);
		for (int32 Sorted = First; Sorted <= Last; ++Sorted)
		{
			NodeBox += Boxes[SortedInstances[Sorted]];
			CenterBox += Boxes[SortedInstances[Sorted]].GetCenter();
		}
		ClusterTree[NodeIndex].BoundMin = NodeBox.Min;
		ClusterTree[NodeIndex].BoundMax = NodeBox.Max;
		const int32 Count = Last - First + 1;
		if (Count <= MaxInstancesPerLeaf)
		{
			continue;
		}
		// Split at the median of the centres along the longest axis of the centres' spread.
		const FVector Spread = CenterBox.Max - CenterBox.Min;
		const int32 Axis = Spread.X >= Spread.Y && Spread.X >= Spread.Z ? 0 : (Spread.Y >= Spread.Z ? 1 : 2);
		auto Key = [&Boxes, Axis](int32 Instance) {
			const FVector Center = Boxes[Instance].GetCenter();
			return Axis == 0 ? Center.X : (Axis == 1 ? Center.Y : Center.Z);
		};
		int32* Begin = SortedInstances.GetData() + First;
		const int32 Half = Count / 2;
		// Ties fall back to the instance index, which makes the split repeatable. Halving by count
		// leaves neither side empty, even when all centres coincide.
		std::nth_element(Begin, Begin + Half, Begin + Count,
			[&Key](int32 A, int32 B) { return Key(A) < Key(B) || (Key(A) == Key(B) && A < B); });
		const int32 Child = ClusterTree.Num();
		ClusterTree[NodeIndex].FirstChild = Child;
		ClusterTree[NodeIndex].LastChild = Child + 1;
		FClusterNode Low;
		Low.FirstInstance = First;
		Low.LastInstance = First + Half - 1;
		FClusterNode High;
		High.FirstInstance = First + Half;
		High.LastInstance = Last;
		ClusterTree.Add(Low);
		ClusterTree.Add(High);
	}
}
