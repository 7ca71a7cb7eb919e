/*
 * Answers a point query in two stages: it first checks the request and finds the matching voxel
 * world, then reads the height and the metadata from that world. Nothing is sampled until the
 * checks have passed, so a failed result carries an error and no values. Position.Z plays no part,
 * as each read is of the column over X and Y.
 */
#include "Voxel/Query/VoxelQueryBlueprintLibrary.h"

#include "Core/Containers/Set.h"
#include "Core/Logging/Log.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Voxel/Query/VoxelFloatMetadata.h"
#include "Voxel/Query/VoxelLayerStack.h"
#include "Voxel/World/VoxelLog.h"
#include "Voxel/World/VoxelWorld.h"

#include <mutex>

namespace
{
	// Builds the failed result for each early return. With bMisconfiguration set it also warns,
	// once per distinct text, so two badly set up stacks with different names each get their own
	// line.
	FVoxelQueryResult Fail(FString Error, bool bMisconfiguration)
	{
		if (bMisconfiguration)
		{
			// Logged once: a population asks every few seconds, and the line would drown the log.
			static std::mutex Mutex;
			// Shared by all callers for the life of the process, hence the lock: queries may come
			// from several threads.
			static TSet<FString> Logged;
			std::lock_guard Lock(Mutex);
			if (!Logged.Contains(Error))
			{
				Logged.Add(Error);
				UE_LOG(LogVoxel, Warning, TEXT("QueryVoxelLayer: %s"), *Error);
			}
		}
		FVoxelQueryResult Result;
		Result.Error = MoveTemp(Error);
		return Result;
	}

	// Returns the first match in iteration order, passing over worlds whose runtime has not been
	// created, since the query reads its values through that runtime.
	const AVoxelWorld* FindWorldBuiltFrom(const UWorld* World, const UVoxelLayerStack* Stack)
	{
		for (TActorIterator<AVoxelWorld> It(const_cast<UWorld*>(World)); It; ++It)
		{
			const AVoxelWorld* VoxelWorld = *It;
			if (IsValid(VoxelWorld) && VoxelWorld->LayerStack == Stack && VoxelWorld->IsRuntimeCreated())
			{
				return VoxelWorld;
			}
		}
		return nullptr;
	}
}

FVoxelQueryResult UVoxelQueryBlueprintLibrary::QueryVoxelLayer(const UObject* WorldContextObject, const FVoxelStackLayer& StackLayer,
	const FVector& Position, const TArray<UVoxelFloatMetadata*>& Metadata, float VoxelSize)
{
	const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	if (!World)
	{
		return Fail(TEXT("no world to query"), false);
	}
	if (!StackLayer.Stack)
	{
		return Fail(TEXT("no layer stack is given"), true);
	}
	if (!StackLayer.Stack->HasLayer(StackLayer.Layer))
	{
		return Fail(FString::Printf(TEXT("the layer stack %s does not offer the layer %s"), *StackLayer.Stack->GetName(),
						StackLayer.Layer ? *StackLayer.Layer->GetName() : TEXT("(none)")),
			true);
	}
	// Written as a negated comparison so that NaN is refused along with zero and negative sizes.
	if (!(VoxelSize > 0.f))
	{
		return Fail(FString::Printf(TEXT("the voxel size must be positive (is %s)"), *FString::SanitizeFloat(VoxelSize)), false);
	}
	const AVoxelWorld* VoxelWorld = FindWorldBuiltFrom(World, StackLayer.Stack);
	if (!VoxelWorld)
	{
		return Fail(FString::Printf(TEXT("no voxel world with a runtime is built from the layer stack %s"), *StackLayer.Stack->GetName()), true);
	}
	// All entries are checked before sampling, so the loop that reads the values can dereference
	// them freely.
	for (const UVoxelFloatMetadata* Entry : Metadata)
	{
		if (!IsValid(Entry))
		{
			return Fail(TEXT("a metadata entry is null"), false);
		}
	}

	// VoxelSize matters to the surface height alone; the base height is evaluated directly from
	// the noise settings.
	const TOptional<double> Height = StackLayer.Layer->Height == EVoxelLayerHeight::BaseHeight
		? VoxelWorld->GetBaseHeight(Position.X, Position.Y)
		: VoxelWorld->GetSurfaceHeightSampled(Position.X, Position.Y, double(VoxelSize));
	if (!Height.IsSet())
	{
		return Fail(TEXT("the column has no ground inside the voxel world's region"), false);
	}
	FVoxelQueryResult Result;
	Result.bSucceeded = true;
	Result.Values.Add(float(Height.GetValue()));
	for (const UVoxelFloatMetadata* Entry : Metadata)
	{
		const TOptional<float> Value = VoxelWorld->GetMetadataValue(Entry->GetMetadataName(), Position.X, Position.Y);
		// One value is added per entry, set or defaulted, which keeps MetadataValues index for
		// index with Metadata.
		Result.MetadataValues.Add(Value.IsSet() ? Value.GetValue() : Entry->DefaultValue);
	}
	return Result;
}
