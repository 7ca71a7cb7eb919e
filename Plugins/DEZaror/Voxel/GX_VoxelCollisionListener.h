// UGX_VoxelCollisionListener: tells its owner when the voxel terrain's collision stands. At begin play it
// looks at the world's voxel worlds: when one has built its runtime (collision in the scene) the
// listener is ready at once; otherwise it waits for the first voxel world's ready event. OnCollisionReady
// is raised once, when the listener becomes ready.
// Leaves out: the voxel world manager, its generation tasks and edits of the terrain.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/Components/ActorComponent.h"
#include "Object/UObject/WeakObjectPtr.h"

class AVoxelWorld;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FGX_OnVoxelCollisionReady);

class UGX_VoxelCollisionListener : public UActorComponent
{
	KCLASS(UGX_VoxelCollisionListener, UActorComponent)

public:
	UGX_VoxelCollisionListener() = default;

	FGX_OnVoxelCollisionReady OnCollisionReady;

	// True once a voxel world of the owner's world has its collision in the scene.
	bool IsCollisionReady() const { return bCollisionReady; }

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	void HandleRuntimeReady(AVoxelWorld* VoxelWorld);
	void MarkReady();

	TArray<TWeakObjectPtr<AVoxelWorld>> WatchedWorlds;
	bool bCollisionReady = false;
};
