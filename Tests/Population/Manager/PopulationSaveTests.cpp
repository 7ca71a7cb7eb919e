// The population through a real save and a restart: the level save holds the managers with their
// records (keys and home cells included), saving a manager writes each active character's own save,
// and a new engine that loads the save has the same records, none active, counted once each, and
// brings the characters near the player back with their state.
#include "Population/Manager/PopulationTestSupport.h"

#include "Core/Console/ConsoleManager.h"
#include "Core/Misc/Paths.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"

#include <gtest/gtest.h>

using namespace PopulationTest;

namespace
{
	// Scope guard for a global console variable. The destructor sets it to false instead of
	// restoring an earlier value, so two of these must not be nested: the inner one would switch
	// tracing off for the rest of the outer scope.
	struct FTraceSpawning
	{
		FTraceSpawning() { KestruneConsoleVariables::CVarPopulationEnableTraceSpawning->Set(true, ECVF_SetByCode); }
		~FTraceSpawning() { KestruneConsoleVariables::CVarPopulationEnableTraceSpawning->Set(false, ECVF_SetByCode); }
	};

	// Null covers three cases: no record under the key, a record with no spawned character, and a
	// character of another class. The tests can therefore use it as a check that the critter
	// exists.
	APopulationTestCritter* CritterOf(UGX_CharacterPopulationManager* Manager, FGX_CharacterRecordKey Key)
	{
		const FGX_CharacterRecord* Record = Manager->FindRecord(Key);
		return Record ? Cast<APopulationTestCritter>(Record->SpawnedCharacter.Get()) : nullptr;
	}

	// Tests the condition before each tick, so one that already holds costs no frame. Done runs
	// again for the result, so it must have no side effects.
	bool TickUntil(FPopulationWorld& World, const TFunction<bool()>& Done)
	{
		for (int32 Frame = 0; Frame < 60 && !Done(); ++Frame)
		{
			World.Tick();
		}
		return Done();
	}
}

