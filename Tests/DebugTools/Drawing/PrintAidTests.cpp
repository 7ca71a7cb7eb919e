// Print aids: keyed and tagged on-screen messages, text on every player's HUD, and the performance
// display's periodic print.
#include "Core/Logging/LogCapture.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/KestruneDebugFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"
#include "KestruneGame/Performance/KestrunePerformanceDisplay.h"
#include "Object/Reflection/PropertyChangedEvent.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// An engine for the length of a test, for its on-screen messages.
	struct FScopedEngine
	{
		// The new engine starts without messages, so the tests can compare whole lists. The old
		// pointer is kept and put back at the end of the scope, so that later tests do not see
		// this engine.
		FScopedEngine() : Previous(GEngine) { GEngine = NewObject<UEngine>(); }
		~FScopedEngine() { GEngine = Previous; }
		UEngine* operator->() const { return GEngine; }

		// Message texts in stored order, as standard strings, so that a test can compare them with
		// a literal list in one step.
		std::vector<std::string> Texts() const
		{
			std::vector<std::string> Out;
			for (const FOnScreenDebugMessage& Message : GEngine->GetOnScreenDebugMessages().GetMessages())
			{
				Out.push_back(Message.Text.ToStdString());
			}
			return Out;
		}

		UEngine* Previous;
	};

	// Player and HUD are chosen separately, because text in the world needs both and the tests
	// must be able to leave out either one.
	APlayerController* SpawnController(UWorld* World, bool bWithPlayer, bool bWithHUD)
	{
		APlayerController* Controller = World->SpawnActor<APlayerController>();
		if (bWithPlayer)
		{
			Controller->Player = NewObject<ULocalPlayer>();
		}
		if (bWithHUD)
		{
			Controller->MyHUD = World->SpawnActor<AHUD>();
		}
		return Controller;
	}

	// A bare actor has no root component and therefore no place in the world, so one is added and
	// registered.
	AActor* SpawnPlaced(UWorld* World)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		USceneComponent* Root = NewObject<USceneComponent>(Actor);
		Actor->SetRootComponent(Root);
		Root->RegisterComponent();
		return Actor;
	}
}

TEST(DebugPrint, KeyedMessagesShareALineAndTaggedOnesAreNewLinesAndLogged)
{
	FScopedEngine Engine;
	UKestruneDebugFunctionLibrary::PrintKey(TEXT("first"), FName(TEXT("Status")));
	UKestruneDebugFunctionLibrary::PrintKey(TEXT("second"), FName(TEXT("Status")));
	// The second print with the same key replaced the text of the first instead of adding a line.
	EXPECT_EQ(Engine.Texts(), (std::vector<std::string>{"second"}));
	UKestruneDebugFunctionLibrary::PrintKey(TEXT("default a"));
	UKestruneDebugFunctionLibrary::PrintKey(TEXT("default b"));
	// The two lines are the one for Status and the one shared by both default prints.
	EXPECT_EQ(Engine.Texts().size(), 2u) << "every call with the default key shares one line";
	// The message key is the hash of the key name, widened to 64 bits, and the default name is
	// "-1". The ASSERT protects the dereference in the next check.
	ASSERT_NE(GEngine->GetOnScreenDebugMessages().Find(uint64(GetTypeHash(FName(TEXT("-1"))))), nullptr);
	EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Find(uint64(GetTypeHash(FName(TEXT("-1")))))->Color, FColor(0, 255, 255, 255));

	// Removes the keyed lines, so that the list compared below holds only the tagged prints.
	GEngine->ClearOnScreenDebugMessages();
	FScopedLogCapture Capture(false);
	UKestruneDebugFunctionLibrary::PrintToScreen(TEXT("hello"), TEXT("AI"), 2.f, FColor(255, 0, 0, 255));
	UKestruneDebugFunctionLibrary::PrintToScreen(TEXT("hello"), TEXT("AI"), 2.f, FColor(255, 0, 0, 255));
	// Same text and same tag still give two lines, unlike PrintKey, and each call is logged as
	// well.
	EXPECT_EQ(Engine.Texts(), (std::vector<std::string>{"[AI] hello", "[AI] hello"}));
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Log, TEXT("[AI] hello")), 2);
}

