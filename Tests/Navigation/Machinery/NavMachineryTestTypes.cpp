/*
 * Lets a test hold navigation workers at chosen points or script what they find, then drive the
 * subsystem frame by frame. The subsystem's factory methods read FNavWorkerGates::Current once for
 * each worker and pass the gates on by shared pointer; with no gates set they fall back to the
 * base class's workers. Gates must therefore be in place before the workers they should control
 * are created. The open flags are atomics that running workers poll, while the worker lists and
 * the destructor thread ids are guarded by the gates' mutex.
 */
#include "Navigation/Machinery/NavMachineryTestTypes.h"

#include "Core/Async/GameThreadQueue.h"
#include "Core/HAL/PlatformProcess.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

std::shared_ptr<FNavWorkerGates> FNavWorkerGates::Current;

FGatedSurfaceAnalyzerWorker::~FGatedSurfaceAnalyzerWorker()
{
	// The destructor runs on whichever thread drops the last reference, so several may append at
	// once.
	std::lock_guard Guard(Gates->Mutex);
	Gates->DestructorThreads.push_back(std::this_thread::get_id());
}

int32 FGatedSurfaceAnalyzerWorker::AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* InGrid, const FNavGenerationData& InData)
{
	// A closed gate does not block the thread: RepeatTask makes the pipeline run this pass again,
	// which leaves it free to notice a stop between tries.
	if (InGrid != nullptr && !Gates->bAnalysisOpen.load())
	{
		return int32(ESurfaceAnalyzerStepResult::RepeatTask);
	}
	if (InGrid != nullptr && Gates->ScriptedParts)
	{
		return HandOverScriptedParts(*InGrid);
	}
	return FNavGridSurfaceAnalyzerWorker::AnalyzeOverlappingOctreeGrid(InGrid, InData);
}

int32 FGatedSurfaceAnalyzerWorker::HandOverScriptedParts(const UKestruneNavGrid& InGrid)
{
	TArray<TSharedPtr<FKestruneGridTilePart>> Parts = Gates->ScriptedParts(InGrid.GetGridTile());
	FPathTileMap Tiles;
	FAirTileMap Air;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
	{
		for (const auto& Pair : Part->GetPathTiles())
		{
			// Adding a key that is already there replaces its value, so where two parts hold the
			// same tile the later part wins.
			Tiles.Add(Pair.Key, Pair.Value);
		}
		for (const auto& Pair : Part->GetAirTiles())
		{
			Air.Add(Pair.Key, Pair.Value);
		}
	}
	SharedPathTiles = MakeShared<FPathTileMap>(MoveTemp(Tiles));
	{
		FScopeLock ScopeLock(&Lock);
		SharedAirTiles = MakeShared<FAirTileMap>(MoveTemp(Air));
	}
	SharedGridTileParts = MoveTemp(Parts);
	return int32(ESurfaceAnalyzerStepResult::Done);
}

FGatedWorldGridTaskWorker::~FGatedWorldGridTaskWorker()
{
	std::lock_guard Guard(Gates->Mutex);
	Gates->DestructorThreads.push_back(std::this_thread::get_id());
}

void FGatedWorldGridTaskWorker::GetNeighbors()
{
	// The validity check lets a worker leave the wait when it becomes invalid while the gate is
	// still closed.
	while (!Gates->bTaskOpen.load() && IsValidWorker())
	{
		FPlatformProcess::Sleep(0.0001f);
	}
	FWorldGridTaskWorker::GetNeighbors();
}

TSharedPtr<FNavGridSurfaceAnalyzerWorker> UGatedNavigationSubsystem::CreateSurfaceAnalyzerWorker()
{
	std::shared_ptr<FNavWorkerGates> Gates = FNavWorkerGates::Current;
	if (Gates == nullptr)
	{
		return Super::CreateSurfaceAnalyzerWorker();
	}
	TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = MakeShared<FGatedSurfaceAnalyzerWorker>(Gates);
	std::lock_guard Guard(Gates->Mutex);
	// The list holds weak pointers, so it does not keep a worker alive and a test can see when it
	// is destroyed.
	Gates->Analyzers.Add(Worker);
	return Worker;
}

TSharedPtr<FWorldGridTaskWorker> UGatedNavigationSubsystem::CreateWorldGridTaskWorker()
{
	std::shared_ptr<FNavWorkerGates> Gates = FNavWorkerGates::Current;
	if (Gates == nullptr)
	{
		return Super::CreateWorldGridTaskWorker();
	}
	TSharedPtr<FWorldGridTaskWorker> Worker = MakeShared<FGatedWorldGridTaskWorker>(Gates);
	std::lock_guard Guard(Gates->Mutex);
	Gates->TaskWorkers.Add(Worker);
	return Worker;
}

FNavGenerationData MakeTestNavGenerationData(const FIntVector& Coverage)
{
	FNavGenerationData Data;
	Data.GridSize = 4;
	Data.TileSize = 100;
	Data.CharacterGridCoverage = Coverage;
	return Data;
}

ACharacter* SpawnCharacterAt(UWorld* World, const FVector& FeetLocation, float CapsuleHalfHeight)
{
	ACharacter* Character = World->SpawnActor<ACharacter>();
	Character->GetCharacterMovement()->SetComponentTickEnabled(false);
	Character->GetCapsuleComponent()->SetCapsuleSize(25.f, CapsuleHalfHeight);
	// An actor's location is the centre of its capsule: feet at Z 0 with a half height of 50 put
	// it at Z 50.
	Character->SetActorLocation(FeetLocation + FVector(0.0, 0.0, double(CapsuleHalfHeight)));
	return Character;
}

UGX_WorldGridController* CreateController(UWorld* World, const FNavGenerationData& Data)
{
	UGX_WorldGridController* Controller = NewObject<UGX_WorldGridController>(World);
	Controller->Initialize(Data);
	return Controller;
}

bool TickSubsystemUntil(UKestruneSkarnNavigationSubsystem* Subsystem, const TFunction<bool()>& Done, int32 MaxFrames)
{
	for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
	{
		if (Done())
		{
			return true;
		}
		FGameThreadTaskQueue::Get().ProcessTasks();
		Subsystem->Tick(1.f / 60.f);
		// Gives pool threads time to run; the default 20000 frames sleep for at least 10 seconds
		// before giving up.
		FPlatformProcess::Sleep(0.0005f);
	}
	// Work finished in the last frame still counts, and with MaxFrames 0 this is the single check.
	return Done();
}
