// UVoxelQueryBlueprintLibrary: synchronous queries of a voxel world's layers at a point.
//
// QueryVoxelLayer finds the voxel world of the context's world that is built from the stack (its runtime
// created), reads the height of the layer over the point's (X, Y) and the value of each metadata there.
// A Surface layer is read by walking down the world's column from the top of its region in steps of
// VoxelSize, taking the first crossing into the ground between two steps (linearly placed between them,
// as smooth meshing places it): with the world's own voxel size this is the height of its collision.
// Leaves out: asynchronous queries, queries of volumes and of several points at once.
//
// Game thread, or any thread while the voxel world's runtime is not being created or destroyed.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "Voxel/Query/VoxelStackLayer.h"

class UObject;
class UVoxelFloatMetadata;

struct FVoxelQueryResult
{
	KSTRUCT(FVoxelQueryResult)

	bool bSucceeded = false;
	// The layer's values at the point; the leading one is its height.
	TArray<float> Values;
	// One per queried metadata, in the order asked: the terrain's value there, or the metadata's DefaultValue
	// where the terrain has no layer of its name.
	TArray<float> MetadataValues;
	// Why the query failed (empty on success).
	FString Error;
};

class UVoxelQueryBlueprintLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UVoxelQueryBlueprintLibrary, UBlueprintFunctionLibrary)

public:
	// Fails (bSucceeded false, Error set) without a context world, without a voxel world built from the stack,
	// for a layer the stack does not offer, a null metadata entry, a VoxelSize that is not positive, or a column
	// without ground inside the world's region. A misconfiguration (no stack, layer or world) is logged once per
	// message and run.
	static FVoxelQueryResult QueryVoxelLayer(const UObject* WorldContextObject, const FVoxelStackLayer& StackLayer, const FVector& Position,
		const TArray<UVoxelFloatMetadata*>& Metadata, float VoxelSize);
};
