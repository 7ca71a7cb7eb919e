// The engine loop: configured tick rate and game instance class, the frame's work, and shutdown.
#include "Engine/EngineTestHelpers.h"

#include "Core/Async/Async.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineLoop.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/Engine/TickableGameObject.h"
#include "Engine/Subsystems/EngineSubsystem.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/WorldDelegates.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

// Runs a real engine loop against a temporary project and checks what start-up, frames and exit
// do. A test sets init parameters or writes the project's config first, then calls Init, ticks the
// loop by hand and inspects GEngine, its game world and its game instance. The game instance and
// engine subsystem classes count calls in static fields, which stay readable after Exit has torn
// the objects down, so SetUp has to zero them. Only one engine can run at a time, so TearDown
// exits the loop before the next test starts its own.
class UTestLoopGameInstance : public UGameInstance
{
	KCLASS(UTestLoopGameInstance, UGameInstance)

public:
	void Init() override
	{
		Super::Init();
		++InitCalls;
	}
	void Shutdown() override
	{
		++ShutdownCalls;
		Super::Shutdown();
	}
	// Records whether the world was already in play when OnStart ran; the flag stays false when
	// there is no world yet.
	void OnStart() override { bStarted = GetWorld() && GetWorld()->HasBegunPlay(); }

	static inline int32 InitCalls = 0;
	static inline int32 ShutdownCalls = 0;
	bool bStarted = false;
};

class UTestEngineSubsystem : public UEngineSubsystem
{
	KCLASS(UTestEngineSubsystem, UEngineSubsystem)

public:
	void Deinitialize() override { ++DeinitializeCalls; }
	static inline int32 DeinitializeCalls = 0;
};

namespace
{
	class FCountingTickable : public FTickableGameObject
	{
	public:
		void Tick(float DeltaTime) override { ++Ticks; }
		int32 Ticks = 0;
	};

