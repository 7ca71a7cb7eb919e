// The population manager: the config's targets, records and their names, the tests of a try for a new
// record, culling with the state saved first, respawning, adoption of foreign spawns and configs that
// cannot run.
#include "Population/Manager/PopulationTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSettings.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnBlockingVolume.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "Core/Console/ConsoleManager.h"
#include "Core/Misc/Paths.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Voxel/Query/VoxelFloatMetadata.h"
#include "Voxel/Query/VoxelLayerStack.h"
#include "Voxel/World/VoxelWorld.h"
#include "Object/UObject/Package.h"
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"

#include <gtest/gtest.h>

using namespace PopulationTest;

namespace
{
	const FName PopulationLog(TEXT("LogGXCharacterPopulationSubsystem"));

	// Trace spawning for the length of a test (the floor of the test world is collision, not voxels).
	struct FTraceSpawning
	{
		// The destructor switches the variable off again, also when an assertion leaves the test
		// early. It sets false rather than an earlier value, so later tests get voxel ground.
		FTraceSpawning() { KestruneConsoleVariables::CVarPopulationEnableTraceSpawning->Set(true, ECVF_SetByCode); }
		~FTraceSpawning() { KestruneConsoleVariables::CVarPopulationEnableTraceSpawning->Set(false, ECVF_SetByCode); }
	};

	// A record keeps no separate location; the center of its last known bounds serves as one.
	FVector CenterOf(const FGX_CharacterRecord& Record) { return Record.LastKnownBounds.GetCenter(); }

	// Ticks until the record has a live character (the spawning subsystem spawns on its tick).
	bool WaitForCharacter(FPopulationWorld& World, UGX_CharacterPopulationManager* Manager, FGX_CharacterRecordKey Key)
	{
		// The record is looked up by key in each round instead of holding a pointer across ticks.
		// After 20 ticks the answer is false, also when no record has the key.
		for (int32 Frame = 0; Frame < 20; ++Frame)
		{
			const FGX_CharacterRecord* Record = Manager->FindRecord(Key);
			if (Record && Record->SpawnedCharacter.IsValid())
			{
				return true;
			}
			World.Tick();
		}
		return false;
	}
}

TEST(PopulationSpawnConfig, DefaultsAndTargetsByPlayerCount)
{
	const UGX_CharacterSpawnConfig* Defaults = GetDefault<UGX_CharacterSpawnConfig>();
	EXPECT_TRUE(Defaults->IsEnabled);
	EXPECT_EQ(Defaults->CellSize, 10000.f);
	EXPECT_EQ(Defaults->CullDistance, 20000.f);
	EXPECT_EQ(Defaults->MinDistanceBetweenSpawnedCharacters, 2000.f);
	EXPECT_EQ(Defaults->GetMinSpawnRadiusFromPlayerPawn(), 5000.f);
	EXPECT_EQ(Defaults->GetMaxSpawnRadiusFromPlayerPawn(), 10000.f);
	// The range is half open: a distance of exactly 5000 is allowed and one of exactly 10000 is
	// not.
	EXPECT_TRUE(Defaults->SpawnRadiusFromPlayer.GetLowerBound().IsInclusive());
	EXPECT_TRUE(Defaults->SpawnRadiusFromPlayer.GetUpperBound().IsExclusive());
	EXPECT_EQ(Defaults->GetPrimaryAssetId().PrimaryAssetType.ToString(), TEXT("CharacterSpawnConfig"));

	struct FRow
	{
		EGX_PopulationScalingType Type;
		int32 Players;
		uint32 Target;
	};
	// The base target is 10. Scaling by players multiplies it, 3 players giving 30, but a zone
	// without players still gets 10 and not 0.
	const FRow Rows[] = {
		{EGX_PopulationScalingType::Fixed, 0, 10},
		{EGX_PopulationScalingType::Fixed, 3, 10},
		{EGX_PopulationScalingType::PlayerCountInZone, 0, 10},
		{EGX_PopulationScalingType::PlayerCountInZone, 3, 30},
	};
	// A new object is changed here, since writing to the class defaults would alter each config
	// made later.
	UGX_CharacterSpawnConfig* Config = NewObject<UGX_CharacterSpawnConfig>(GetTransientPackage());
	for (const FRow& Row : Rows)
	{
		Config->PopulationScalingMethod.ScalingType = Row.Type;
		EXPECT_EQ(Config->GetScaledPopulation(Row.Players), Row.Target) << "scaling " << int32(Row.Type) << " with " << Row.Players << " players";
	}
}

