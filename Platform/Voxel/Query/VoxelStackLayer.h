// FVoxelStackLayer: one layer of one voxel layer stack, the address of a voxel query. Either may be null
// (the query then fails).
#pragma once

#include "Object/Reflection/PropertyBuilder.h"

class UVoxelLayer;
class UVoxelLayerStack;

struct FVoxelStackLayer
{
	KSTRUCT(FVoxelStackLayer)

	FVoxelStackLayer() = default;
	FVoxelStackLayer(UVoxelLayerStack* InStack, UVoxelLayer* InLayer) : Stack(InStack), Layer(InLayer) {}

	UVoxelLayerStack* Stack = nullptr;
	UVoxelLayer* Layer = nullptr;

	bool IsValid() const { return Stack != nullptr && Layer != nullptr; }
};
