// An actor's life span runs on its world's timers and destroys it when it runs out; a new life span
// replaces the running one and zero cancels it. Hiding in game is a flag of the actor. The build's
// version information reads back in the engine's text form.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Engine/EngineVersion.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Timer/TimerManager.h"

#include <gtest/gtest.h>

namespace
{
	// Frames of EngineTest::FrameSeconds until the actor is being destroyed; -1 when it still lives after Limit.
	int32 FramesUntilDestroyed(EngineTest::FTestWorld& World, AActor* Actor, int32 Limit)
	{
		for (int32 Frame = 1; Frame <= Limit; ++Frame)
		{
			World.Tick();
			if (!IsValid(Actor) || Actor->IsActorBeingDestroyed())
			{
				return Frame;
			}
		}
		return -1;
	}

	TEST(ActorLifeSpanTest, ActorIsDestroyedWhenItsLifeSpanRunsOut)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		ASSERT_NE(Actor, nullptr);
		EXPECT_EQ(Actor->GetLifeSpan(), 0.f);
		// The world's timers have run in this frame: the life span counts from now.
		World.Tick();

		Actor->SetLifeSpan(10.f * EngineTest::FrameSeconds);
		EXPECT_NEAR(Actor->GetLifeSpan(), 10.f * EngineTest::FrameSeconds, 1e-5f);
		World.Tick(4);
		EXPECT_NEAR(Actor->GetLifeSpan(), 6.f * EngineTest::FrameSeconds, 1e-4f);
		EXPECT_FALSE(Actor->IsActorBeingDestroyed());
		EXPECT_EQ(FramesUntilDestroyed(World, Actor, 30), 6);
	}

	TEST(ActorLifeSpanTest, NewLifeSpanReplacesTheRunningOneAndZeroCancelsIt)
	{
		EngineTest::FTestWorld World;
		AActor* Renewed = World->SpawnActor<AActor>();
		AActor* Cancelled = World->SpawnActor<AActor>();
		World.Tick();
		Renewed->SetLifeSpan(3.f * EngineTest::FrameSeconds);
		Cancelled->SetLifeSpan(3.f * EngineTest::FrameSeconds);
		World.Tick(2);
		Renewed->SetLifeSpan(10.f * EngineTest::FrameSeconds);
		Cancelled->SetLifeSpan(0.f);
		EXPECT_EQ(Cancelled->GetLifeSpan(), 0.f);

		EXPECT_EQ(FramesUntilDestroyed(World, Renewed, 30), 10);
		EXPECT_TRUE(IsValid(Cancelled));
		EXPECT_FALSE(Cancelled->IsActorBeingDestroyed());
	}

	TEST(ActorLifeSpanTest, DestroyedActorHasNoLifeSpanAndTakesNone)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		Actor->SetLifeSpan(5.f * EngineTest::FrameSeconds);
		ASSERT_TRUE(Actor->Destroy());
		EXPECT_EQ(Actor->GetLifeSpan(), 0.f);
		Actor->SetLifeSpan(1.f);
		EXPECT_EQ(Actor->GetLifeSpan(), 0.f);
		// The timer of the destroyed actor does not fire into it.
		World.Tick(10);
		EXPECT_EQ(World->GetTimerManager().GetNumTimers(), 0);
	}

	TEST(ActorLifeSpanTest, HiddenInGameIsKept)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		EXPECT_FALSE(Actor->IsHidden());
		Actor->SetActorHiddenInGame(true);
		EXPECT_TRUE(Actor->IsHidden());
		Actor->SetActorHiddenInGame(false);
		EXPECT_FALSE(Actor->IsHidden());
	}

	TEST(EngineVersionTest, TextHoldsTheComponentsUpToTheLastAsked)
	{
		const FEngineVersion Version(1, 2, 3, 456, FString(TEXT("++Kestrune+Release+1.2")));
		EXPECT_EQ(Version.ToString(), TEXT("1.2.3-456+++Kestrune+Release+1.2"));
		EXPECT_EQ(Version.ToString(EVersionComponent::Major), TEXT("1"));
		EXPECT_EQ(Version.ToString(EVersionComponent::Patch), TEXT("1.2.3"));
		EXPECT_EQ(Version.ToString(EVersionComponent::Changelist), TEXT("1.2.3-456"));

		// The running build's branch is a depot path written with "+" for "/".
		const FEngineVersion& Current = FEngineVersion::Current();
		EXPECT_TRUE(Current.GetBranch().StartsWith(TEXT("++Kestrune+"))) << *Current.GetBranch();
		EXPECT_FALSE(Current.GetBranch().Contains(TEXT("/")));
		EXPECT_TRUE(Current.ToString().EndsWith(FString(TEXT("+")) + Current.GetBranch()));
	}
}