TEST(PopulationManager, RecordsAreNamedAfterTheTagAndKeyAndCountedInTheirZone)
{
	FPopulationWorld World;
	UGX_CharacterPopulationManager* Manager = World.MakeManager(World.MakeConfig());
	TArray<FGX_CharacterRecordKey> Keys;
	for (int32 Index = 0; Index < 10; ++Index)
	{
		// The records stand 100 apart, closer than the default spacing of 2000: creating a record
		// directly skips the tests of a try. From x -15000 to -14100 they all fall into zone -2.
		// The key is copied, so no reference into the manager is held while more records are
		// added.
		Keys.Add(Manager->CreateCharacterRecord(FVector(-15000.0 + Index * 100.0, 25000.0, 0.0)).RecordKey);
	}
	const FGX_CharacterRecord* First = Manager->FindRecord(Keys[0]);
	const FGX_CharacterRecord* Tenth = Manager->FindRecord(Keys[9]);
	ASSERT_TRUE(First && Tenth);
	EXPECT_EQ(First->RecordKey.Id, 1u);
	EXPECT_EQ(First->CharacterName, TEXT("Character.Animal.Critter_1"));
	EXPECT_EQ(Tenth->CharacterName, TEXT("Character.Animal.Critter_10"));
	// Despite its name the counter holds the last id given out: after ten records it is 10, not
	// 11. Ids start at 1, which leaves 0 for a record that was never filed.
	EXPECT_EQ(Manager->NextRecordId, 10u);
	EXPECT_EQ(First->HomeCell, FGX_HashableCellLocation(-2, 2, 0));
	EXPECT_EQ(CenterOf(*First), FVector(-15000.0, 25000.0, 0.0));
	// Without a character to measure, a new record gets bounds of half size 100 around its
	// location.
	EXPECT_EQ(First->LastKnownBounds.GetExtent(), FVector(100.0));
	// Asks from another corner of the zone: -1.9999 floors to -2 and 2.0001 to 2, so the whole
	// zone answers with the same count.
	EXPECT_EQ(Manager->GetPopulationCountAtLocation(FVector(-19999.0, 20001.0, 0.0)), 10u);
	EXPECT_EQ(Manager->GetTotalPopulationCount(), 10u);
	EXPECT_TRUE(Manager->GetActiveCharacters().IsEmpty());

	// A default record.
	const FGX_CharacterRecord Default;
	EXPECT_EQ(Default.RecordKey.Id, 0u);
	// Level -1 sets the default apart from the real zone (0, 0) on level 0.
	EXPECT_EQ(Default.HomeCell, FGX_HashableCellLocation(0, 0, -1));
	EXPECT_FALSE(Default.LastKnownBounds.IsValid);
}

// The zone of a negative coordinate floors; the quotient is taken in single precision.
TEST(PopulationManager, ZonesFloorTheQuotient)
{
	// -0.0001 floors to -1, where cutting off the fraction would give 0 and make the zones on both
	// sides of the origin one.
	EXPECT_EQ(FGX_HashableCellLocation::FromLocation(FVector(-1.0, 0.0, 0.0), 10000.f), FGX_HashableCellLocation(-1, 0, 0));
	EXPECT_EQ(FGX_HashableCellLocation::FromLocation(FVector(19999.0, -20000.0, 0.0), 10000.f), FGX_HashableCellLocation(1, -2, 0));
	EXPECT_EQ(FGX_HashableCellLocation::FromLocation(FVector(9999.9999, 0.0, 0.0), 10000.f), FGX_HashableCellLocation(1, 0, 0))
		<< "0.99999999 rounds to 1 in single precision";
}