TEST(PopulationSave, RecordsAndCharacterStatesSurviveASaveAndARestart)
{
	FTraceSpawning TraceSpawning;
	// Held by value outside the inner block, because the first world and its manager are gone when
	// the second world is compared with them.
	TMap<FGX_CharacterRecordKey, FGX_CharacterRecord> SavedRecords;
	uint32 SavedNextId = 0;
	FGX_CharacterRecordKey Near;
	FGX_CharacterRecordKey Far;
	FGX_CharacterRecordKey Culled;
	{
		// The closing brace of this block is the restart: the first world is destroyed there, and
		// only what was saved under the level save's name reaches the second one.
		FPopulationWorld World;
		World.AddFloor(FVector::ZeroVector, FVector2D(60000.0, 60000.0));
		UGX_LevelSaveLoadObject* Save = World.UseLevelSave(TEXT("PopulationRoundTrip"));
		APlayerState* Player = World.AddPlayer(FVector(100.0, 100.0, 0.0), true);
		UGX_CharacterPopulationSubsystem* Population = World.GetPopulation();
		Population->InitializeCharacterPopulation();
		ASSERT_TRUE(TickUntil(World, [&] { return Population->IsCharacterPopulationInitialized(); }));
		UGX_CharacterPopulationManager* Manager = Population->GetCharacterPopulations()[0];

		// One character near the player, one culled far away with its state saved, and one record far
		// away that is still active at the save (saving the manager saves it).
		ASSERT_TRUE(Population->SpawnCharacterAtLocation(CritterTag(), FVector(-6000.0, -3000.0, 0.0)).IsValid());
		// The spawn call returns a handle, not the key. Right after it, NextRecordId is the id of
		// the record just made, so it must be read before anything creates another.
		Near = FGX_CharacterRecordKey(Manager->NextRecordId);
		ASSERT_TRUE(Population->SpawnCharacterAtLocation(CritterTag(), FVector(-8000.0, 7000.0, 0.0)).IsValid());
		Culled = FGX_CharacterRecordKey(Manager->NextRecordId);
		ASSERT_TRUE(TickUntil(World, [&] { return CritterOf(Manager, Near) && CritterOf(Manager, Culled); }));
		CritterOf(Manager, Near)->MoodComponent->Mood = 5;
		CritterOf(Manager, Culled)->MoodComponent->Mood = 6;
		// The critter is moved, not the player, which takes it from about 10600 to about 60200
		// units away. The direct update then culls it without waiting for the timer.
		CritterOf(Manager, Culled)->GetRootComponent()->SetWorldLocation(FVector(-45000.0, 40000.0, 0.0));
		Manager->UpdatePopulation({Player});
		ASSERT_FALSE(Manager->IsCharacterActive(Culled));

		ASSERT_TRUE(Population->SpawnCharacterAtLocation(CritterTag(), FVector(45000.0, 45000.0, 0.0)).IsValid());
		Far = FGX_CharacterRecordKey(Manager->NextRecordId);
		// At about 63500 units from the player this one can be culled by an update too, so the
		// save follows as soon as it is active.
		ASSERT_TRUE(TickUntil(World, [&] { return CritterOf(Manager, Far) != nullptr; }));
		CritterOf(Manager, Far)->MoodComponent->Mood = 8;

		ASSERT_TRUE(Save->Save(true)) << *Save->GetLastError();
		EXPECT_TRUE(FPaths::FileExists(Manager->FindRecord(Far)->SaveLoadObject->GetSaveFilePath())) << "written by the manager's save";
		// Copied after the save with no tick in between, so the copy matches what was written.
		SavedRecords = Manager->GetAllCharacterRecords();
		SavedNextId = Manager->NextRecordId;
	}

	FPopulationWorld World;
	World.AddFloor(FVector::ZeroVector, FVector2D(60000.0, 60000.0));
	UGX_LevelSaveLoadObject* Save = World.UseLevelSave(TEXT("PopulationRoundTrip"));
	// This world never calls InitializeCharacterPopulation. Its one manager has to come out of the
	// loaded save.
	ASSERT_TRUE(Save->Load()) << *Save->GetLastError();
	UGX_CharacterPopulationSubsystem* Population = World.GetPopulation();
	ASSERT_EQ(Population->GetCharacterPopulations().Num(), 1);
	UGX_CharacterPopulationManager* Manager = Population->GetCharacterPopulations()[0];
	ASSERT_NE(Manager->GetCharacterSpawnConfig(), nullptr);
	EXPECT_EQ(Manager->GetCharacterSpawnConfig()->CharacterTag, CritterTag());
	// If the counter started over, a new record could be given the key of a saved one.
	EXPECT_EQ(Manager->NextRecordId, SavedNextId);
	ASSERT_EQ(Manager->GetAllCharacterRecords().Num(), SavedRecords.Num());
	for (const auto& Pair : SavedRecords)
	{
		// With the counts equal, finding each saved key proves that both maps hold the same keys.
		const FGX_CharacterRecord* Loaded = Manager->FindRecord(Pair.Key);
		ASSERT_NE(Loaded, nullptr) << "key " << Pair.Key.Id;
		EXPECT_EQ(Loaded->RecordKey, Pair.Value.RecordKey);
		EXPECT_EQ(Loaded->CharacterName, Pair.Value.CharacterName);
		EXPECT_EQ(Loaded->HomeCell, Pair.Value.HomeCell);
		EXPECT_EQ(Loaded->LastKnownBounds, Pair.Value.LastKnownBounds);
		EXPECT_FALSE(Manager->IsCharacterActive(Pair.Key)) << "nothing is active after a load";
	}
	EXPECT_EQ(Manager->GetTotalPopulationCount(), uint32(SavedRecords.Num())) << "the refresh counts each record once";
	EXPECT_TRUE(Population->IsPopulationUpdateRunning()) << "the restored managers run";

	// The player comes back: the first update after the load brings back the records near it.
	World.AddPlayer(FVector(100.0, 100.0, 0.0), true);
	ASSERT_TRUE(TickUntil(World, [&] { return CritterOf(Manager, Near) != nullptr; }));
	EXPECT_EQ(CritterOf(Manager, Near)->MoodComponent->Mood, 5);
	// Checked only once Near is back. Before that update had run, a missing character would prove
	// nothing.
	EXPECT_EQ(CritterOf(Manager, Culled), nullptr) << "far from every player";
	EXPECT_EQ(CritterOf(Manager, Far), nullptr);
	// Nothing new was made beyond what the zones allow.
	for (const auto& Pair : Manager->GetPopulationCountPerCell())
	{
		EXPECT_LE(Pair.Value, SavedRecords.Num() + 5u);
	}
	// This is where the critter was culled, not where it was spawned (-8000, 7000), so it returns
	// only if its record kept the later position.
	World.GetPlayers()[0]->GetPawn()->GetRootComponent()->SetWorldLocation(FVector(-45000.0, 40000.0, 0.0));
	Population->ProcessCharacterPopulation();
	ASSERT_TRUE(TickUntil(World, [&] { return CritterOf(Manager, Culled) != nullptr; }));
	EXPECT_EQ(CritterOf(Manager, Culled)->MoodComponent->Mood, 6);
	World.GetPlayers()[0]->GetPawn()->GetRootComponent()->SetWorldLocation(FVector(45000.0, 45000.0, 0.0));
	Population->ProcessCharacterPopulation();
	ASSERT_TRUE(TickUntil(World, [&] { return CritterOf(Manager, Far) != nullptr; }));
	// Far was never culled in the first world, so this mood can only come from the save that the
	// manager's save wrote.
	EXPECT_EQ(CritterOf(Manager, Far)->MoodComponent->Mood, 8);
}
