// Timer manager: one-shot, looping, late loops, next-tick timers, clearing from inside a callback,
// pausing, and timers whose target object is gone.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Timer/TimerManager.h"
#include "Object/UObject/Object.h"

#include <gtest/gtest.h>

class UTimerTarget : public UObject
{
	KCLASS(UTimerTarget, UObject)

public:
	void OnTimer() { ++Calls; }
	int32 Calls = 0;
};

namespace
{
	// One engine frame of a manager: a new frame starts and the manager ticks. Code that runs
	// between two of these runs late in a frame, after the timers ticked.
	void Frame(FTimerManager& Manager, float DeltaSeconds)
	{
		++GFrameCounter;
		Manager.Tick(DeltaSeconds);
	}

	// Frames (of DeltaSeconds) until Calls first changes, up to Limit; -1 when it never did.
	template <typename FCallsType>
	int32 FramesUntilCalled(FTimerManager& Manager, float DeltaSeconds, const FCallsType& Calls, int32 Limit)
	{
		const int32 Before = Calls();
		for (int32 Frame = 1; Frame <= Limit; ++Frame)
		{
			::Frame(Manager, DeltaSeconds);
			if (Calls() != Before)
			{
				return Frame;
			}
		}
		return -1;
	}

	class TimerManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The manager has ticked this frame: timers set now count from the current time.
			Frame(Manager, 0.f);
		}
		void TearDown() override { CollectGarbage(); }

		FTimerManager Manager;
		int32 Calls = 0;
		FTimerHandle Handle;
	};

	TEST_F(TimerManagerTest, OneShotAndLoopingFireOnTheirPeriods)
	{
		struct FCase
		{
			const char* Name;
			float Rate;
			bool bLoop;
			float FirstDelay;
			float DeltaSeconds;
			int32 Frames;
			int32 ExpectedCalls;
			int32 ExpectedFirstFrame;
			// Time left until the next call once the frames ran; negative: not checked.
			float ExpectedRemaining = -1.f;
		};
		const FCase Cases[] = {
			{"one second at 30 Hz", 1.f, false, -1.f, 1.f / 30.f, 90, 1, 30},
			{"looping half second at 10 Hz", 0.5f, true, -1.f, 0.1f, 20, 4, 5},
			{"looping with a first delay", 0.5f, true, 0.1f, 0.1f, 20, 4, 1},
			{"one-shot with a first delay", 2.f, false, 0.3f, 0.1f, 40, 1, 3},
			{"looping with a first delay of 0", 0.5f, true, 0.f, 0.1f, 1, 1, 1, 0.4f},
		};
		for (const FCase& Case : Cases)
		{
			FTimerManager Local;
			Frame(Local, 0.f);
			int32 LocalCalls = 0;
			int32 FirstFrame = -1;
			int32 FrameIndex = 0;
			FTimerHandle LocalHandle;
			Local.SetTimer(LocalHandle, [&]() { ++LocalCalls; if (FirstFrame < 0) { FirstFrame = FrameIndex; } }, Case.Rate, Case.bLoop, Case.FirstDelay);
			for (FrameIndex = 1; FrameIndex <= Case.Frames; ++FrameIndex)
			{
				Frame(Local, Case.DeltaSeconds);
			}
			EXPECT_EQ(LocalCalls, Case.ExpectedCalls) << Case.Name;
			EXPECT_EQ(FirstFrame, Case.ExpectedFirstFrame) << Case.Name;
			EXPECT_EQ(Local.TimerExists(LocalHandle), Case.bLoop) << Case.Name;
			if (Case.ExpectedRemaining >= 0.f)
			{
				EXPECT_NEAR(Local.GetTimerRemaining(LocalHandle), Case.ExpectedRemaining, 1e-4f) << Case.Name;
			}
		}
	}

	TEST_F(TimerManagerTest, LateLoopFiresOncePerElapsedPeriodAndStaysOnItsGrid)
	{
		Manager.SetTimer(Handle, [this]() { ++Calls; }, 0.3f, true);
		Frame(Manager, 1.0f);
		EXPECT_EQ(Calls, 3); // due at 0.3, 0.6 and 0.9
		EXPECT_NEAR(Manager.GetTimerRemaining(Handle), 0.2f, 1e-4f);
	}

	TEST_F(TimerManagerTest, LateLoopCatchUpIsBounded)
	{
		Manager.SetTimer(Handle, [this]() { ++Calls; }, 0.001f, true);
		Frame(Manager, 1.0f);
		EXPECT_EQ(Calls, FTimerManager::MaxLoopCallsPerTick);
		// The missed periods are dropped: the next call is due within one period.
		const float Remaining = Manager.GetTimerRemaining(Handle);
		EXPECT_GT(Remaining, 0.f);
		EXPECT_LE(Remaining, 0.001f + 1e-6f);
		Frame(Manager, 0.001f);
		EXPECT_EQ(Calls, FTimerManager::MaxLoopCallsPerTick + 1);
	}

	TEST_F(TimerManagerTest, NextTickTimerFiresOnTheFollowingTickOnly)
	{
		FTimerHandle Chained;
		int32 ChainedCalls = 0;
		Manager.SetTimerForNextTick([&]()
		{
			++Calls;
			// Set from a callback: must wait for the next tick, not run in this one.
			Chained = Manager.SetTimerForNextTick([&]() { ++ChainedCalls; });
		});
		EXPECT_EQ(Calls, 0);
		Frame(Manager, 0.016f);
		EXPECT_EQ(Calls, 1);
		EXPECT_EQ(ChainedCalls, 0);
		EXPECT_TRUE(Manager.IsTimerPending(Chained) || Manager.IsTimerActive(Chained));
		Frame(Manager, 0.016f);
		EXPECT_EQ(ChainedCalls, 1);
		Frame(Manager, 0.016f);
		EXPECT_EQ(Calls, 1);
		EXPECT_EQ(ChainedCalls, 1);
		EXPECT_FALSE(Manager.TimerExists(Chained));
	}

	TEST_F(TimerManagerTest, LoopClearedInsideItsOwnCallbackStops)
	{
		Manager.SetTimer(Handle, [this]()
		{
			if (++Calls == 2)
			{
				Manager.ClearTimer(Handle);
			}
		}, 0.1f, true);
		// Also a late frame: the catch-up loop must stop once the timer is cleared.
		Frame(Manager, 0.15f);
		Frame(Manager, 1.0f);
		Frame(Manager, 1.0f);
		EXPECT_EQ(Calls, 2);
		EXPECT_FALSE(Handle.IsValid());
		EXPECT_EQ(Manager.GetNumTimers(), 0);
	}

	TEST_F(TimerManagerTest, TimerResetInsideItsOwnCallbackRunsWithItsNewRate)
	{
		Manager.SetTimer(Handle, [this]()
		{
			++Calls;
			Manager.SetTimer(Handle, [this]() { Calls += 100; }, 0.5f, false);
		}, 0.1f, true);
		Frame(Manager, 0.1f);
		EXPECT_EQ(Calls, 1);
		EXPECT_NEAR(Manager.GetTimerRemaining(Handle), 0.5f, 1e-5f);
		Frame(Manager, 0.5f);
		EXPECT_EQ(Calls, 101);
		EXPECT_EQ(Manager.GetNumTimers(), 0);
	}

	TEST_F(TimerManagerTest, TimersOfAGoneObjectNeverFire)
	{
		UTimerTarget* MethodTarget = NewObject<UTimerTarget>();
		UTimerTarget* DelegateTarget = NewObject<UTimerTarget>();
		FTimerHandle MethodHandle;
		FTimerHandle DelegateHandle;
		Manager.SetTimer(MethodHandle, MethodTarget, &UTimerTarget::OnTimer, 0.1f, true);
		Manager.SetTimer(DelegateHandle, FTimerDelegate::CreateUObject(DelegateTarget, &UTimerTarget::OnTimer), 0.1f, true);
		Frame(Manager, 0.1f);
		EXPECT_EQ(MethodTarget->Calls, 1);
		EXPECT_EQ(DelegateTarget->Calls, 1);

		MethodTarget->MarkAsGarbage();
		DelegateTarget->MarkAsGarbage();
		EXPECT_FALSE(Manager.IsTimerActive(MethodHandle));
		EXPECT_FALSE(Manager.IsTimerActive(DelegateHandle));
		EXPECT_EQ(Manager.GetTimerRemaining(MethodHandle), -1.f);
		Frame(Manager, 0.1f);
		EXPECT_EQ(MethodTarget->Calls, 1);
		EXPECT_EQ(DelegateTarget->Calls, 1);

		// Freed objects: the timers are gone and ticking stays safe.
		CollectGarbage();
		Frame(Manager, 0.5f);
		EXPECT_EQ(Manager.GetNumTimers(), 0);
	}

	TEST_F(TimerManagerTest, ClearAllTimersForObjectLeavesOtherTimers)
	{
		UTimerTarget* Target = NewObject<UTimerTarget>();
		FTimerHandle MethodHandle;
		FTimerHandle DelegateHandle;
		FTimerHandle OtherHandle;
		Manager.SetTimer(MethodHandle, Target, &UTimerTarget::OnTimer, 0.1f, true);
		Manager.SetTimer(DelegateHandle, FTimerDelegate::CreateUObject(Target, &UTimerTarget::OnTimer), 0.1f, true);
		Manager.SetTimer(OtherHandle, [this]() { ++Calls; }, 0.1f, true);
		Manager.ClearAllTimersForObject(Target);
		Frame(Manager, 0.1f);
		EXPECT_EQ(Target->Calls, 0);
		EXPECT_EQ(Calls, 1);
		EXPECT_FALSE(Manager.TimerExists(MethodHandle));
		EXPECT_FALSE(Manager.TimerExists(DelegateHandle));
		EXPECT_TRUE(Manager.IsTimerActive(OtherHandle));
	}

	TEST_F(TimerManagerTest, PausedTimerKeepsItsRemainingTime)
	{
		Manager.SetTimer(Handle, [this]() { ++Calls; }, 1.f, false);
		Frame(Manager, 0.4f);
		Manager.PauseTimer(Handle);
		EXPECT_TRUE(Manager.IsTimerPaused(Handle));
		EXPECT_FALSE(Manager.IsTimerActive(Handle));
		Frame(Manager, 5.f);
		EXPECT_EQ(Calls, 0);
		EXPECT_NEAR(Manager.GetTimerRemaining(Handle), 0.6f, 1e-5f);
		EXPECT_NEAR(Manager.GetTimerElapsed(Handle), 0.4f, 1e-5f);
		Manager.UnPauseTimer(Handle);
		Frame(Manager, 0.5f);
		EXPECT_EQ(Calls, 0);
		Frame(Manager, 0.1f);
		EXPECT_EQ(Calls, 1);
	}

	TEST_F(TimerManagerTest, ZeroRateOrNothingToCallClearsAndStaleHandlesReadAsNoTimer)
	{
		Manager.SetTimer(Handle, [this]() { ++Calls; }, 0.5f, true);
		const FTimerHandle Old = Handle;
		Manager.SetTimer(Handle, [this]() { ++Calls; }, 0.f, true);
		EXPECT_FALSE(Handle.IsValid());
		EXPECT_FALSE(Manager.TimerExists(Old));
		Frame(Manager, 1.f);
		EXPECT_EQ(Calls, 0);

		// Nothing to call: the handle's timer is cleared as well.
		Manager.SetTimer(Handle, [this]() { ++Calls; }, 0.5f, true);
		Manager.SetTimer(Handle, static_cast<UTimerTarget*>(nullptr), &UTimerTarget::OnTimer, 0.5f, true);
		EXPECT_FALSE(Handle.IsValid());
		Manager.SetTimer(Handle, TFunction<void()>(), 0.5f, true);
		EXPECT_FALSE(Handle.IsValid());
		EXPECT_FALSE(Manager.SetTimerForNextTick(TFunction<void()>()).IsValid());
		Frame(Manager, 1.f);
		EXPECT_EQ(Calls, 0);
		EXPECT_EQ(Manager.GetNumTimers(), 0);

		for (const FTimerHandle& Probe : {Old, FTimerHandle()})
		{
			EXPECT_FALSE(Manager.IsTimerActive(Probe));
			EXPECT_FALSE(Manager.IsTimerPaused(Probe));
			EXPECT_EQ(Manager.GetTimerRate(Probe), -1.f);
			EXPECT_EQ(Manager.GetTimerRemaining(Probe), -1.f);
			EXPECT_EQ(Manager.GetTimerElapsed(Probe), -1.f);
		}
	}

	TEST_F(TimerManagerTest, TimerSetDuringAFrameCountsFromThatFramesTick)
	{
		// A timer set early in a frame (from an actor's tick, before the timers run in that frame)
		// counts from that frame's time, so it fires one period after that frame, not one frame early.
		FTimerManager WorldTimers;
		Frame(WorldTimers, EngineTest::FrameSeconds);
		int32 WorldCalls = 0;
		// A new frame has started; its timers have not ticked yet.
		++GFrameCounter;
		FTimerHandle WorldHandle;
		WorldTimers.SetTimer(WorldHandle, [&]() { ++WorldCalls; }, 10.f * EngineTest::FrameSeconds, false);
		EXPECT_TRUE(WorldTimers.IsTimerPending(WorldHandle));
		// The rest of that frame: the timers tick and the timer starts counting.
		WorldTimers.Tick(EngineTest::FrameSeconds);
		EXPECT_TRUE(WorldTimers.IsTimerActive(WorldHandle));
		EXPECT_NEAR(WorldTimers.GetTimerRemaining(WorldHandle), 10.f * EngineTest::FrameSeconds, 1e-5f);
		const int32 FramesNeeded = FramesUntilCalled(WorldTimers, EngineTest::FrameSeconds, [&]() { return WorldCalls; }, 30);
		EXPECT_EQ(FramesNeeded, 10);
	}
}