TEST(PopulationManager, EveryTestOfATryForANewRecord)
{
	FTraceSpawning TraceSpawning;
	FPopulationWorld World;
	// Ground from x -1000 to 23000 around y 0 (and none at y -6000).
	World.AddFloor(FVector(11000.0, 0.0, 0.0), FVector2D(12000.0, 3000.0));
	struct FRow
	{
		const char* Label;
		FVector Q;
		TArray<FVector> Players;
		TArray<FVector> Records;
		uint32 Target;
		EGX_PopulationSpawnTry Expected;
	};
	// Row by row, one limit decides. One player nearer than 5000 is enough to refuse, whatever the
	// others' distance. 6000 and 9000 share zone 0 while -3000 lies in zone -1, so only the first
	// pair fills the same zone. 1500 is under the spacing of 2000 and 2500 is over it, and 21000
	// is past the cull distance of 20000. The floor ends at y -3000, so y -6000 has no ground.
	const FRow Rows[] = {
		{"4000 from one player and 12000 from another", FVector(4000, 0, 0), {FVector(0, 0, 0), FVector(16000, 0, 0)}, {}, 10,
			EGX_PopulationSpawnTry::TooCloseToPlayer},
		{"6000 from the only player", FVector(6000, 0, 0), {FVector(0, 0, 0)}, {}, 10, EGX_PopulationSpawnTry::Created},
		{"exactly the lower bound from the player", FVector(5000, 0, 0), {FVector(0, 0, 0)}, {}, 10, EGX_PopulationSpawnTry::Created},
		{"a zone at its target", FVector(6000, 0, 0), {FVector(0, 0, 0)}, {FVector(9000, 9000, 0)}, 1, EGX_PopulationSpawnTry::ZoneFull},
		{"a zone below its target", FVector(6000, 0, 0), {FVector(0, 0, 0)}, {FVector(9000, 9000, 0)}, 2, EGX_PopulationSpawnTry::Created},
		{"the full zone next door", FVector(6000, 0, 0), {FVector(0, 0, 0)}, {FVector(-3000, 9000, 0)}, 1, EGX_PopulationSpawnTry::Created},
		{"a record 1500 away", FVector(6000, 0, 0), {FVector(0, 0, 0)}, {FVector(7500, 0, 0)}, 10, EGX_PopulationSpawnTry::RecordTooClose},
		{"a record 2500 away", FVector(6000, 0, 0), {FVector(0, 0, 0)}, {FVector(8500, 0, 0)}, 10, EGX_PopulationSpawnTry::Created},
		{"no player within the cull distance", FVector(21000, 0, 0), {FVector(0, 0, 0)}, {}, 10, EGX_PopulationSpawnTry::NoPlayerNear},
		{"no ground", FVector(0, -6000, 0), {FVector(0, 0, 0)}, {}, 10, EGX_PopulationSpawnTry::NoGround},
	};
	for (const FRow& Row : Rows)
	{
		SCOPED_TRACE(Row.Label);
		// Each row gets its own manager, so records and zone counts do not carry over from the row
		// before.
		UGX_CharacterPopulationManager* Manager = World.MakeManager(World.MakeConfig());
		for (const FVector& RecordLocation : Row.Records)
		{
			Manager->UpdatePosition(Manager->CreateCharacterRecord(RecordLocation), true);
		}
		TArray<APlayerState*> Players;
		for (const FVector& PlayerLocation : Row.Players)
		{
			Players.Add(World.AddPlayer(PlayerLocation));
		}
		// Taken after the row's own records were made, so a difference of 1 can come only from the
		// try.
		const int32 RecordsBefore = Manager->GetAllCharacterRecords().Num();
		EXPECT_EQ(Manager->TrySpawnNewCharacter(Row.Q, Players, Row.Target, 5000.f), Row.Expected);
		if (Row.Expected == EGX_PopulationSpawnTry::Created)
		{
			ASSERT_EQ(Manager->GetAllCharacterRecords().Num(), RecordsBefore + 1);
			// The counter holds the last id given out, so it is the key of the record just
			// created.
			const FGX_CharacterRecordKey Key(Manager->NextRecordId);
			// Active means that a spawn was requested; the character itself appears on a later
			// tick.
			EXPECT_TRUE(Manager->IsCharacterActive(Key));
			EXPECT_TRUE(CenterOf(*Manager->FindRecord(Key)).Equals(FVector(Row.Q.X, Row.Q.Y, 0.0), 1.0)) << "on the ground";
		}
		else
		{
			EXPECT_EQ(Manager->GetAllCharacterRecords().Num(), RecordsBefore);
		}
		for (APlayerState* Player : Players)
		{
			// The world is shared by the rows, so a player left behind would still stand in it for
			// the next one. The pawn goes first because it is reached through the player state.
			Player->GetPawn()->Destroy();
			Player->Destroy();
		}
	}
}