TEST(DebugPrint, TextInWorldReachesEveryHudWithAPlayerAndNothingOnADedicatedServer)
{
	struct FCase
	{
		const char* Label;
		ENetMode NetMode;
		bool bNullHolder;
		int32 ExpectedWithPlayerAndHud;
	};
	const FCase Cases[] = {
		{"listen server", NM_ListenServer, false, 1},
		{"standalone", NM_Standalone, false, 1},
		{"dedicated server", NM_DedicatedServer, false, 0},
		{"no holder", NM_ListenServer, true, 0},
	};
	for (const FCase& Case : Cases)
	{
		// A new world for each case gives new HUDs, so the counts do not add up over the cases.
		FTestWorld World;
		World->SetNetMode(Case.NetMode);
		APlayerController* Full = SpawnController(World.Get(), true, true);
		APlayerController* NoPlayer = SpawnController(World.Get(), false, true);
		APlayerController* NoHud = SpawnController(World.Get(), true, false);
		// A second complete controller shows that the text goes to each suitable HUD and not just
		// to the first one found.
		APlayerController* Second = SpawnController(World.Get(), true, true);
		AActor* Holder = SpawnPlaced(World.Get());
		UKestruneDebugFunctionLibrary::DrawTextInWorld(Case.bNullHolder ? nullptr : Holder, FVector(1.0, 2.0, 3.0), TEXT("label"),
			FColor(0, 255, 255, 255), 5.f, 1.5f);
		EXPECT_EQ(Full->GetHUD()->GetDebugTextList().Num(), Case.ExpectedWithPlayerAndHud) << Case.Label;
		EXPECT_EQ(Second->GetHUD()->GetDebugTextList().Num(), Case.ExpectedWithPlayerAndHud) << Case.Label;
		EXPECT_TRUE(NoPlayer->GetHUD()->GetDebugTextList().IsEmpty()) << Case.Label;
		EXPECT_EQ(NoHud->GetHUD(), nullptr);
		// The line can only be read where one is expected; in the other cases the list is empty
		// and index 0 would be out of range.
		if (Case.ExpectedWithPlayerAndHud > 0)
		{
			const FDebugTextInfo& Line = Full->GetHUD()->GetDebugTextList()[0];
			// The given vector is used as a world position and not as an offset from the holder.
			EXPECT_EQ(AHUD::GetDebugTextLocation(Line), FVector(1.0, 2.0, 3.0)) << Case.Label;
			EXPECT_TRUE(Line.bAbsoluteLocation && Line.bKeepAttachedToActor && Line.bDrawShadow) << Case.Label;
			EXPECT_FLOAT_EQ(Line.FontScale, 1.5f);
			EXPECT_FLOAT_EQ(Line.Duration, 5.f);
		}
	}
}

