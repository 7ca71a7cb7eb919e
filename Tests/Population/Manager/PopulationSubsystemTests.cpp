// The population subsystem: loading the spawn configs once (a call during the load changes nothing),
// one manager per enabled tag, the first update at once and then on a timer, the tag queries,
// spawning at a location and the blocking volumes.
#include "Population/Manager/PopulationTestSupport.h"

#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Components/BrushComponent.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSettings.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnBlockingVolume.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"

#include <gtest/gtest.h>

using namespace PopulationTest;

namespace
{
	// The captures count by category as well as text, so a similar message from another category
	// does not match.
	const FName PopulationLog(TEXT("LogGXCharacterPopulationSubsystem"));

	struct FTraceSpawning
	{
		FTraceSpawning() { KestruneConsoleVariables::CVarPopulationEnableTraceSpawning->Set(true, ECVF_SetByCode); }
		~FTraceSpawning() { KestruneConsoleVariables::CVarPopulationEnableTraceSpawning->Set(false, ECVF_SetByCode); }
	};

	// The configs arrive some frames after the request. The frame limit turns a load that never
	// ends into a false result, which the callers assert on.
	bool TickUntilInitialized(FPopulationWorld& World)
	{
		for (int32 Frame = 0; Frame < 30 && !World.GetPopulation()->IsCharacterPopulationInitialized(); ++Frame)
		{
			World.Tick();
		}
		return World.GetPopulation()->IsCharacterPopulationInitialized();
	}
}

TEST(PopulationSubsystem, InitializationLoadsTheConfigsOnceAndRunsTheFirstUpdateAtOnce)
{
	// Declared before the world and so destroyed after it: tracing stays on for as long as the
	// world exists.
	FTraceSpawning TraceSpawning;
	FPopulationWorld World;
	World.AddFloor();
	World.AddPlayer(FVector(100.0, 100.0, 0.0), true);
	UGX_CharacterPopulationSubsystem* Population = World.GetPopulation();
	ASSERT_NE(Population, nullptr);
	EXPECT_TRUE(UGX_CharacterPopulationSubsystem::HasAnyCharacterSpawnConfig());
	int32 Broadcasts = 0;
	// Bound before the first initialize call, so no broadcast can be missed and the count of one
	// is exact.
	Population->GetOnCharacterPopulationInitialized().AddLambda([&Broadcasts] { ++Broadcasts; });

	// Opened before initialization starts, since the counts below cover messages from the loading
	// phase as well.
	FScopedLogCapture Capture(false);
	Population->InitializeCharacterPopulation();
	EXPECT_TRUE(Population->IsCharacterPopulationInitializationPending());
	EXPECT_FALSE(Population->IsCharacterPopulationInitialized()) << "not before the configs have arrived";
	// This second call arrives while the load is pending. The warning shows that it was noticed;
	// the single manager log line and single broadcast below show that it started no second load.
	Population->InitializeCharacterPopulation();
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning, TEXT("still loading")), 1);

	ASSERT_TRUE(TickUntilInitialized(World));
	EXPECT_FALSE(Population->IsCharacterPopulationInitializationPending());
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Log, TEXT("Initialized 1 Character Population Managers.")), 1)
		<< "one load: the twin of the critter config gives no second manager, the disabled one none";
	EXPECT_EQ(Broadcasts, 1);
	ASSERT_EQ(Population->GetCharacterPopulations().Num(), 1);
	UGX_CharacterPopulationManager* Manager = Population->GetCharacterPopulationManagerByTag(CritterTag());
	ASSERT_NE(Manager, nullptr);
	EXPECT_EQ(Population->GetCharacterPopulationManagerByTag(OtherTag()), nullptr);
	EXPECT_FALSE(Manager->GetAllCharacterRecords().IsEmpty()) << "the first update ran as the configs arrived";
	EXPECT_TRUE(Population->IsPopulationUpdateRunning());

	// Once running, another call warns and changes nothing.
	Population->InitializeCharacterPopulation();
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning,
				  TEXT("InitializeCharacterPopulation called on already initialized Character Population Subsystem.")),
		1);
	EXPECT_EQ(Population->GetCharacterPopulations().Num(), 1);
	EXPECT_EQ(Broadcasts, 1);

	// Tag queries.
	const FVector Far(-25000.0, -25000.0, 0.0);
	// The zone must be empty first, so that the count of one below comes from the spawn call
	// alone. No tick runs in between, so the timed update cannot add to it.
	EXPECT_EQ(Population->GetPopulationCountForTagInZone(CritterTag(), Far), 0);
	const FGX_CharacterSpawnHandle Handle = Population->SpawnCharacterAtLocation(CritterTag(), Far);
	EXPECT_TRUE(Handle.IsValid());
	// The count rises without a tick, so the record exists as soon as the call returns, whether or
	// not its character has been spawned yet.
	EXPECT_EQ(Population->GetPopulationCountForTagInZone(CritterTag(), Far), 1) << "the location is used as it is";
	EXPECT_EQ(Population->GetTotalPopulationCountForTag(CritterTag()), Manager->GetAllCharacterRecords().Num());
	// NextRecordId still names the record just made, as nothing else has been created since the
	// spawn call.
	EXPECT_EQ(Manager->FindRecord(FGX_CharacterRecordKey(Manager->NextRecordId))->LastKnownBounds.GetCenter(), Far);
	EXPECT_EQ(Population->GetTotalPopulationCountForTag(OtherTag()), 0);
	// A tag without a manager gives an invalid handle and a warning, and the totals above treat it
	// as zero.
	EXPECT_FALSE(Population->SpawnCharacterAtLocation(OtherTag(), Far).IsValid());
	EXPECT_EQ(Capture.Count(PopulationLog, ELogVerbosity::Warning,
				  TEXT("SpawnCharacterAtLocation: No Population Manager found for Character Tag Character.Animal.Other.")),
		1);
}