// A character 30000 from every player is culled at the next update, its state saved before the actor
// goes; the record and its zone count stay, and the record comes back with that state when a player is
// near its last known location again.
TEST(PopulationManager, CullingSavesFirstAndTheRecordComesBackWithItsState)
{
	FPopulationWorld World;
	World.UseLevelSave(TEXT("PopulationCullTest"));
	UGX_CharacterPopulationManager* Manager = World.MakeManager(World.MakeConfig());
	APlayerState* Player = World.AddPlayer(FVector::ZeroVector);
	const TArray<APlayerState*> Players = {Player};

	FGX_CharacterRecord& Created = Manager->CreateCharacterRecord(FVector(6000.0, 0.0, 0.0));
	// The key is kept for the rest of the test and the record is fetched again through it, since
	// updates may add records.
	const FGX_CharacterRecordKey Key = Created.RecordKey;
	EXPECT_TRUE(Manager->RequestCharacterSpawn(Created).IsValid());
	{
		FScopedLogCapture Capture(false);
		EXPECT_FALSE(Manager->RequestCharacterSpawn(*Manager->FindRecord(Key)).IsValid()) << "a second request for an active record";
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("UGX_CharacterPopulationManager::RequestCharacterSpawn: Character is already active.")), 1);
	}
	EXPECT_EQ(Manager->GetPopulationCountAtLocation(FVector(6000.0, 0.0, 0.0)), 1u) << "a second request in the same zone changes nothing";
	ASSERT_TRUE(WaitForCharacter(World, Manager, Key));
	APopulationTestCritter* Critter = Cast<APopulationTestCritter>(Manager->FindRecord(Key)->SpawnedCharacter.Get());
	ASSERT_NE(Critter, nullptr);
	// An arbitrary value that stands for the character's state; it is checked again after the
	// respawn.
	Critter->MoodComponent->Mood = 7;

	// It walks into the next zone: the count moves with it, and the grid follows.
	Critter->GetRootComponent()->SetWorldLocation(FVector(12000.0, 0.0, 0.0));
	// No tick or update lies between the move and this check: moving the character is enough to
	// shift the count from zone 0 to zone 1.
	EXPECT_EQ(Manager->GetPopulationCountAtLocation(FVector(6000.0, 0.0, 0.0)), 0u);
	EXPECT_EQ(Manager->GetPopulationCountAtLocation(FVector(12000.0, 0.0, 0.0)), 1u);
	Manager->UpdatePopulation(Players);
	EXPECT_TRUE(Manager->IsCharacterActive(Key)) << "within the cull distance";

	// 30000 from the player is past the cull distance of 20000, while the 12000 before was within
	// it.
	Critter->GetRootComponent()->SetWorldLocation(FVector(30000.0, 0.0, 0.0));
	EXPECT_EQ(CenterOf(*Manager->FindRecord(Key)).X, 30000.0);
	Manager->UpdatePopulation(Players);
	EXPECT_FALSE(Manager->IsCharacterActive(Key));
	EXPECT_TRUE(Critter->IsActorBeingDestroyed() || !IsValid(Critter));
	const FGX_CharacterRecord* Culled = Manager->FindRecord(Key);
	ASSERT_NE(Culled, nullptr) << "records are never removed";
	EXPECT_FALSE(Culled->SpawnedCharacter.IsValid());
	// The update may also have added new records near the player, so the total is compared with
	// the number of records and not with 1.
	EXPECT_EQ(Manager->GetTotalPopulationCount(), Manager->GetAllCharacterRecords().Num()) << "culling keeps the count";
	ASSERT_NE(Culled->SaveLoadObject, nullptr);
	// The save is named after the record, which keeps its name through culling, so the next
	// character of this record finds the same file.
	EXPECT_EQ(Culled->SaveLoadObject->GetSaveName(), TEXT("Character.Animal.Critter_1"));
	EXPECT_EQ(Culled->SaveLoadObject->GetFolderName(), TEXT("Characters"));
	const FString File = Culled->SaveLoadObject->GetSaveFilePath();
	EXPECT_TRUE(File.Contains(TEXT("/PopulationCullTest/Characters/Character.Animal.Critter_1/"))) << *File;
	EXPECT_TRUE(FPaths::FileExists(File)) << "saved before the actor was destroyed";

	// A player comes within 10000 of where it was last seen: the record spawns again with its mood.
	APlayerState* Second = World.AddPlayer(FVector(22000.0, 5000.0, 0.0));
	// The second player is about 9434 from (30000, 0): 8000 in x and 5000 in y. That is inside the
	// spawn radius of 5000 to 10000, while the first player, 30000 away, is too far to bring the
	// record back.
	Manager->UpdatePopulation({Player, Second});
	EXPECT_TRUE(Manager->IsCharacterActive(Key));
	ASSERT_TRUE(WaitForCharacter(World, Manager, Key));
	const APopulationTestCritter* Back = Cast<APopulationTestCritter>(Manager->FindRecord(Key)->SpawnedCharacter.Get());
	ASSERT_NE(Back, nullptr);
	// A new actor took the old one's place, so the mood can only have come from the save.
	EXPECT_NE(Back, Critter);
	EXPECT_EQ(Back->MoodComponent->Mood, 7);
	// It returns to where it was last seen, not to x 6000 where the record was created.
	EXPECT_EQ(Back->GetActorLocation().X, 30000.0);
}