TEST(PerformanceDisplay, PrintsWhenTheIntervalIsExceededAndKeepsTheRemainder)
{
	// The timer store and its time source are static and shared between tests, so they are reset
	// here and again at the end.
	UKestrunePerformanceDebugMenu::ResetPerformanceStore();
	double Clock = 0.0;
	// The time source lambda has no captures, so it reaches the local clock through this static
	// pointer, which is set anew on each run.
	static double* ClockPtr = nullptr;
	ClockPtr = &Clock;
	UKestrunePerformanceDebugMenu::SetTimeSource([]() { return *ClockPtr; });
	FScopedEngine Engine;
	FTestWorld World;
	AKestrunePerformanceDisplay* Display = World->SpawnActor<AKestrunePerformanceDisplay>();
	FScopedLogCapture Capture(false);

	// One tracked timer with a fresh value before every print.
	auto Measure = [&Clock]() {
		// The clock moves only between start and stop, so each measurement lasts exactly 2 ms
		// whatever the speed of the machine.
		UKestrunePerformanceDebugMenu::TryStartTimer(FName(TEXT("Pathing")));
		Clock += 0.002;
		UKestrunePerformanceDebugMenu::TryStopTimer(FName(TEXT("Pathing")));
	};
	// The timer has to exist in the store before the edit below can switch its tracking on.
	Measure();
	Display->PerformanceTrackers.Add(FName(TEXT("Pathing")), true);
	// Stands in for an edit in the details panel. Changing the map alone does nothing to the
	// store; PostEditChangeProperty for this property carries the values over.
	FPropertyChangedEvent Edit(AKestrunePerformanceDisplay::StaticClass()->FindPropertyByName(FName(TEXT("PerformanceTrackers"))));
	Display->PostEditChangeProperty(Edit);
	Measure();

	for (int32 Frame = 1; Frame <= 3; ++Frame)
	{
		World.Tick(0.1f);
		// The time adds up to 0.1, 0.2 and 0.3 seconds. The interval of 0.25 is first exceeded in
		// frame 3, which prints once.
		EXPECT_EQ(Capture.Count(FName(TEXT("LogPerformance")), ELogVerbosity::Display, TEXT("Pathing")), Frame < 3 ? 0 : 1) << Frame;
	}
	// 0.3 - 0.25 = 0.05 is carried into the next interval instead of starting again from zero, so
	// long frames do not make the prints drift.
	EXPECT_NEAR(Display->GetTimeSinceLastPrint(), 0.05f, 1e-5f);
	const FOnScreenDebugMessage* OnScreen = GEngine->GetOnScreenDebugMessages().Find(5001);
	ASSERT_NE(OnScreen, nullptr) << "the first timer of its category has key 5001";
	EXPECT_EQ(OnScreen->Color, FColor(255, 255, 0, 255));
	EXPECT_FLOAT_EQ(OnScreen->TimeToDisplay, 10.f);

	// Both outputs off: nothing is printed and the display does not tick in editor viewports.
	Display->PrintOnScreen = false;
	Display->PrintToLog = false;
	EXPECT_FALSE(Display->ShouldTickIfViewportsOnly());
	Measure();
	// The step of 0.3 seconds is longer than the interval, so a print would be due here if one of
	// the outputs were on.
	World.Tick(0.3f);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogPerformance")), ELogVerbosity::Display, TEXT("Pathing")), 1);

	// Switching a timer off in the editor stops its tracking; the map then lists every known timer.
	UKestrunePerformanceDebugMenu::TryStartTimer(FName(TEXT("Other")));
	UKestrunePerformanceDebugMenu::TryStopTimer(FName(TEXT("Other")));
	// The map is rebuilt as an edit would leave it, with Pathing switched off and Other not
	// mentioned. Applying it adds Other, which is why two entries are expected.
	Display->PerformanceTrackers.Empty();
	Display->PerformanceTrackers.Add(FName(TEXT("Pathing")), false);
	Display->PostEditChangeProperty(Edit);
	EXPECT_EQ(Display->PerformanceTrackers.Num(), 2);
	EXPECT_EQ(Display->PerformanceTrackers.FindRef(FName(TEXT("Pathing"))), false);
	EXPECT_TRUE(Display->PerformanceTrackers.Contains(FName(TEXT("Other"))));
	// With the log output on again and a new value measured, the missing print can only come from
	// the timer being untracked.
	Display->PrintToLog = true;
	Measure();
	World.Tick(0.3f);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogPerformance")), ELogVerbosity::Display, TEXT("Pathing")), 1) << "an untracked timer is not printed";

	// The time source reads a local variable of this test through the static pointer, so it must
	// be taken out before the test returns.
	UKestrunePerformanceDebugMenu::SetTimeSource(nullptr);
	UKestrunePerformanceDebugMenu::ResetPerformanceStore();
}

