// Tick scheduling: group order, prerequisites, actors before their components, intervals and
// enabling.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/Timer/TimerManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// Records the order in which actors, components, timers and a world subsystem tick, and
	// compares it with the expected schedule. The recorder classes append their label to one log
	// shared through EngineTest; each test builds a world, ticks it for a few frames and reads the
	// log, its counts or the recorded deltas. The log outlives a single test, so the fixture
	// empties it first. This flag keeps the subsystem probe silent except in the group-order test,
	// which expects its label.
	bool GRecordTickables = false;
}

// Leaves three traces per tick: its label in the shared log, the delta it received and the world
// time at that moment.
class ATickRecorderActor : public AActor
{
	KCLASS(ATickRecorderActor, AActor)

public:
	ATickRecorderActor()
	{
		PrimaryActorTick.bCanEverTick = true;
	}

	void Tick(float DeltaSeconds) override
	{
		Super::Tick(DeltaSeconds);
		EngineTest::Record(Label);
		Deltas.push_back(DeltaSeconds);
		TickTimes.push_back(GetWorld()->GetTimeSeconds());
		if (ActorToDestroy)
		{
			ActorToDestroy->Destroy();
			ActorToDestroy = nullptr;
		}
	}

	std::string Label = "actor";
	std::vector<float> Deltas;
	std::vector<double> TickTimes;
	AActor* ActorToDestroy = nullptr;
};

class UTickRecorderComponent : public UActorComponent
{
	KCLASS(UTickRecorderComponent, UActorComponent)

public:
	UTickRecorderComponent()
	{
		PrimaryComponentTick.bCanEverTick = true;
	}

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override
	{
		Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
		EngineTest::Record(Label);
	}

	std::string Label = "component";
};

// Ticks after the timers and before TG_PostUpdateWork.
class UTickOrderProbeSubsystem : public UTickableWorldSubsystem
{
	KCLASS(UTickOrderProbeSubsystem, UTickableWorldSubsystem)

public:
	void Tick(float DeltaTime) override
	{
		if (GRecordTickables)
		{
			EngineTest::Record("tickable-subsystem");
		}
	}
};