// A character of the population's tag that another caller spawned gets one record and joins the active
// characters: no second character is ever spawned for it, and it is culled like the rest. A manager of
// another tag ignores it.
TEST(PopulationManager, AForeignSpawnIsAdoptedOnce)
{
	FPopulationWorld World;
	World.UseLevelSave(TEXT("PopulationAdoptionTest"));
	UGX_CharacterPopulationManager* Manager = World.MakeManager(World.MakeConfig());
	// The control: a manager for another tag in the same world, which must stay without records.
	UGX_CharacterPopulationManager* Other = World.MakeManager(World.MakeConfig(OtherTag()));
	APlayerState* Player = World.AddPlayer(FVector::ZeroVector);

	FCharacterSpawnRequest Request;
	Request.CharacterTag = CritterTag();
	Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
	Request.CharacterSpawnTarget.TargetLocation = FVector(7000.0, 0.0, 0.0);
	// The request goes straight to the spawning subsystem, so the manager learns of the character
	// only once it has been spawned.
	ASSERT_TRUE(UGX_CharacterSpawningSubsystem::RequestCharacterSpawn(Request, World.GetWorld()).IsValid());
	World.Tick(3);
	ASSERT_EQ(World.GetCritters().Num(), 1);
	ASSERT_EQ(Manager->GetAllCharacterRecords().Num(), 1);
	EXPECT_TRUE(Other->GetAllCharacterRecords().IsEmpty());
	// Adoption takes the ordinary path of ids, so the first record of this manager has id 1.
	const FGX_CharacterRecordKey Key(1);
	EXPECT_TRUE(Manager->IsCharacterActive(Key));
	EXPECT_EQ(Manager->FindRecord(Key)->SpawnedCharacter.Get(), World.GetCritters()[0]);
	EXPECT_EQ(Manager->GetPopulationCountAtLocation(FVector(7000.0, 0.0, 0.0)), 1u);

	// The settings are one object shared by every test in the process. The number of tries is
	// saved and put back, and 0 keeps the updates from adding records, so a second critter could
	// only be a duplicate of the adopted one.
	UGX_CharacterPopulationSettings* Settings = GetMutableDefault<UGX_CharacterPopulationSettings>();
	const uint32 Tries = Settings->MaxQueryTriesPerTick;
	Settings->MaxQueryTriesPerTick = 0;
	Manager->UpdatePopulation({Player});
	World.Tick(3);
	EXPECT_EQ(World.GetCritters().Num(), 1) << "the adopted record is not spawned a second time";

	// The player is now 47000 from the character at x 7000, well past the cull distance.
	Player->GetPawn()->GetRootComponent()->SetWorldLocation(FVector(-40000.0, 0.0, 0.0));
	Manager->UpdatePopulation({Player});
	// Put back only after the second update, which also has to run without new records for the
	// world to end up without critters.
	Settings->MaxQueryTriesPerTick = Tries;
	EXPECT_FALSE(Manager->IsCharacterActive(Key));
	EXPECT_TRUE(World.GetCritters().IsEmpty()) << "culled like the rest";
	EXPECT_TRUE(Manager->FindRecord(Key)->SaveLoadObject != nullptr);
}

