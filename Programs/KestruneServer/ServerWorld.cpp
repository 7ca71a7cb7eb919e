#include "ServerWorld.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Core/Math/Transform.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavigationServerHost.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/Performance/KestrunePerformanceDisplay.h"
#include "Engine/Assets/ContentLoader.h"
#include "Voxel/Query/VoxelLayerStack.h"
#include "Voxel/World/VoxelWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerWorld, Log, All)

namespace KestruneServer
{
	int32 GetConfiguredWorldSeed()
	{
		int32 Seed = 1;
		GConfig->GetInt(TEXT("/Script/KestruneServer.Server"), TEXT("WorldSeed"), Seed, GGameIni);
		return Seed;
	}

	bool BuildVoxelWorld(UWorld* World)
	{
		return BuildVoxelWorld(World, GetConfiguredWorldSeed());
	}

	bool BuildVoxelWorld(UWorld* World, int32 Seed)
	{
		if (!World)
		{
			return false;
		}
		AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
		if (!VoxelWorld)
		{
			UE_LOG(LogKestruneServerWorld, Error, TEXT("BuildVoxelWorld: the voxel world could not be spawned."));
			return false;
		}
		// The server builds the terrain itself, before the first frame, so that everything that starts on
		// it finds its collision in place.
		VoxelWorld->Seed = Seed;
		VoxelWorld->bCreateRuntimeOnBeginPlay = false;
		FString StackPath;
		if (GConfig->GetString(TEXT("/Script/KestruneServer.Server"), TEXT("VoxelLayerStack"), StackPath, GGameIni) && !StackPath.IsEmpty())
		{
			VoxelWorld->LayerStack = LoadObject<UVoxelLayerStack>(nullptr, StackPath);
			if (!VoxelWorld->LayerStack)
			{
				UE_LOG(LogKestruneServerWorld, Error, TEXT("BuildVoxelWorld: the layer stack %s did not load; the world has no biome layers."),
					*StackPath);
			}
		}
		VoxelWorld->FinishSpawning(FTransform::Identity);

		const FVoxelWorldBuildStats Stats = VoxelWorld->CreateRuntimeAndWait();
		if (!Stats.bSucceeded)
		{
			UE_LOG(LogKestruneServerWorld, Error, TEXT("BuildVoxelWorld: the voxel world for seed %d was not built."), Stats.Seed);
			return false;
		}
		UE_LOG(LogKestruneServerWorld, Log, TEXT("Voxel world for seed %d: %d chunks (%d with surface), %lld triangles, built in %.3f s."),
			Stats.Seed, Stats.NumChunks, Stats.NumChunksWithSurface, static_cast<long long>(Stats.NumTriangles), Stats.BuildSeconds);

		// The terrain ends with its region: a character that walks off its edge would fall for ever,
		// and the navigation grid would keep generating partitions around it on the way down. It has
		// left the world once it is a chunk's height below the region's floor.
		const double ChunkHeight = double(VoxelWorld->MeshingParams.ChunkSize) * VoxelWorld->MeshingParams.VoxelSize;
		if (AWorldSettings* Settings = World->GetWorldSettings())
		{
			Settings->KillZ = float(double(VoxelWorld->Region.MinChunk.Z) * ChunkHeight - ChunkHeight);
			UE_LOG(LogKestruneServerWorld, Log, TEXT("Characters below Z=%.0f have left the world."), Settings->KillZ);
		}
		return true;
	}

	bool StartNavigation(UWorld* World)
	{
		// The server's creatures register themselves with the grid as they spawn and walk on it: no plain
		// test character stands in for them.
		return KestruneNavigation::StartServerNavigation(World, false) != nullptr;
	}

	void StartNavigationDebug(UWorld* World, const FString& DebugAssetPath, const FVector& Focus, float Interval)
	{
		FString Error;
		UNavDebugData* DebugData = LoadObject<UNavDebugData>(nullptr, DebugAssetPath, &Error);
		if (DebugData == nullptr)
		{
			UE_LOG(LogKestruneServerWorld, Error, TEXT("--nav-debug: the navigation debug asset %s did not load (%s); the server runs without the navigation debug step."),
				*DebugAssetPath, *Error);
			return;
		}
		UNavGenerationDataAsset* Navigation = LoadObject<UNavGenerationDataAsset>(nullptr,
			FString(TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter.DA_NavGeneration_SmallCharacter")), &Error);
		if (Navigation == nullptr)
		{
			UE_LOG(LogKestruneServerWorld, Error, TEXT("--nav-debug: the navigation asset did not load (%s); the server runs without the navigation debug step."),
				*Error);
			return;
		}
		AKestruneEditorNavSystem* Tool = World->SpawnActor<AKestruneEditorNavSystem>();
		Tool->SetActorLocation(Focus);
		Tool->NavGenerationData = Navigation;
		Tool->NavDebugData = DebugData;
		Tool->FocusLocation = FVector(0.0, 0.0, 0.0);
		Tool->ForceTickInGame = true;
		Tool->Activated = true;
		Tool->DebugTickInterval = Interval;
		UE_LOG(LogKestruneServerWorld, Log, TEXT("Navigation debug: test actor at %s drawing %s every %.2f s."), *Focus.ToString(), *DebugAssetPath,
			Interval);
	}

	AKestrunePerformanceDisplay* PlacePerformanceDisplay(UWorld* World, bool bPrintOnScreen)
	{
		if (!World)
		{
			return nullptr;
		}
		AKestrunePerformanceDisplay* Display =
			World->SpawnActorDeferred<AKestrunePerformanceDisplay>(AKestrunePerformanceDisplay::StaticClass(), FTransform::Identity);
		if (!Display)
		{
			UE_LOG(LogKestruneServerWorld, Error, TEXT("PlacePerformanceDisplay: the performance display could not be spawned."));
			return nullptr;
		}
		Display->PrintOnScreen = bPrintOnScreen;
		TArray<FString> Trackers;
		GConfig->GetArray(TEXT("/Script/KestruneServer.Server"), TEXT("PerformanceTrackers"), Trackers, GGameIni);
		for (const FString& Name : Trackers)
		{
			Display->PerformanceTrackers.Add(FName(*Name), true);
		}
		// As placed in a level: its trackers apply when it begins play, or once each timer first starts.
		Display->FinishSpawning(FTransform::Identity);
		return Display;
	}
}
