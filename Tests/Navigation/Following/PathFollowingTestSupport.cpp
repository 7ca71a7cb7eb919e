/*
 * Builds a game world with grid navigation, puts creatures into it and advances it in steps of
 * 1/60 second, so that a test can start a move and wait for its outcome. The constructor has to
 * succeed before anything is spawned, because a creature normally gets its navigation data through
 * the kind filled in there. A test then lays floors, spawns, waits for the grid, requests a move
 * and ticks until the creature's recorder holds the result.
 */
#include "Navigation/Following/PathFollowingTestSupport.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "KestruneContent/AI/BP_PathFollower.h"
#include "KestruneContent/KestruneContent.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Core/KestruneGameMode.h"

AFollowingTestCreature::AFollowingTestCreature()
{
	// The kind arrives through a static because SpawnActor runs this constructor without arguments
	// from the test. It must be set before the spawn.
	CharacterDataAsset = NextKind;
	Navigation = CreateDefaultSubobject<UKestruneNavigationComponent>(FName(TEXT("NavigationComponent")));
	if (GetCapsuleComponent() != nullptr)
	{
		GetCapsuleComponent()->SetCapsuleSize(25.f, 50.f);
	}
}

FFollowingScene::FFollowingScene()
{
	SkarnNavigationDebug::bGenerate = true;
	SkarnNavigationDebug::bAllowedToMove = true;
	KestruneContent::RegisterContentClasses();
	KestruneNavigationDataTypes::RegisterTypes();
	ContentLoader::InstallLoaderHooks();
	FString Error;
	NavAsset = LoadObject<UNavGenerationDataAsset>(nullptr,
		TEXT("/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter.DA_NavGeneration_SmallCharacter"), &Error);
	TestWorld = std::make_unique<FTestWorld>(EWorldType::Game);
	Builder = std::make_unique<FTestSceneBuilder>(TestWorld->Get());
	UWorld* W = TestWorld->Get();
	W->GetWorldSettings()->DefaultGameMode = AKestruneGameMode::StaticClass();
	// Leaving here keeps bHosted false and NavData and TestKind null, so callers check IsHosted
	// before they spawn.
	if (NavAsset == nullptr || !W->SetGameMode(FURL()))
	{
		return;
	}
	UKestruneSkarnNavigation* Component = NewObject<UKestruneSkarnNavigation>(W->GetAuthGameMode());
	Component->RegisterComponent();
	NavData = NewObject<UNavigationComponentDataAsset>(W);
	NavData->NavGenerationDataAsset = NavAsset;
	NavData->PathFollower = UBP_PathFollower::StaticClass();
	TestKind = NewObject<UFollowingTestKind>(W);
	TestKind->Components.Add(NavData);
	bHosted = true;
}

FFollowingScene::~FFollowingScene()
{
	// The builder was made from the world's pointer, so it goes before the world does.
	Builder.reset();
	TestWorld.reset();
}

UGX_WorldGridController* FFollowingScene::GridController() const
{
	return NavAsset ? UKestruneNavigationFunctionLibrary::GetGridController(*NavAsset, World()) : nullptr;
}

FFollowingCreature FFollowingScene::Spawn(const FVector& Feet, UCharacterPrimaryDataAsset* Kind)
{
	FFollowingCreature Creature;
	AFollowingTestCreature::NextKind = Kind ? Kind : TestKind;
	// The actor's origin is the capsule centre, 50 above its bottom, and 2 more keep it clear of
	// the floor: feet at Z 10 give a centre at 62 and a bottom at 12.
	Creature.Character = World()->SpawnActor<AFollowingTestCreature>(nullptr, Feet + FVector(0.0, 0.0, 52.0), FRotator(0.0, 0.0, 0.0));
	// Cleared at once so that a creature made outside Spawn does not pick up this kind.
	AFollowingTestCreature::NextKind = nullptr;
	if (Creature.Character == nullptr)
	{
		return Creature;
	}
	Creature.Controller = World()->SpawnActor<AKestruneAIController>();
	Creature.Brain = NewObject<UFollowingTestBrain>(Creature.Controller);
	Creature.Brain->RegisterComponent();
	Creature.Controller->SetBrainComponent(Creature.Brain);
	Creature.Controller->Possess(Creature.Character);
	Creature.Recorder = NewObject<UFollowingTestRecorder>(World());
	// Bound once at spawn, so Results grows over the creature's whole life and is not reset
	// between moves.
	Creature.Navigation()->OnMoveToRequestIsFinished.AddDynamic(Creature.Recorder, &UFollowingTestRecorder::HandleFinished);
	return Creature;
}

bool FFollowingScene::WaitForGrid(int32 MaxFrames)
{
	UGX_WorldGridController* Controller = GridController();
	if (Controller == nullptr)
	{
		return false;
	}
	return TestWorld->TickUntil([Controller]()
	{
		// Empty queues are also what a grid shows before its work has begun, so at least one
		// active grid is required too.
		return Controller->GetNumActiveGrids() > 0 && Controller->GetNumQueuedGridsToAnalyze() == 0 && Controller->GetNumGridsInAnalysis() == 0
			&& Controller->GetNumQueuedWorldGridTasks() == 0 && !Controller->IsWorldGridTaskWorkerWorking()
			&& Controller->GetGridTilesToGridTileParts().IsValid();
	}, MaxFrames);
}

bool FFollowingScene::TickUntilFinished(const FFollowingCreature& Creature, int32 Count, float MaxSeconds)
{
	// The default 30 seconds give 1800 frames. Count is a total since the spawn, so waiting for a
	// second move takes a Count of 2.
	const int32 Frames = int32(MaxSeconds * 60.f);
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		if (Creature.Recorder->Results.Num() >= Count)
		{
			return true;
		}
		TestWorld->Tick(1.f / 60.f);
	}
	return Creature.Recorder->Results.Num() >= Count;
}

void FFollowingScene::Tick(float Seconds)
{
	// Rounds to the nearest frame and runs at least one: 0.5 seconds give 30 frames, 0.1 give 6
	// and 0 gives 1.
	const int32 Frames = FMath::Max(1, int32(Seconds * 60.f + 0.5f));
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		TestWorld->Tick(1.f / 60.f);
	}
}

FVector FollowingTest::Feet(const AActor* Actor)
{
	return UGX_CharacterFunctionLibrary::GetFeetTransform(Actor).GetLocation();
}

FPathFollowingRequestResult FollowingTest::MoveTo(UKestruneNavigationComponent* Navigation, const FVector& Location, float Radius)
{
	return Navigation->RequestMoveTo(TOptional<FVector>(Location), nullptr, Radius, EAIOptionFlag::Default, true, EAIOptionFlag::Default);
}