// A config whose zones have no size, or whose spawn radius has an open bound, gives no manager.
TEST(PopulationManager, AConfigThatCannotRunGivesNoManager)
{
	FPopulationWorld World;
	struct FRow
	{
		const char* Label;
		float CellSize;
		FFloatRange Radius;
		const TCHAR* Line;
	};
	// Each row has one bad value beside good ones: the first keeps the default radius, the others
	// a cell size of 10000. A size of 0 would make the division that finds a zone meaningless, and
	// an open bound leaves no number for one end of the radius.
	const FRow Rows[] = {
		{"cell size 0", 0.f, GetDefault<UGX_CharacterSpawnConfig>()->SpawnRadiusFromPlayer, TEXT("Cell Size must be greater than 0 in Character Spawn Config: ")},
		{"an open upper bound", 10000.f, FFloatRange(FFloatRangeBound::Inclusive(5000.f), FFloatRangeBound::Open()),
			TEXT("Spawn Radius From Player must have a lower and an upper bound in Character Spawn Config: ")},
		{"an open lower bound", 10000.f, FFloatRange(FFloatRangeBound::Open(), FFloatRangeBound::Exclusive(10000.f)),
			TEXT("Spawn Radius From Player must have a lower and an upper bound in Character Spawn Config: ")},
	};
	for (const FRow& Row : Rows)
	{
		SCOPED_TRACE(Row.Label);
		UGX_CharacterSpawnConfig* Config = World.MakeConfig();
		Config->CellSize = Row.CellSize;
		Config->SpawnRadiusFromPlayer = Row.Radius;
		// The manager is created by hand because the test needs the answer of InitializeFromConfig
		// itself.
		UGX_CharacterPopulationManager* Manager = NewObject<UGX_CharacterPopulationManager>(World.GetPopulation());
		FScopedLogCapture Capture(false);
		EXPECT_FALSE(Manager->InitializeFromConfig(Config));
		EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Error, Row.Line), 1);
		EXPECT_EQ(Manager->GetCharacterSpawnConfig(), nullptr);
		FDataValidationContext Context;
		// The validation of the asset refuses the same configs that the manager refuses at run
		// time.
		EXPECT_EQ(Config->IsDataValid(Context), EDataValidationResult::Invalid);
	}
	UGX_CharacterPopulationManager* Manager = NewObject<UGX_CharacterPopulationManager>(World.GetPopulation());
	FScopedLogCapture Capture(false);
	EXPECT_FALSE(Manager->InitializeFromConfig(nullptr));
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("InCharacterSpawnConfig is not valid.")), 1);
	// The null config before it left the manager unset, so it can still take a good one. After
	// that the config stays: a second call is refused even though its config is good.
	EXPECT_TRUE(Manager->InitializeFromConfig(World.MakeConfig()));
	EXPECT_FALSE(Manager->InitializeFromConfig(World.MakeConfig()));
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("CharacterSpawnConfig is already set.")), 1);
}

