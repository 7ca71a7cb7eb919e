// Helpers of the navigation machinery tests: a navigation subsystem whose workers wait behind gates
// (so that a test can hold analyses and grid tasks "running") or hand a partition parts the test built
// instead of analysing the scene, a game world with a grid controller, and characters standing at a
// location.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "TestSupport/TestWorld.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ACharacter;
class UGX_WorldGridController;
struct FKestruneGridTilePart;

// What the gated workers of the current test share with it.
struct FNavWorkerGates
{
	// While closed, analyses repeat their first pass and grid tasks wait in their first task.
	std::atomic<bool> bAnalysisOpen{true};
	std::atomic<bool> bTaskOpen{true};

	std::mutex Mutex;
	TArray<TWeakPtr<FNavGridSurfaceAnalyzerWorker>> Analyzers;
	TArray<TWeakPtr<FWorldGridTaskWorker>> TaskWorkers;
	std::vector<std::thread::id> DestructorThreads;
	// When set, an analysis skips the scene and hands its partition (given by grid tile) the parts this
	// returns, their path tiles and air cells as the partition's maps; the merge and the world grid tasks
	// then run as for any analysis. Called on a pool thread.
	TFunction<TArray<TSharedPtr<FKestruneGridTilePart>>(const FKestruneTile& GridTile)> ScriptedParts;

	// The gates of the running test; null outside a test that sets them. Workers keep the gates they
	// were made with alive, since they may be destroyed after their test has ended.
	static std::shared_ptr<FNavWorkerGates> Current;
};

class FGatedSurfaceAnalyzerWorker : public FNavGridSurfaceAnalyzerWorker
{
public:
	explicit FGatedSurfaceAnalyzerWorker(std::shared_ptr<FNavWorkerGates> InGates) : Gates(std::move(InGates)) {}
	~FGatedSurfaceAnalyzerWorker() override;

protected:
	int32 AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* InGrid, const FNavGenerationData& InData) override;

private:
	int32 HandOverScriptedParts(const UKestruneNavGrid& InGrid);

	std::shared_ptr<FNavWorkerGates> Gates;
};

class FGatedWorldGridTaskWorker : public FWorldGridTaskWorker
{
public:
	explicit FGatedWorldGridTaskWorker(std::shared_ptr<FNavWorkerGates> InGates) : Gates(std::move(InGates)) {}
	~FGatedWorldGridTaskWorker() override;

protected:
	void GetNeighbors() override;

private:
	std::shared_ptr<FNavWorkerGates> Gates;
};

// A navigation subsystem that hands out gated workers (the world finds it as the navigation
// subsystem, as it finds any derived class).
class UGatedNavigationSubsystem : public UKestruneSkarnNavigationSubsystem
{
	KCLASS(UGatedNavigationSubsystem, UKestruneSkarnNavigationSubsystem)

public:
	UGatedNavigationSubsystem() = default;

protected:
	TSharedPtr<FNavGridSurfaceAnalyzerWorker> CreateSurfaceAnalyzerWorker() override;
	TSharedPtr<FWorldGridTaskWorker> CreateWorldGridTaskWorker() override;
};

// Small partitions: 4 tiles of 100 units, an extent of 400.
FNavGenerationData MakeTestNavGenerationData(const FIntVector& Coverage = FIntVector(1, 1, 1));

// A character standing with its feet at FeetLocation; its movement does not tick, so it stays there.
ACharacter* SpawnCharacterAt(UWorld* World, const FVector& FeetLocation, float CapsuleHalfHeight = 50.f);

// A grid controller with the world as its outer.
UGX_WorldGridController* CreateController(UWorld* World, const FNavGenerationData& Data);

// Ticks the subsystem (and runs the game-thread tasks) until Done answers true.
bool TickSubsystemUntil(UKestruneSkarnNavigationSubsystem* Subsystem, const TFunction<bool()>& Done, int32 MaxFrames = 20000);
