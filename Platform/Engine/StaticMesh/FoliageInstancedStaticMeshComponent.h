// UFoliageInstancedStaticMeshComponent: the hierarchical instanced mesh that foliage uses. It behaves as
// its base; the class exists so that foliage components can be told apart and derived from.
// Leaves out: foliage painting and the foliage type link.
//
// Game thread only.
#pragma once

#include "Engine/StaticMesh/HierarchicalInstancedStaticMeshComponent.h"

class UFoliageInstancedStaticMeshComponent : public UHierarchicalInstancedStaticMeshComponent
{
	KCLASS(UFoliageInstancedStaticMeshComponent, UHierarchicalInstancedStaticMeshComponent)
};