	class EngineLoopTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Brings the classes into being before Init, which looks the game instance class up by
			// its configured name.
			UTestLoopGameInstance::StaticClass();
			UTestEngineSubsystem::StaticClass();
			UTestEngineSubsystem::DeinitializeCalls = 0;
			UTestLoopGameInstance::InitCalls = 0;
			UTestLoopGameInstance::ShutdownCalls = 0;
		}
		void TearDown() override
		{
			// Also runs after tests whose Init failed or that have already exited, so Exit must
			// tolerate a loop with nothing running.
			Loop.Exit();
			CollectGarbage();
		}

		// Declared before Loop, so it is destroyed after it and the project outlives the engine.
		EngineTest::FTempProject Project;
		FEngineLoop Loop;
	};

	TEST_F(EngineLoopTest, ConfiguredFixedRateAndGameInstanceClass)
	{
		Project.Write("Config/DefaultEngine.ini",
			"[/Script/Engine.Engine]\nbUseFixedFrameRate=True\nFixedFrameRate=20\n\n"
			"[/Script/EngineSettings.GameMapsSettings]\nGameInstanceClass=/Script/KestruneGame.TestLoopGameInstance\n");
		FEngineLoopInitParams Params;
		Params.NetMode = NM_DedicatedServer;
		Params.bPaceToWallClock = false;
		ASSERT_TRUE(Loop.Init(Params));
		ASSERT_EQ(GEngine, Loop.GetEngine());

		UTestLoopGameInstance* GameInstance = Cast<UTestLoopGameInstance>(GEngine->GetGameInstance());
		ASSERT_NE(GameInstance, nullptr);
		EXPECT_EQ(UTestLoopGameInstance::InitCalls, 1);
		EXPECT_TRUE(GameInstance->bStarted) << "the game world plays before OnStart";
		UWorld* World = GEngine->GetGameWorld();
		ASSERT_NE(World, nullptr);
		EXPECT_EQ(World->GetNetMode(), NM_DedicatedServer);
		EXPECT_EQ(World->GetGameInstance<UTestLoopGameInstance>(), GameInstance);
		EXPECT_TRUE(GameInstance->IsDedicatedServerInstance());
		EXPECT_TRUE(IsRunningDedicatedServer());

		EXPECT_TRUE(Loop.UsesFixedFrameRate());
		const uint64 FramesBefore = GFrameCounter;
		for (int32 Frame = 0; Frame < 20; ++Frame)
		{
			// A rate of 20 gives steps of 1 / 20 = 0.05 s, and 20 of them bring the world to 1 s.
			EXPECT_FLOAT_EQ(Loop.Tick(), 0.05f);
		}
		EXPECT_NEAR(World->GetTimeSeconds(), 1.0, 1e-5);
		EXPECT_EQ(GFrameCounter, FramesBefore + 20);
	}

	TEST_F(EngineLoopTest, FrameRunsGameThreadTasksTimersAndTickables)
	{
		FEngineLoopInitParams Params;
		Params.bPaceToWallClock = false;
		Params.bUseFixedFrameRate = true;
		Params.FixedFrameRate = 30.f;
		ASSERT_TRUE(Loop.Init(Params));

		int32 TaskRuns = 0;
		AsyncTask(ENamedThreads::GameThread, [&]() { ++TaskRuns; });
		int32 InstanceTimerCalls = 0;
		FTimerHandle Handle;
		GEngine->GetGameInstance()->GetTimerManager().SetTimer(Handle, [&]() { ++InstanceTimerCalls; }, 0.1f, true);
		FCountingTickable Tickable;

		EXPECT_EQ(TaskRuns, 0) << "posted tasks wait for the engine tick";
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			Loop.Tick();
		}
		EXPECT_EQ(TaskRuns, 1);
		EXPECT_EQ(Tickable.Ticks, 30) << "world-less tickables tick once per frame";
		// Thirty frames cover 1 s, or ten periods of 0.1 s. If the timer starts counting only at
		// the end of the first frame, 29 / 30 s remain and nine calls fit; the tolerance absorbs
		// rounding and the start.
		EXPECT_NEAR(InstanceTimerCalls, 9, 1) << "game instance timers tick with the engine";
	}

	TEST_F(EngineLoopTest, UnknownGameInstanceClassFallsBackWithAnError)
	{
		Project.Write("Config/DefaultEngine.ini", "[/Script/EngineSettings.GameMapsSettings]\nGameInstanceClass=/Script/KestruneGame.NoSuchClass\n");
		FScopedLogCapture Capture(false);
		FEngineLoopInitParams Params;
		Params.bPaceToWallClock = false;
		ASSERT_TRUE(Loop.Init(Params));
		EXPECT_EQ(GEngine->GetGameInstance()->GetClass(), UGameInstance::StaticClass());
		EXPECT_TRUE(Capture.Contains(TEXT("NoSuchClass")));
		EXPECT_FALSE(Loop.UsesFixedFrameRate()) << "real time unless configured";
		EXPECT_FALSE(IsRunningDedicatedServer());
	}

	TEST_F(EngineLoopTest, RealTimeFramesMeasureTheWallClock)
	{
		FEngineLoopInitParams Params;
		Params.bUseFixedFrameRate = false;
		Params.FixedFrameRate = 200.f; // paced: no faster than 200 frames per second
		ASSERT_TRUE(Loop.Init(Params));
		double Total = 0.0;
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			const float Delta = Loop.Tick();
			EXPECT_GT(Delta, 0.f);
			Total += Delta;
		}
		// Ten frames at no more than 200 per second take 0.05 s; 1 ms is allowed for measuring
		// error.
		EXPECT_GE(Total, 10.0 / 200.0 - 1e-3);
		EXPECT_NEAR(GEngine->GetGameWorld()->GetTimeSeconds(), Total, 1e-4);
	}

	TEST_F(EngineLoopTest, PacedFixedFramesAreSpreadOverTheWallClock)
	{
		FEngineLoopInitParams Params;
		Params.bUseFixedFrameRate = true;
		Params.FixedFrameRate = 100.f;
		ASSERT_TRUE(Loop.Init(Params));
		// Taken after Init, so start-up time does not count. The bound below is 0.089 s, just
		// under the nine 10 ms gaps between ten frames, so it holds even if the first frame does
		// not wait.
		const double Start = FPlatformTime::Seconds();
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			EXPECT_FLOAT_EQ(Loop.Tick(), 0.01f) << "the game step stays fixed";
		}
		// Ten frames of 10 ms cannot end before their last slot (a lower bound only).
		EXPECT_GE(FPlatformTime::Seconds() - Start, 0.1 - 0.011);
		EXPECT_NEAR(Loop.GetGameSeconds(), 0.1, 1e-5);
	}

	TEST_F(EngineLoopTest, ExitTearsWorldsInstanceAndEngineSubsystemsDownAndRefusesASecondEngine)
	{
		FEngineLoopInitParams Params;
		Params.bPaceToWallClock = false;
		Params.GameInstanceClass = UTestLoopGameInstance::StaticClass();
		ASSERT_TRUE(Loop.Init(Params));
		FEngineLoop Second;
		FScopedLogCapture Capture(false);
		// The same parameters have just worked, so the refusal comes from the engine already
		// running.
		EXPECT_FALSE(Second.Init(Params));

		UTestEngineSubsystem* EngineSubsystem = GEngine->GetEngineSubsystem<UTestEngineSubsystem>();
		ASSERT_NE(EngineSubsystem, nullptr);
		EXPECT_TRUE(EngineSubsystem->IsInitialized());
		UWorld* World = GEngine->GetGameWorld();
		bool bCleanedUp = false;
		// Accumulates with |= so that the cleanup of another world cannot reset the flag.
		const FDelegateHandle Handle = FWorldDelegates::OnWorldCleanup.AddLambda([&](UWorld* Cleaned, bool, bool) { bCleanedUp |= Cleaned == World; });
		Loop.Exit();
		// The lambda refers to locals of this test, so it must not stay bound after they are gone.
		FWorldDelegates::OnWorldCleanup.Remove(Handle);
		EXPECT_TRUE(bCleanedUp);
		EXPECT_EQ(GEngine, nullptr);
		EXPECT_EQ(UTestLoopGameInstance::ShutdownCalls, 1);
		EXPECT_EQ(UTestEngineSubsystem::DeinitializeCalls, 1);
		EXPECT_FALSE(IsValid(World));
		Loop.Exit(); // twice is harmless
	}

	// Tries values on both sides of the range, with 0.5 and 1001 close to its ends. NaN needs its
	// own entry because every ordered comparison with it is false, so a check that only rejects
	// too small or too large would let it pass.
	TEST_F(EngineLoopTest, FrameRatesOutOfRangeAreRefused)
	{
		// Rates whose frame time or frame count overflow what is derived from them.
		for (const float Rate : {0.f, -30.f, 1e-30f, 0.5f, 1e30f, 1001.f, std::numeric_limits<float>::quiet_NaN(),
				 std::numeric_limits<float>::infinity()})
		{
			SCOPED_TRACE(Rate);
			FScopedLogCapture Capture(false);
			FEngineLoopInitParams Params;
			Params.FixedFrameRate = Rate;
			EXPECT_FALSE(Loop.Init(Params));
			EXPECT_EQ(GEngine, nullptr);
			EXPECT_TRUE(Capture.Contains(TEXT("the frame rate must be positive, from 1 to 1000 frames per second")));
		}
	}

	TEST_F(EngineLoopTest, ConfiguredFrameRatesOutOfRangeKeepTheDefault)
	{
		for (const char* Rate : {"1e30", "1e-30", "0", "-5"})
		{
			SCOPED_TRACE(Rate);
			Project.Write("Config/DefaultEngine.ini",
				std::string("[/Script/Engine.Engine]\nbUseFixedFrameRate=True\nFixedFrameRate=") + Rate + "\n");
			// Drops the config cached from the row before, so Init reads the file just written.
			GConfig->Reset();
			FScopedLogCapture Capture(false);
			FEngineLoopInitParams Params;
			Params.bPaceToWallClock = false;
			ASSERT_TRUE(Loop.Init(Params));
			// Unlike a bad rate in the init parameters, a bad configured one does not stop Init:
			// the loop steps at the default of 30.
			EXPECT_FLOAT_EQ(Loop.Tick(), 1.f / 30.f);
			EXPECT_TRUE(Capture.Contains(TEXT("FixedFrameRate=")) && Capture.Contains(TEXT("in Engine is outside 1 to 1000 frames per second; keeping 30")))
				<< Rate;
			Loop.Exit();
			// The next engine takes the same name.
			CollectGarbage();
		}
	}
}
