// The population tests' world: a running engine on the scratch project, with a small creature kind of
// its own ("Character.Animal.Critter": a character whose mood component is saved) and spawn configs
// for it under /Game/Population, a floor to stand on, and players placed where a test wants them.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "CoreFramework/Session/FrameworkEngine.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

#include <memory>

class AGX_CharacterSpawnBlockingVolume;
class APlayerController;
class APlayerState;
class UGX_CharacterPopulationManager;
class UGX_CharacterPopulationSubsystem;
class UGX_CharacterSpawnConfig;
class UGX_LevelSaveLoadObject;
class UWorld;

// The saved state of a critter.
class UPopulationTestMoodComponent : public UActorComponent
{
	KCLASS(UPopulationTestMoodComponent, UActorComponent, KPROPERTY(Mood, CPF_SaveGame))

public:
	int32 Mood = 0;
};

class APopulationTestCritter : public ACharacter
{
	KCLASS(APopulationTestCritter, ACharacter)

public:
	APopulationTestCritter();
	UPopulationTestMoodComponent* MoodComponent = nullptr;
};

// A player's pawn: a bare scene root.
class APopulationTestPawn : public APawn
{
	KCLASS(APopulationTestPawn, APawn)

public:
	APopulationTestPawn();
};

namespace PopulationTest
{
	FGameplayTag CritterTag();
	FGameplayTag OtherTag();

	class FPopulationWorld
	{
	public:
		// Writes the test content (once per program), starts a dedicated server and hosts a game.
		FPopulationWorld();
		~FPopulationWorld();

		UWorld* GetWorld() const;
		UGX_CharacterPopulationSubsystem* GetPopulation() const;
		void Tick(int32 Frames = 1) { Engine->Tick(Frames); }

		// A player controller of the game (its player state joins the game state's players).
		APlayerController* AddController();
		// A player state with a pawn at Location (not in the game state's array unless bInGameState).
		APlayerState* AddPlayer(const FVector& Location, bool bInGameState = false);
		const TArray<APlayerState*>& GetPlayers() const { return Players; }
		// A floor whose top face is centred on TopCenter.
		void AddFloor(const FVector& TopCenter = FVector::ZeroVector, const FVector2D& HalfSize = FVector2D(30000.0, 30000.0));

		// A config of the critter kind made in code (defaults of the asset class), and a manager of the
		// population subsystem initialised from it.
		UGX_CharacterSpawnConfig* MakeConfig(const FGameplayTag& Tag = CritterTag()) const;
		UGX_CharacterPopulationManager* MakeManager(UGX_CharacterSpawnConfig* Config) const;

		// A spawn blocking volume: a box of HalfExtent around Center.
		AGX_CharacterSpawnBlockingVolume* AddBlockingVolume(const FVector& Center, double HalfExtent = 500.0);

		// A level save as the outermost save game object (the parent of the character saves).
		UGX_LevelSaveLoadObject* UseLevelSave(const FString& Name);

		// The critters alive in the world.
		TArray<APopulationTestCritter*> GetCritters() const;

	private:
		std::unique_ptr<CoreFrameworkTest::FFrameworkEngine> Engine;
		UWorld* World = nullptr;
		TArray<APlayerState*> Players;
	};
}