// A kind that can never spawn (its tag names no character data asset): the record stays, inactive, and
// is not asked for again in this run.
TEST(PopulationManager, ARecordThatCanNeverSpawnStaysInactive)
{
	FPopulationWorld World;
	UGX_CharacterPopulationManager* Manager = World.MakeManager(World.MakeConfig(OtherTag()));
	APlayerState* Player = World.AddPlayer(FVector::ZeroVector);
	UGX_CharacterPopulationSettings* Settings = GetMutableDefault<UGX_CharacterPopulationSettings>();
	const uint32 Tries = Settings->MaxQueryTriesPerTick;
	// No tries, so the updates add no records of their own and the total at the end is exactly
	// this one record.
	Settings->MaxQueryTriesPerTick = 0;

	FScopedLogCapture Capture(false);
	const FGX_CharacterRecordKey Key = Manager->CreateCharacterRecord(FVector(6000.0, 0.0, 0.0)).RecordKey;
	// The request itself is accepted and the record becomes active. That the kind cannot spawn
	// comes out only during the ticks, which then make the record inactive.
	EXPECT_TRUE(Manager->RequestCharacterSpawn(*Manager->FindRecord(Key)).IsValid());
	EXPECT_TRUE(Manager->IsCharacterActive(Key));
	World.Tick(3);
	EXPECT_FALSE(Manager->IsCharacterActive(Key));
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("Character.Animal.Other can never spawn; record 1 stays inactive in this run.")), 1);
	// The player is 6000 away, within the radius in which an inactive record would normally be
	// spawned again, so staying inactive is due to the earlier failure and not to distance.
	Manager->UpdatePopulation({Player});
	World.Tick(3);
	Settings->MaxQueryTriesPerTick = Tries;
	EXPECT_FALSE(Manager->IsCharacterActive(Key)) << "not retried";
	ASSERT_NE(Manager->FindRecord(Key), nullptr);
	EXPECT_EQ(Manager->GetTotalPopulationCount(), 1u) << "still part of its zone";
	// The capture has been open since before the first request, so a second attempt would have
	// raised this count to 2.
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("can never spawn")), 1);
}