// The update repeats every TickInterval seconds of game time.
TEST(PopulationSubsystem, TheUpdateRepeatsEveryTickInterval)
{
	FTraceSpawning TraceSpawning;
	FPopulationWorld World;
	World.AddFloor();
	APlayerState* Player = World.AddPlayer(FVector(100.0, 100.0, 0.0), true);
	UGX_CharacterPopulationSubsystem* Population = World.GetPopulation();
	Population->InitializeCharacterPopulation();
	ASSERT_TRUE(TickUntilInitialized(World));
	UGX_CharacterPopulationManager* Manager = Population->GetCharacterPopulations()[0];
	// The records of the first update are culled once the player has gone far away: the next update
	// shows when it comes.
	Player->GetPawn()->GetRootComponent()->SetWorldLocation(FVector(-29000.0, -29000.0, 0.0));
	// A fixed list of keys from the first update. Characters that later appear around the player's
	// new place are not in it, so they cannot keep the loop below running.
	const TArray<FGX_CharacterRecordKey> First = Manager->GetActiveCharacters();
	ASSERT_FALSE(First.IsEmpty());
	const auto AnyActive = [&] { return First.ContainsByPredicate([&](const FGX_CharacterRecordKey& Key) { return Manager->IsCharacterActive(Key); }); };
	const float Interval = GetDefault<UGX_CharacterPopulationSettings>()->TickInterval;
	int32 Frames = 0;
	// The frame limit ends the loop if no update ever comes; at 30 frames per second, 1000 frames
	// are about 33 seconds.
	while (AnyActive() && Frames < 1000)
	{
		World.Tick();
		++Frames;
	}
	EXPECT_LT(Frames, 1000);
	// Each tick counts as 1/30 second. The tolerance of 0.2 is six frames, so an interval of 2
	// seconds would pass with 55 to 65 frames but not with 70.
	const float Seconds = Frames / 30.f;
	EXPECT_NEAR(Seconds, Interval, 0.2f) << "the first repeat comes one interval after the start";
}

TEST(PopulationSubsystem, BlockingVolumesRegisterOnBeginPlayAndLeaveOnEndPlay)
{
	FPopulationWorld World;
	UGX_CharacterPopulationSubsystem* Population = World.GetPopulation();
	const FVector Point(1000.0, 0.0, 0.0);
	EXPECT_FALSE(Population->IsLocationInBlockingVolume(Point));
	AGX_CharacterSpawnBlockingVolume* First = World.AddBlockingVolume(Point, 100.0);
	// The volumes reach 100 to each side of their centres, so along X the first spans 900 to 1100
	// and the second 950 to 1150. The point at 1000 is in both.
	AGX_CharacterSpawnBlockingVolume* Second = World.AddBlockingVolume(Point + FVector(50.0, 0.0, 0.0), 100.0);
	ASSERT_TRUE(First && Second);
	EXPECT_EQ(Population->CharacterSpawnBlockingVolumes.Num(), 2);
	EXPECT_TRUE(Population->IsLocationInBlockingVolume(Point)) << "inside two overlapping volumes";
	EXPECT_FALSE(Population->IsLocationInBlockingVolume(Point + FVector(0.0, 5000.0, 0.0)));
	// X is 1140 here: past the first volume's edge at 1100, still inside the second's at 1150.
	EXPECT_TRUE(Population->IsLocationInBlockingVolume(Point + FVector(140.0, 0.0, 0.0))) << "only the second covers it";
	// X is 1160, only 10 past the second volume's edge. The check takes the bare point, with no
	// margin around it.
	EXPECT_FALSE(Population->IsLocationInBlockingVolume(Point + FVector(160.0, 0.0, 0.0))) << "no sphere radius";

	// One volume registered twice: removing it once removes both entries.
	Population->AddBlockingVolume(First);
	// The list does not filter duplicates: the first volume now has two entries and the second has
	// one.
	EXPECT_EQ(Population->CharacterSpawnBlockingVolumes.Num(), 3);
	Population->RemoveBlockingVolume(First);
	EXPECT_EQ(Population->CharacterSpawnBlockingVolumes.Num(), 1);
	EXPECT_TRUE(Population->IsLocationInBlockingVolume(Point)) << "the second volume still covers it";
	// Destroying the actor ends its play, which takes it off the list without a call to
	// RemoveBlockingVolume.
	Second->Destroy();
	EXPECT_TRUE(Population->CharacterSpawnBlockingVolumes.IsEmpty());
	EXPECT_FALSE(Population->IsLocationInBlockingVolume(Point));
	// The first volume was only taken off the list, not destroyed, so its component can still be
	// read here.
	EXPECT_EQ(First->GetBrushComponent()->GetCollisionProfileName(), FName(TEXT("IntangibleVisionBlocker")));
}