// A level's saved trackers apply when play begins, and a tracker for a timer that starts only later
// (a navigation pass, a path search) applies once the timer exists, so that it is printed.
TEST(PerformanceDisplay, TheLevelsTrackersApplyAtBeginPlayAndToTimersStartedLater)
{
	UKestrunePerformanceDebugMenu::ResetPerformanceStore();
	// A pinned clock: every measurement lasts 1 ms (a zero duration is never printed).
	static double Clock = 0.0;
	// Each read moves the clock by 1 ms, so the two reads of a start and stop pair differ by just
	// that.
	UKestrunePerformanceDebugMenu::SetTimeSource([]() { return Clock += 0.001; });
	FScopedEngine Engine;
	FTestWorld World;
	FScopedLogCapture Capture(false);
	UKestrunePerformanceDebugMenu::TryStartTimer(FName(TEXT("Known")));
	UKestrunePerformanceDebugMenu::TryStopTimer(FName(TEXT("Known")));

	// Deferred spawning leaves room to fill in the trackers before play begins for the actor, as
	// if they had been loaded with the level. Set after FinishSpawning, they would miss the step
	// under test.
	AKestrunePerformanceDisplay* Display =
		World->SpawnActorDeferred<AKestrunePerformanceDisplay>(AKestrunePerformanceDisplay::StaticClass(), FTransform::Identity);
	Display->PrintOnScreen = false;
	Display->PerformanceTrackers.Add(FName(TEXT("Known")), true);
	Display->PerformanceTrackers.Add(FName(TEXT("Later")), true);
	Display->PerformanceTrackers.Add(FName(TEXT("Off")), false);
	Display->FinishSpawning(FTransform::Identity);

	TMap<FName, bool> Tracked;
	UKestrunePerformanceDebugMenu::GetPerformanceMap(Tracked);
	EXPECT_EQ(Tracked.FindRef(FName(TEXT("Known"))), true);
	EXPECT_FALSE(Tracked.Contains(FName(TEXT("Later"))));
	// Later and Off both wait, since neither timer exists yet. A tracker that is switched off is
	// kept as pending in the same way as one that is switched on.
	EXPECT_EQ(Display->GetPendingTrackers().Num(), 2);

	// The timers start after play began (untracked, as every timer enters the store).
	for (const TCHAR* Name : {TEXT("Later"), TEXT("Off")})
	{
		UKestrunePerformanceDebugMenu::TryStartTimer(FName(Name));
		UKestrunePerformanceDebugMenu::TryStopTimer(FName(Name));
	}
	// Three steps of 0.1 seconds pass the interval of 0.25 once, so a single print is expected.
	// The pending trackers have to be applied before that print for Later to appear in it.
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		World.Tick(0.1f);
	}
	// Emptied first, so that the values checked below come from this second query.
	Tracked.Empty();
	UKestrunePerformanceDebugMenu::GetPerformanceMap(Tracked);
	EXPECT_EQ(Tracked.FindRef(FName(TEXT("Later"))), true);
	EXPECT_EQ(Tracked.FindRef(FName(TEXT("Off"))), false);
	EXPECT_TRUE(Display->GetPendingTrackers().IsEmpty());
	// The space after each name ties the match to the whole name, so a longer word that starts the
	// same way is not counted.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogPerformance")), ELogVerbosity::Display, TEXT("Known ")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogPerformance")), ELogVerbosity::Display, TEXT("Later ")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogPerformance")), ELogVerbosity::Display, TEXT("Off ")), 0);
	EXPECT_TRUE(Engine->GetOnScreenDebugMessages().GetMessages().IsEmpty()) << "printing on screen was switched off";

	UKestrunePerformanceDebugMenu::SetTimeSource(nullptr);
	UKestrunePerformanceDebugMenu::ResetPerformanceStore();
}