// Without trace spawning the ground is the voxel layer the settings name: the height of its surface,
// and, where the config lists biomes, only where one of them is present.
TEST(PopulationManager, TheGroundOfANewRecordIsTheVoxelLayerAndItsBiomes)
{
	FPopulationWorld World;
	UVoxelLayerStack* Stack = Cast<UVoxelLayerStack>(FSoftObjectPath(TEXT("/Game/Voxel/VLS_World.VLS_World")).TryLoad());
	UVoxelFloatMetadata* Forest = Cast<UVoxelFloatMetadata>(FSoftObjectPath(TEXT("/Game/Voxel/Biomes/Biome_Forest.Biome_Forest")).TryLoad());
	ASSERT_TRUE(Stack && Forest);
	ASSERT_TRUE(GetDefault<UGX_CharacterPopulationSettings>()->GetVoxelLayer().IsValid());
	AVoxelWorld* Voxel = World.GetWorld()->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
	// The runtime is not built at begin play but by the call below, which waits for it, so the
	// terrain is there before the first query.
	Voxel->bCreateRuntimeOnBeginPlay = false;
	Voxel->NumMeshingThreads = 2;
	Voxel->Region = FVoxelChunkRegion(FIntVector(0, -2, -1), FIntVector(10, 1, 1));
	Voxel->LayerStack = Stack;
	Voxel->FinishSpawning(FTransform::Identity);
	ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
	// A biome that the terrain has no layer of reads its default value, 0.
	UVoxelFloatMetadata* Desert = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), FName(TEXT("Desert")));

	const TArray<APlayerState*> Players = {World.AddPlayer(FVector::ZeroVector)};
	const FVector Q(6000.0, 300.0, 0.0);
	// Height and forest value are read from the voxel world directly and serve as the expected
	// values for what the manager finds at the same point.
	const TOptional<double> Surface = Voxel->GetSurfaceHeight(Q.X, Q.Y);
	ASSERT_TRUE(Surface.IsSet());
	const TOptional<float> ForestHere = Voxel->GetMetadataValue(Forest->GetMetadataName(), Q.X, Q.Y);
	ASSERT_TRUE(ForestHere.IsSet());

	struct FRow
	{
		const char* Label;
		FVector Point;
		TArray<UVoxelFloatMetadata*> Biomes;
		EGX_PopulationSpawnTry Expected;
	};
	// The forest row adapts to the terrain: it expects a record only if the value at this point is
	// above 0.0001. It also lists a biome that is absent, so one present biome out of the list has
	// to be enough.
	const FRow Rows[] = {
		{"any biome", Q, {}, EGX_PopulationSpawnTry::Created},
		{"a biome that is nowhere", Q, {Desert}, EGX_PopulationSpawnTry::NoGround},
		{"the forest", Q, {Desert, Forest}, *ForestHere > 0.0001f ? EGX_PopulationSpawnTry::Created : EGX_PopulationSpawnTry::NoGround},
		// (A volume is tested here, on the voxel ground: a trace for the ground would stop on its top.)
		{"a blocking volume", Q, {}, EGX_PopulationSpawnTry::Blocked},
	};
	for (const FRow& Row : Rows)
	{
		SCOPED_TRACE(Row.Label);
		UGX_CharacterSpawnConfig* Config = World.MakeConfig();
		Config->BiomesAllowedForSpawning = Row.Biomes;
		UGX_CharacterPopulationManager* Manager = World.MakeManager(Config);
		// The volume is placed at the surface height, where the new character would stand, and
		// only for the row that expects to be blocked. It is destroyed again below so that it
		// cannot block another row.
		AGX_CharacterSpawnBlockingVolume* Volume =
			Row.Expected == EGX_PopulationSpawnTry::Blocked ? World.AddBlockingVolume(FVector(Q.X, Q.Y, *Surface)) : nullptr;
		EXPECT_EQ(Manager->TrySpawnNewCharacter(Row.Point, Players, 10, 5000.f), Row.Expected);
		EXPECT_EQ(Manager->GetAllCharacterRecords().Num(), Row.Expected == EGX_PopulationSpawnTry::Created ? 1 : 0);
		if (Volume)
		{
			Volume->Destroy();
		}
		if (Row.Expected == EGX_PopulationSpawnTry::Created)
		{
			// The manager is new for each row, so its first record has key 1. The point passed in
			// has z 0, so the height has to come from the layer.
			EXPECT_NEAR(Manager->FindRecord(FGX_CharacterRecordKey(1))->LastKnownBounds.GetCenter().Z, *Surface, 30.0)
				<< "the layer's surface, sampled every 100 units";
		}
	}
	// The config refuses an empty biome entry.
	UGX_CharacterSpawnConfig* Config = World.MakeConfig();
	// One null entry beside a valid biome is enough to make the whole config invalid.
	Config->BiomesAllowedForSpawning = {Forest, nullptr};
	FDataValidationContext Context;
	EXPECT_EQ(Config->IsDataValid(Context), EDataValidationResult::Invalid);
}
