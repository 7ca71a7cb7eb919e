/*
 * Turns the ready events of several voxel worlds into a single ready signal. BeginPlay either
 * marks the listener ready or subscribes to the worlds it finds, and EndPlay undoes those
 * subscriptions.
 */
#include "DEZaror/Voxel/GX_VoxelCollisionListener.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Voxel/World/VoxelWorld.h"

void UGX_VoxelCollisionListener::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	if (!World || bCollisionReady)
	{
		return;
	}
	for (TActorIterator<AVoxelWorld> It(World); It; ++It)
	{
		AVoxelWorld* VoxelWorld = *It;
		if (VoxelWorld->IsRuntimeCreated() && !VoxelWorld->IsProcessingNewState())
		{
			MarkReady();
			return;
		}
	}
	for (TActorIterator<AVoxelWorld> It(World); It; ++It)
	{
		It->OnRuntimeReady.AddUObject(this, &UGX_VoxelCollisionListener::HandleRuntimeReady);
		WatchedWorlds.Add(*It);
	}
}

void UGX_VoxelCollisionListener::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	for (const TWeakObjectPtr<AVoxelWorld>& Watched : WatchedWorlds)
	{
		// The weak pointer skips worlds destroyed before this component ends play.
		if (AVoxelWorld* VoxelWorld = Watched.Get())
		{
			VoxelWorld->OnRuntimeReady.RemoveAll(this);
		}
	}
	WatchedWorlds.Reset();
	Super::EndPlay(EndPlayReason);
}

void UGX_VoxelCollisionListener::HandleRuntimeReady(AVoxelWorld* VoxelWorld)
{
	MarkReady();
}

void UGX_VoxelCollisionListener::MarkReady()
{
	// Subscriptions last until EndPlay, so other worlds or a rebuilt runtime can call this again.
	if (bCollisionReady)
	{
		return;
	}
	bCollisionReady = true;
	OnCollisionReady.Broadcast();
}