// The population's debug views: each group behind its switch, in the config's colour, 40 thick.
TEST(PopulationSubsystem, DebugDrawingFollowsItsSwitches)
{
	FPopulationWorld World;
	UGX_CharacterPopulationSubsystem* Population = World.GetPopulation();
	UGX_CharacterSpawnConfig* Config = World.MakeConfig();
	// An unusual colour that serves as a marker: the filter in Draw uses it to pick this manager's
	// entries out of everything recorded.
	Config->DebugColor = FColor(1, 2, 3, 255);
	UGX_CharacterPopulationManager* Manager = World.MakeManager(Config);
	// The manager is added by hand, so no config load or first update takes place, and the one
	// record made below is the only one to draw. That keeps the expected entry counts exact.
	Population->CharacterPopulations.Add(Manager);
	Manager->UpdatePosition(Manager->CreateCharacterRecord(FVector(15000.0, 5000.0, 0.0)), true);
	FDebugDrawRecorder& Recorder = World.GetWorld()->GetDebugDrawRecorder();
	// Clears the recorder before each tick, so a result holds the entries of that one tick and
	// nothing from an earlier switch setting.
	const auto Draw = [&]
	{
		Recorder.Clear();
		Population->Tick(1.f / 30.f);
		TArray<FDebugDrawEntry> Ours;
		for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
		{
			if (Entry.Color == Config->DebugColor)
			{
				EXPECT_EQ(Entry.Thickness, 40.f);
				Ours.Add(Entry);
			}
		}
		return Ours;
	};
	EXPECT_TRUE(Draw().IsEmpty()) << "every switch off";

	IConsoleManager::Get().FindConsoleVariable(TEXT("Population.DebugZones"))->Set(true, ECVF_SetByCode);
	TArray<FDebugDrawEntry> Zones = Draw();
	ASSERT_EQ(Zones.Num(), 1);
	EXPECT_EQ(Zones[0].Shape, EDebugDrawShape::Box);
	EXPECT_EQ(Zones[0].Start, FVector(15000.0, 5000.0, 0.0)) << "the zone's centre";
	// For a box, End holds the half extents and not a corner. The zone is 10000 wide, from 10000
	// to 20000 in X and from 0 to 10000 in Y.
	EXPECT_EQ(Zones[0].End, FVector(5000.0, 5000.0, 30000.0));
	// Off again before the next group is tested, or the zone box would be counted among the
	// character entries.
	IConsoleManager::Get().FindConsoleVariable(TEXT("Population.DebugZones"))->Set(false, ECVF_SetByCode);

	IConsoleManager::Get().FindConsoleVariable(TEXT("Population.DebugCharacters"))->Set(true, ECVF_SetByCode);
	const TArray<FDebugDrawEntry> Characters = Draw();
	// Reset before the assertion, because a failed ASSERT leaves the test at once and the switch
	// would stay on for later tests in the process.
	IConsoleManager::Get().FindConsoleVariable(TEXT("Population.DebugCharacters"))->Set(false, ECVF_SetByCode);
	ASSERT_EQ(Characters.Num(), 3) << "the record's box, its vertical line and the line from its home zone";
	EXPECT_EQ(Characters[0].Shape, EDebugDrawShape::Box);
	EXPECT_EQ(Characters[0].Start, FVector(15000.0, 5000.0, 0.0));
	EXPECT_EQ(Characters[1].End, FVector(15000.0, 5000.0, 30000.0));
	// The line from the home zone starts above the zone's centre at a height of 15000, half of the
	// 30000 that the vertical line reaches.
	EXPECT_EQ(Characters[2].Start, FVector(15000.0, 5000.0, 15000.0));
}