namespace
{
	class TickTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UTickOrderProbeSubsystem::StaticClass();
			EngineTest::ClearLog();
		}
		// Runs after a failed assertion too, so the flag cannot leak into the next test.
		void TearDown() override { GRecordTickables = false; }

		// Sets label and group only after the actor has spawned, so the tests rely on the schedule
		// honouring a group that changes after spawning.
		ATickRecorderActor* Spawn(EngineTest::FTestWorld& World, const std::string& Label, ETickingGroup Group = TG_PrePhysics)
		{
			ATickRecorderActor* Actor = World->SpawnActor<ATickRecorderActor>();
			Actor->Label = Label;
			Actor->PrimaryActorTick.TickGroup = Group;
			return Actor;
		}
	};

	TEST_F(TickTest, GroupsRunInOrderAroundTimersAndTickables)
	{
		GRecordTickables = true;
		EngineTest::FTestWorld World;
		// Registered in scrambled order: the schedule must not follow registration.
		Spawn(World, "post-update", TG_PostUpdateWork);
		Spawn(World, "post-physics", TG_PostPhysics);
		Spawn(World, "during-physics", TG_DuringPhysics);
		Spawn(World, "pre-physics", TG_PrePhysics);
		FTimerHandle Handle;
		World->GetTimerManager().SetTimer(Handle, []() { EngineTest::Record("timer"); }, EngineTest::FrameSeconds, true);
		World.Tick(1); // timers start counting at the end of the frame that set them
		// Drops the warm-up frame, in which the timer has not fired yet, so the log holds one
		// complete frame.
		EngineTest::ClearLog();
		World.Tick(1);

		const std::vector<std::string> Expected = {
			"pre-physics", "during-physics", "post-physics", "timer", "tickable-subsystem", "post-update"};
		EXPECT_EQ(EngineTest::Log(), Expected);
	}

	// Checks the default actor-first rule, then shows that an explicit prerequisite on the
	// component wins over it instead of forming a cycle with it.
	TEST_F(TickTest, ActorTicksBeforeItsComponentsUnlessAPrerequisiteSaysOtherwise)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* Actor = Spawn(World, "actor", TG_DuringPhysics);
		UTickRecorderComponent* Component = NewObject<UTickRecorderComponent>(Actor);
		Component->RegisterComponent();
		// Register the actor's tick again, after the component's: order must still be actor first.
		Actor->PrimaryActorTick.UnRegisterTickFunction();
		Actor->PrimaryActorTick.RegisterTickFunction(World.Get());
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"actor", "component"}));

		// An explicit prerequisite reverses the pair.
		Actor->AddTickPrerequisiteComponent(Component);
		EngineTest::ClearLog();
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"component", "actor"}));
	}

	// Chains an explicit prerequisite onto the implicit one: "other" waits for the component, and
	// the component still waits for its own actor. Though "other" was spawned first, it therefore
	// ticks last.
	TEST_F(TickTest, ComponentAnotherActorWaitsForStillTicksAfterItsOwnActor)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* Other = Spawn(World, "other", TG_DuringPhysics);
		ATickRecorderActor* Actor = Spawn(World, "actor", TG_DuringPhysics);
		UTickRecorderComponent* Component = NewObject<UTickRecorderComponent>(Actor);
		Component->RegisterComponent();
		// The component's tick is registered before its actor's.
		Actor->PrimaryActorTick.UnRegisterTickFunction();
		Actor->PrimaryActorTick.RegisterTickFunction(World.Get());
		Other->AddTickPrerequisiteComponent(Component);
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"actor", "component", "other"}));
	}

	TEST_F(TickTest, PrerequisitesOrderActorsAndDelayAcrossGroups)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* A = Spawn(World, "A", TG_PrePhysics);
		ATickRecorderActor* B = Spawn(World, "B", TG_PrePhysics);
		ATickRecorderActor* C = Spawn(World, "C", TG_PrePhysics);
		ATickRecorderActor* Late = Spawn(World, "late", TG_PostPhysics);
		// Gives B a group to be held past: B belongs to the first group but may not run until
		// "late", in the third, has ticked.
		Spawn(World, "middle", TG_DuringPhysics);
		A->AddTickPrerequisiteActor(C); // C before A although A registered first
		B->AddTickPrerequisiteActor(Late); // B waits for a later group
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"C", "A", "middle", "late", "B"}));
	}

	TEST_F(TickTest, ChangesAfterTheFirstFrameReorderTheSchedule)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* A = Spawn(World, "A", TG_PrePhysics);
		ATickRecorderActor* B = Spawn(World, "B", TG_PostPhysics);
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"A", "B"}));

		// A moves to a later group.
		A->PrimaryActorTick.TickGroup = TG_PostUpdateWork;
		EngineTest::ClearLog();
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"B", "A"}));

		// A new actor joins, and a prerequisite is dropped again.
		ATickRecorderActor* C = Spawn(World, "C", TG_PrePhysics);
		// C's own group comes first, yet it now has to follow B in TG_PostPhysics. Once the
		// prerequisite is removed, C returns to the front.
		C->AddTickPrerequisiteActor(B);
		EngineTest::ClearLog();
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"B", "C", "A"}));
		C->RemoveTickPrerequisiteActor(B);
		EngineTest::ClearLog();
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"C", "B", "A"}));
	}

	TEST_F(TickTest, PrerequisiteCycleStillTicksEveryoneOnceAndWarns)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* A = Spawn(World, "A");
		ATickRecorderActor* B = Spawn(World, "B");
		// Each waits for the other, so no order can satisfy both. The test therefore checks
		// counts, not order.
		A->AddTickPrerequisiteActor(B);
		B->AddTickPrerequisiteActor(A);
		FScopedLogCapture Capture(false);
		World.Tick(1);
		EXPECT_EQ(EngineTest::CountOf("A"), 1);
		EXPECT_EQ(EngineTest::CountOf("B"), 1);
		EXPECT_TRUE(Capture.Contains(TEXT("cycle")));
	}

	TEST_F(TickTest, PrerequisiteOnADestroyedActorIsIgnored)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* A = Spawn(World, "A");
		ATickRecorderActor* B = Spawn(World, "B");
		A->AddTickPrerequisiteActor(B);
		B->Destroy();
		// Collects garbage before the first tick, so the schedule has to cope with a prerequisite
		// whose actor is already gone.
		CollectGarbage();
		World.Tick(1);
		EXPECT_EQ(EngineTest::Log(), (std::vector<std::string>{"A"}));
	}

	TEST_F(TickTest, IntervalTicksStayOnTheirGridAndReceiveTheElapsedTime)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* Actor = Spawn(World, "interval");
		Actor->SetActorTickInterval(0.25f);
		// The interval is no multiple of the frame. After the first tick at 0.1 s the grid points
		// are 0.35, 0.6 and 0.85, reached by the frames at 0.4, 0.6 and 0.9 s, so the deltas swing
		// between 0.3 and 0.2. Points at 0.1 + 0.25 k up to 10 s give k = 0 to 39, the 40 ticks
		// expected below. Restarting the interval at each late tick would stretch it to 0.3 s and
		// give only 34.
		World.Tick(100, 0.1f); // 10 s at 10 Hz

		// First tick at once, then one per 0.25 s on average (the remainder carries over).
		ASSERT_GE(Actor->Deltas.size(), 2u);
		EXPECT_NEAR(Actor->Deltas.front(), 0.1f, 1e-5f);
		EXPECT_EQ(Actor->Deltas.size(), 40u);
		for (size_t Index = 1; Index < Actor->Deltas.size(); ++Index)
		{
			EXPECT_GE(Actor->Deltas[Index], 0.2f - 1e-4f) << "tick " << Index;
			EXPECT_LE(Actor->Deltas[Index], 0.3f + 1e-4f) << "tick " << Index;
			EXPECT_NEAR(Actor->Deltas[Index], Actor->TickTimes[Index] - Actor->TickTimes[Index - 1], 1e-4) << "tick " << Index;
		}
	}

	TEST_F(TickTest, EnableAndDisableTable)
	{
		struct FCase
		{
			const char* Name;
			bool bCanEverTick;
			bool bStartEnabled;
			bool bEnableAfterSpawn;
			bool bDisableAfterSpawn;
			int ExpectedTicks;
		};
		const FCase Cases[] = {
			{"ticks by default", true, true, false, false, 3},
			{"starts disabled", true, false, false, false, 0},
			{"starts disabled, enabled later", true, false, true, false, 3},
			{"disabled after spawn", true, true, false, true, 0},
			{"cannot ever tick, enabling does nothing", false, true, true, false, 0},
		};
		for (const FCase& Case : Cases)
		{
			// The rows share the default label, so a count left from the row before would spoil
			// this one.
			EngineTest::ClearLog();
			EngineTest::FTestWorld World;
			// Deferred spawning leaves room to change the tick flags before FinishSpawning; a
			// plain spawn would have finished with the constructor's values.
			ATickRecorderActor* Actor = World->SpawnActorDeferred<ATickRecorderActor>(ATickRecorderActor::StaticClass(), FTransform::Identity);
			Actor->PrimaryActorTick.bCanEverTick = Case.bCanEverTick;
			Actor->PrimaryActorTick.bStartWithTickEnabled = Case.bStartEnabled;
			Actor->FinishSpawning(FTransform::Identity);
			if (Case.bEnableAfterSpawn)
			{
				Actor->SetActorTickEnabled(true);
			}
			if (Case.bDisableAfterSpawn)
			{
				Actor->SetActorTickEnabled(false);
			}
			World.Tick(3);
			EXPECT_EQ(EngineTest::CountOf("actor"), Case.ExpectedTicks) << Case.Name;
			EXPECT_EQ(Actor->IsActorTickEnabled(), Case.ExpectedTicks > 0) << Case.Name;
		}
	}

	TEST_F(TickTest, ComponentTickCanBeSwitchedOffAndOn)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* Actor = Spawn(World, "actor");
		// The component ticks although its actor's tick is off: being ordered after the actor does
		// not tie it to the actor's enabled state. Two frames on, two off and one on make 3.
		Actor->SetActorTickEnabled(false);
		UTickRecorderComponent* Component = NewObject<UTickRecorderComponent>(Actor);
		Component->RegisterComponent();
		World.Tick(2);
		Component->SetComponentTickEnabled(false);
		World.Tick(2);
		Component->SetComponentTickEnabled(true);
		World.Tick(1);
		EXPECT_EQ(EngineTest::CountOf("component"), 3);
		EXPECT_EQ(EngineTest::CountOf("actor"), 0);
	}

	TEST_F(TickTest, NothingTicksBeforePlayBegins)
	{
		// False leaves play unstarted until the explicit BeginPlay below, so the first two frames
		// must record nothing.
		EngineTest::FTestWorld World(false);
		Spawn(World, "early");
		World.Tick(2);
		EXPECT_EQ(EngineTest::CountOf("early"), 0);
		World->BeginPlay();
		World.Tick(1);
		EXPECT_EQ(EngineTest::CountOf("early"), 1);
	}

	TEST_F(TickTest, ActorDestroyedByAnEarlierTickDoesNotTickThatFrame)
	{
		EngineTest::FTestWorld World;
		ATickRecorderActor* Killer = Spawn(World, "killer");
		ATickRecorderActor* Victim = Spawn(World, "victim");
		// Both share a group and the killer spawned first, so the victim is destroyed in the very
		// frame in which it was due to tick. The second frame shows that the killer carries on
		// alone.
		Killer->ActorToDestroy = Victim;
		World.Tick(2);
		EXPECT_EQ(EngineTest::CountOf("killer"), 2);
		EXPECT_EQ(EngineTest::CountOf("victim"), 0);
		EXPECT_EQ(World->GetActorCount(), 1);
	}

	TEST_F(TickTest, PausedTicksRunOnlyWhatTicksWhenPaused)
	{
		EngineTest::FTestWorld World;
		Spawn(World, "normal");
		ATickRecorderActor* Always = Spawn(World, "always");
		Always->PrimaryActorTick.bTickEvenWhenPaused = true;
		int32 TimerCalls = 0;
		FTimerHandle Handle;
		World->GetTimerManager().SetTimer(Handle, [&]() { ++TimerCalls; }, 0.05f, true);
		World.Tick(1, 0.1f);
		const double TimeBefore = World->GetTimeSeconds();
		const int32 TimerCallsBefore = TimerCalls;
		EngineTest::ClearLog();

		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			// The loop calls the world's own Tick to pass the pause tick type, so each new frame
			// has to be started by hand.
			++GFrameCounter;
			World->Tick(LEVELTICK_PauseTick, 0.1f);
		}
		EXPECT_EQ(EngineTest::CountOf("always"), 3);
		EXPECT_EQ(EngineTest::CountOf("normal"), 0);
		EXPECT_EQ(TimerCalls, TimerCallsBefore) << "timers stand still";
		EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), TimeBefore) << "game time stands still";
		// Three paused frames of 0.1 s still advance the unpaused clock, which equals game time up
		// to here because no earlier frame was paused.
		EXPECT_NEAR(World->GetUnpausedTimeSeconds(), TimeBefore + 0.3, 1e-5);
	}
}
