/*
 * Builds the shared setup for the population tests: content files on disk first, then a hosted
 * server world, then actors and objects placed in it by helpers. The constructor of the world
 * fixture fixes that order, and the helpers need the world it leaves behind. Player states made by
 * either player helper are gathered in one list, whether or not the game state knows them.
 * Configs, managers and saves are made directly as objects, so a test can drive them without the
 * asset files.
 */
#include "Population/Manager/PopulationTestSupport.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnBlockingVolume.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "Engine/Components/BrushComponent.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"
#include "TestSupport/TestSceneBuilder.h"
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include <gtest/gtest.h>

#include <filesystem>

APopulationTestCritter::APopulationTestCritter()
{
	// The component is made in the constructor so that each critter has it under the same name,
	// whichever path spawned it.
	MoodComponent = CreateDefaultSubobject<UPopulationTestMoodComponent>(TEXT("Mood"));
}

APopulationTestPawn::APopulationTestPawn()
{
	// An actor's transform lives in its root component, so without this one the location passed to
	// SpawnActor would have nowhere to go.
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

namespace PopulationTest
{
	namespace
	{
		// The critter kind and its configs, written into the scratch project before the first engine
		// starts (the asset manager scans at start).
		void WriteContent()
		{
			// The initialiser of a function-local static runs once per process, so later worlds
			// reuse the files already written.
			static const bool bWritten = []
			{
				// The tags are registered ahead of the JSON that names them and of the lookups in
				// CritterTag and OtherTag.
				UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Critter")));
				UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Other")));
				// The project's voxel layers and biomes, which the population settings name.
				const std::filesystem::path Voxel = std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Content" / "Voxel";
				std::filesystem::copy(Voxel, std::filesystem::path(std::string(*CoreFrameworkTest::ProjectDir())) / "Content" / "Voxel",
					std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
				// The results are discarded: the calls make the classes exist before anything
				// resolves the "/Script/KestruneGame" path in the JSON below.
				APopulationTestCritter::StaticClass();
				APopulationTestPawn::StaticClass();
				// This asset links the tag to the actor class. The spawn configs below name only
				// the tag.
				CoreFrameworkTest::WriteProjectFile(TEXT("Content/Characters/Moose/DA_Critter.json"),
					TEXT(R"({"$Class": "/Script/KestruneGame.CharacterPrimaryDataAsset",
  "Character": "/Script/KestruneGame.PopulationTestCritter",
  "CharacterTag": "Character.Animal.Critter", "OverrideAssetName": false})"));
				CoreFrameworkTest::WriteProjectFile(TEXT("Content/Population/SC_Critter.json"),
					TEXT(R"({"$Class": "/Script/KestruneGame.GX_CharacterSpawnConfig", "CharacterTag": "Character.Animal.Critter",
  "PopulationScalingMethod": {"BasePopulation": 3, "ScalingType": "Fixed"}})"));
				// The same tag again: the first config to arrive makes the manager.
				CoreFrameworkTest::WriteProjectFile(TEXT("Content/Population/SC_CritterTwin.json"),
					TEXT(R"({"$Class": "/Script/KestruneGame.GX_CharacterSpawnConfig", "CharacterTag": "Character.Animal.Critter",
  "CellSize": 500.0})"));
				// The disabled config has a tag of its own, so it does not compete with the two
				// critter configs.
				CoreFrameworkTest::WriteProjectFile(TEXT("Content/Population/SC_Disabled.json"),
					TEXT(R"({"$Class": "/Script/KestruneGame.GX_CharacterSpawnConfig", "CharacterTag": "Character.Animal.Other", "IsEnabled": false})"));
				return true;
			}();
			(void)bWritten;
		}
	}

	FGameplayTag CritterTag() { return FGameplayTag::RequestGameplayTag(FName(TEXT("Character.Animal.Critter"))); }
	FGameplayTag OtherTag() { return FGameplayTag::RequestGameplayTag(FName(TEXT("Character.Animal.Other"))); }

	FPopulationWorld::FPopulationWorld()
	{
		// Content and collision profiles come before the engine, which reads the content as it
		// starts.
		WriteContent();
		CoreFrameworkTest::LoadProjectCollisionProfiles();
		Engine = std::make_unique<CoreFrameworkTest::FFrameworkEngine>(NM_DedicatedServer);
		World = Engine->HostNewGame(1);
		// EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
		EXPECT_NE(World, nullptr);
	}

	APlayerController* FPopulationWorld::AddController()
	{
		APlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
		// The controller is returned even when it has no player state; only the list entry is
		// skipped.
		if (Controller && Controller->GetPlayerState<APlayerState>())
		{
			Players.Add(Controller->GetPlayerState<APlayerState>());
		}
		return Controller;
	}

	FPopulationWorld::~FPopulationWorld() = default;

	UWorld* FPopulationWorld::GetWorld() const { return World; }

	UGX_CharacterPopulationSubsystem* FPopulationWorld::GetPopulation() const
	{
		return GetWorld() ? GetWorld()->GetSubsystem<UGX_CharacterPopulationSubsystem>() : nullptr;
	}

	APlayerState* FPopulationWorld::AddPlayer(const FVector& Location, bool bInGameState)
	{
		UWorld* World = GetWorld();
		APlayerState* State = World->SpawnActor<APlayerState>();
		APopulationTestPawn* Pawn = World->SpawnActor<APopulationTestPawn>(APopulationTestPawn::StaticClass(), FTransform(Location));
		// The pawn is set on the state directly, so this player needs no controller.
		State->SetPawnPrivate(Pawn);
		// Spawning can already have put the state into the array, so it is taken out here unless
		// the test wants it there.
		if (!bInGameState && World->GetGameState())
		{
			World->GetGameState()->PlayerArray.Remove(State);
		}
		Players.Add(State);
		return State;
	}

	void FPopulationWorld::AddFloor(const FVector& TopCenter, const FVector2D& HalfSize)
	{
		FTestSceneBuilder(GetWorld()).Floor(TopCenter, HalfSize);
	}

	UGX_CharacterSpawnConfig* FPopulationWorld::MakeConfig(const FGameplayTag& Tag) const
	{
		UGX_CharacterSpawnConfig* Config = NewObject<UGX_CharacterSpawnConfig>(GetTransientPackage());
		Config->CharacterTag = Tag;
		return Config;
	}

	UGX_CharacterPopulationManager* FPopulationWorld::MakeManager(UGX_CharacterSpawnConfig* Config) const
	{
		// The subsystem is the outer, so the manager belongs to this world's population.
		UGX_CharacterPopulationManager* Manager = NewObject<UGX_CharacterPopulationManager>(GetPopulation());
		EXPECT_TRUE(Manager->InitializeFromConfig(Config));
		return Manager;
	}

	AGX_CharacterSpawnBlockingVolume* FPopulationWorld::AddBlockingVolume(const FVector& Center, double HalfExtent)
	{
		AGX_CharacterSpawnBlockingVolume* Volume =
			World->SpawnActor<AGX_CharacterSpawnBlockingVolume>(AGX_CharacterSpawnBlockingVolume::StaticClass(), FTransform(Center));
		FKAggregateGeom Geometry;
		FKBoxElem& Box = Geometry.BoxElems.AddDefaulted_GetRef();
		// The box takes full edge lengths: a HalfExtent of 500 gives sides of 1000.
		Box.X = Box.Y = Box.Z = float(2.0 * HalfExtent);
		Volume->GetBrushComponent()->SetBrushGeometry(Geometry);
		return Volume;
	}

	UGX_LevelSaveLoadObject* FPopulationWorld::UseLevelSave(const FString& Name)
	{
		UGX_SaveSubsystem* Saves = UGX_SaveSubsystem::Get(GetWorld());
		UGX_LevelSaveLoadObject* Save = NewObject<UGX_LevelSaveLoadObject>(Saves);
		// The save is initialised before the subsystem gets to see it.
		Save->Initialize(Name, nullptr, FString());
		Saves->SetOutermostSaveGameObject(Save);
		return Save;
	}

	TArray<APopulationTestCritter*> FPopulationWorld::GetCritters() const
	{
		TArray<APopulationTestCritter*> Critters;
		for (TActorIterator<APopulationTestCritter> It(GetWorld()); It; ++It)
		{
			// An actor can still turn up in the iteration while it is being destroyed, so those
			// are left out.
			if (!It->IsActorBeingDestroyed())
			{
				Critters.Add(*It);
			}
		}
		return Critters;
	}
}
