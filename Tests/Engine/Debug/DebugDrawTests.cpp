// Debug output of a headless game: trace drawings, worlds recording apart, on-screen messages, the
// visual log, HUD debug texts and the snapshot export read back.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Debug/DebugDrawSnapshot.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/Debug/DrawDebugTraceHelpers.h"
#include "Engine/Debug/OnScreenDebugMessages.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineLog.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "Physics/HitResult.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace
{
	const FLinearColor Green(0.f, 1.f, 0.f, 1.f);
	const FLinearColor Red(1.f, 0.f, 0.f, 1.f);

	// Counts by shape and colour together, because colour is what tells the part of a trace up to
	// the hit from the part past it.
	int32 CountColored(const FDebugDrawRecorder& Recorder, EDebugDrawShape Shape, const FColor& Color)
	{
		int32 Count = 0;
		for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
		{
			Count += Entry.Shape == Shape && Entry.Color == Color ? 1 : 0;
		}
		return Count;
	}

	// An actor with a root component, so that it has a location.
	AActor* SpawnPlaced(UWorld* World, const FVector& Location = FVector(0.0, 0.0, 0.0))
	{
		AActor* Actor = World->SpawnActor<AActor>();
		USceneComponent* Root = NewObject<USceneComponent>(Actor);
		Actor->SetRootComponent(Root);
		Root->RegisterComponent();
		Actor->SetActorLocation(Location);
		return Actor;
	}

	// The visual logger is process-wide: each test that switches it on leaves it off and empty.
	struct FScopedVisualLogRecording
	{
		// Entries left by earlier code are dropped before recording starts, so a test may count
		// from zero.
		FScopedVisualLogRecording()
		{
			FVisualLogger::Get().Clear();
			FVisualLogger::Get().SetIsRecording(true);
		}
		// Runs also when a failed assertion returns from the test early, so the process-wide
		// logger is never left on for the next test. Recording stops first and the entries are
		// cleared after.
		~FScopedVisualLogRecording()
		{
			FVisualLogger::Get().SetIsRecording(false);
			FVisualLogger::Get().Clear();
		}
	};
}

TEST(DebugDrawTraces, EachTraceKindDrawsItsHitAndMiss)
{
	// The location (x = 50) and the impact point (x = 60) differ on purpose of the checks below,
	// which can so tell which of the two a drawing used.
	FHitResult Blocking;
	Blocking.bBlockingHit = true;
	Blocking.Location = FVector(50.0, 0.0, 0.0);
	Blocking.ImpactPoint = FVector(60.0, 0.0, 0.0);
	const FHitResult NoHit;
	// The recorder keeps FColor entries, so the linear colours are converted once here for the
	// comparisons.
	const FColor TraceColor = Green.ToFColor(true);
	const FColor HitColor = Red.ToFColor(true);

	struct FCase
	{
		const char* Label;
		std::function<void(UWorld*, bool, const FHitResult&)> Draw;
		EDebugDrawShape Piece;
		// How many of these shapes one coloured part of the trace leaves: a capsule or box trace
		// records two, a line or sphere trace one. A hit therefore gives this many in each of the
		// two colours.
		int32 PiecesPerSweep;
	};
	const FVector Start(0.0, 0.0, 0.0);
	const FVector End(200.0, 0.0, 0.0);
	const FCase Cases[] = {
		{"line", [&](UWorld* W, bool bHit, const FHitResult& Hit) { DrawDebugLineTraceSingle(W, Start, End, EDrawDebugTrace::ForDuration, bHit, Hit, Green, Red, 2.f); },
			EDebugDrawShape::Line, 1},
		{"sphere", [&](UWorld* W, bool bHit, const FHitResult& Hit) { DrawDebugSphereTraceSingle(W, Start, End, 10.f, EDrawDebugTrace::ForDuration, bHit, Hit, Green, Red, 2.f); },
			EDebugDrawShape::Capsule, 1},
		{"capsule", [&](UWorld* W, bool bHit, const FHitResult& Hit) { DrawDebugCapsuleTraceSingle(W, Start, End, 10.f, 30.f, EDrawDebugTrace::ForDuration, bHit, Hit, Green, Red, 2.f); },
			EDebugDrawShape::Capsule, 2},
		{"box", [&](UWorld* W, bool bHit, const FHitResult& Hit) { DrawDebugBoxTraceSingle(W, Start, End, FVector(5.0, 5.0, 5.0), FRotator(0.0, 0.0, 0.0), EDrawDebugTrace::ForDuration, bHit, Hit, Green, Red, 2.f); },
			EDebugDrawShape::Box, 2},
	};
	for (const FCase& Case : Cases)
	{
		// A new world for each case, so its recorder starts empty and the counts belong to this
		// trace alone.
		EngineTest::FTestWorld World;
		FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();

		// A hit flag without a blocking hit result draws the whole trace as a miss.
		Case.Draw(World.Get(), true, NoHit);
		EXPECT_EQ(CountColored(Recorder, Case.Piece, TraceColor), Case.PiecesPerSweep) << Case.Label;
		EXPECT_EQ(CountColored(Recorder, Case.Piece, HitColor), 0) << Case.Label;
		EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Point), 0) << Case.Label;
		// ForDuration must hand its 2 seconds to each piece the trace is drawn from, and none of
		// them may be persistent.
		for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
		{
			EXPECT_FLOAT_EQ(Entry.LifeTime, 2.f) << Case.Label;
			EXPECT_FALSE(Entry.bPersistent) << Case.Label;
		}
		// Without this the pieces of the miss would be counted again with those of the hit.
		Recorder.Clear();

		Case.Draw(World.Get(), true, Blocking);
		EXPECT_EQ(CountColored(Recorder, Case.Piece, TraceColor), Case.PiecesPerSweep) << Case.Label << ": up to the hit";
		EXPECT_EQ(CountColored(Recorder, Case.Piece, HitColor), Case.PiecesPerSweep) << Case.Label << ": past the hit";
		ASSERT_EQ(Recorder.CountShape(EDebugDrawShape::Point), 1) << Case.Label;
		// The one point marks the impact point, not the location of the swept shape, and takes the
		// trace colour, not the hit colour.
		for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
		{
			if (Entry.Shape == EDebugDrawShape::Point)
			{
				EXPECT_EQ(Entry.Start, Blocking.ImpactPoint) << Case.Label;
				EXPECT_EQ(Entry.Color, TraceColor) << Case.Label;
			}
		}
	}

	// The line's two parts meet at the impact point; None draws nothing; Persistent stays.
	EngineTest::FTestWorld World;
	FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
	// A real blocking hit is passed, so an empty recorder shows that None suppresses the hit
	// drawing as well as the trace.
	DrawDebugLineTraceSingle(World.Get(), Start, End, EDrawDebugTrace::None, true, Blocking, Green, Red, 2.f);
	EXPECT_EQ(Recorder.Num(), 0);
	DrawDebugLineTraceSingle(World.Get(), Start, End, EDrawDebugTrace::Persistent, true, Blocking, Green, Red, 2.f);
	for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
	{
		EXPECT_TRUE(Entry.bPersistent);
		// With the hit at x = 60 on a trace to 200, the trace coloured line runs from 0 to 60 and
		// the hit coloured one from 60 to 200.
		if (Entry.Shape == EDebugDrawShape::Line && Entry.Color == TraceColor)
		{
			EXPECT_EQ(Entry.End, Blocking.ImpactPoint);
		}
		if (Entry.Shape == EDebugDrawShape::Line && Entry.Color == HitColor)
		{
			EXPECT_EQ(Entry.Start, Blocking.ImpactPoint);
			EXPECT_EQ(Entry.End, End);
		}
	}
}

TEST(DebugDrawTraces, ASweptSphereIsACapsuleAlongTheSweep)
{
	EngineTest::FTestWorld World;
	DrawDebugSweptSphere(World.Get(), FVector(0.0, 0.0, 0.0), FVector(0.0, 100.0, 0.0), 10.f, FColor(1, 2, 3, 255), false, 1.f);
	const TArray<FDebugDrawEntry> Entries = World->GetDebugDrawRecorder().GetEntries();
	ASSERT_EQ(Entries.Num(), 1);
	// The capsule is centred on the sweep, and its half height includes the round caps: 100 / 2 +
	// 10 = 60.
	EXPECT_EQ(Entries[0].Start, FVector(0.0, 50.0, 0.0));
	EXPECT_FLOAT_EQ(Entries[0].HalfHeight, 60.f);
	// A capsule looks the same either way up, so its axis may point along +Y or -Y. Only the size
	// of Y is checked.
	const FVector Axis = Entries[0].Rotation.GetAxisZ();
	EXPECT_NEAR(Axis.X, 0.0, 1e-9);
	EXPECT_NEAR(FMath::Abs(Axis.Y), 1.0, 1e-9);
	EXPECT_NEAR(Axis.Z, 0.0, 1e-9);
}

TEST(DebugDrawWorlds, EachWorldRecordsApartAndATornDownWorldDropsItsDrawing)
{
	EngineTest::FTestWorld First;
	EngineTest::FTestWorld Second;
	// Both shapes are persistent, so that one disappearing below is due to the cleanup and not to
	// its lifetime.
	DrawDebugLine(First.Get(), FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FColor(255, 0, 0, 255), true);
	DrawDebugBox(Second.Get(), FVector(0.0, 0.0, 0.0), FVector(1.0, 1.0, 1.0), FColor(0, 255, 0, 255), true);
	EXPECT_EQ(First->GetDebugDrawRecorder().CountShape(EDebugDrawShape::Line), 1);
	EXPECT_EQ(First->GetDebugDrawRecorder().CountShape(EDebugDrawShape::Box), 0);
	EXPECT_EQ(Second->GetDebugDrawRecorder().CountShape(EDebugDrawShape::Box), 1);
	// The world object can still be asked after its cleanup; only its recorded drawing has gone,
	// and the other world keeps its own.
	First->CleanupWorld(true, true);
	EXPECT_EQ(First->GetDebugDrawRecorder().Num(), 0);
	EXPECT_EQ(Second->GetDebugDrawRecorder().Num(), 1);
}

TEST(OnScreenMessages, KeysReplaceTheirLineAndLinesAgeOut)
{
	UEngine* Engine = NewObject<UEngine>();
	FScopedLogCapture Capture(false);
	Engine->AddOnScreenDebugMessage(7, 1.f, FColor(255, 0, 0, 255), FString(TEXT("first")));
	// uint64(-1) is the value for no key: both free lines share it, yet each gets a line of its
	// own.
	Engine->AddOnScreenDebugMessage(uint64(-1), 0.5f, FColor(0, 255, 0, 255), FString(TEXT("free a")));
	Engine->AddOnScreenDebugMessage(uint64(-1), 0.5f, FColor(0, 255, 0, 255), FString(TEXT("free b")));
	Engine->AddOnScreenDebugMessage(7, 2.f, FColor(0, 0, 255, 255), FString(TEXT("second")));
	// The false at the end puts the line below the older ones instead of on top.
	Engine->AddOnScreenDebugMessage(9, 3.f, FColor(0, 0, 255, 255), FString(TEXT("bottom")), false);

	// Collects the texts afresh on each call, from the top line down, so it can be compared after
	// every change.
	auto Texts = [Engine]() {
		std::vector<std::string> Out;
		for (const FOnScreenDebugMessage& Message : Engine->GetOnScreenDebugMessages().GetMessages())
		{
			Out.push_back(Message.Text.ToStdString());
		}
		return Out;
	};
	// Newer lines on top; key 7 kept its place and took the second text; -1 never replaces.
	EXPECT_EQ(Texts(), (std::vector<std::string>{"free b", "free a", "second", "bottom"}));
	ASSERT_NE(Engine->GetOnScreenDebugMessages().Find(7), nullptr);
	EXPECT_EQ(Engine->GetOnScreenDebugMessages().Find(7)->Color, FColor(0, 0, 255, 255));
	// A message is also written to the engine log, which is where a run without a screen can show
	// it.
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogEngine")), ELogVerbosity::Log, TEXT("free b")));

	// The two free lines had 0.5 s and are gone after 0.6 s. The keyed line has 1.4 s left and the
	// bottom one 2.4 s.
	Engine->Tick(0.6f);
	EXPECT_EQ(Texts(), (std::vector<std::string>{"second", "bottom"}));
	// After 2.1 s in all, the 2 s line has expired and the 3 s line has 0.9 s to go.
	Engine->Tick(1.5f);
	EXPECT_EQ(Texts(), (std::vector<std::string>{"bottom"})) << "the replaced line counts from its replacement";
	// A duration of zero lasts until the next tick, however short that tick is.
	Engine->AddOnScreenDebugMessage(uint64(-1), 0.f, FColor(0, 0, 0, 255), FString(TEXT("one frame")));
	EXPECT_EQ(Texts().front(), "one frame");
	Engine->Tick(0.01f);
	EXPECT_EQ(Texts(), (std::vector<std::string>{"bottom"}));
}

TEST(VisualLog, KeepsNothingUnlessRecordingThenFilesByOwnerAndCategory)
{
	EngineTest::FTestWorld World;
	AActor* Owner = World->SpawnActor<AActor>();
	AActor* Other = World->SpawnActor<AActor>();
	FVisualLogger::Get().Clear();
	ASSERT_FALSE(FVisualLogger::Get().IsRecording()) << "off by default";
	int32 Formatted = 0;
	// The side effect reveals whether the macro evaluated its arguments. While the log is off it
	// does not, so code must not rely on anything done inside them.
	auto Counted = [&Formatted]() { ++Formatted; return 1; };
	UE_VLOG_SEGMENT(Owner, LogEngine, Log, FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FColor(255, 0, 0, 255), TEXT("%d"), Counted());
	UE_VLOG(Owner, LogEngine, Warning, TEXT("ignored %d"), Counted());
	EXPECT_TRUE(FVisualLogger::Get().GetEntries().IsEmpty());
	EXPECT_EQ(Formatted, 0) << "nothing is even formatted while not recording";

	// Created only now, so that the checks above ran with recording off. It stays on until the
	// test ends.
	FScopedVisualLogRecording Recording;
	// Moves the world's clock away from zero, so the time stored with an entry can be told from an
	// unset one.
	World.Tick(3);
	UE_VLOG_SEGMENT_THICK(Owner, LogEngine, Log, FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FColor(255, 0, 0, 255), 2, TEXT("seg %d"), 1);
	UE_VLOG_LOCATION(Owner, LogWorld, Verbose, FVector(5.0, 0.0, 0.0), 24, FColor(0, 255, 0, 255), TEXT("here"));
	// The text comes out empty, but the arrow is still recorded and counts among the six entries.
	UE_VLOG_ARROW(Other, LogEngine, Log, FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 1.0), FColor(0, 0, 255, 255), TEXT("%s"), TEXT(""));
	// The direction has length 2 on purpose of the unit length check below.
	UE_VLOG_CIRCLE(Owner, LogEngine, Log, FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 2.0), 32, FColor(255, 0, 0, 255), TEXT("Sphere"));
	UE_VLOG_BOX(Owner, LogEngine, Log, FBox(FVector(0.0, 0.0, 0.0), FVector(1.0, 1.0, 1.0)), FColor(9, 9, 9, 255), TEXT("box"));
	UE_VLOG(Owner, LogEngine, Error, TEXT("text %s"), TEXT("only"));

	const TArray<FVisualLogEntry>& Entries = FVisualLogger::Get().GetEntries();
	ASSERT_EQ(Entries.Num(), 6);
	EXPECT_EQ(Entries[0].Shape, EVisualLogShape::Segment);
	EXPECT_EQ(Entries[0].Text, FString(TEXT("seg 1")));
	EXPECT_FLOAT_EQ(Entries[0].Thickness, 2.f);
	EXPECT_DOUBLE_EQ(Entries[0].WorldTime, World->GetTimeSeconds());
	EXPECT_EQ(Entries[0].Category, FName(TEXT("LogEngine")));
	EXPECT_EQ(Entries[1].Verbosity, ELogVerbosity::Verbose);
	EXPECT_EQ(Entries[3].Direction, FVector(0.0, 0.0, 1.0)) << "a disc faces a unit direction";
	EXPECT_EQ(Entries[5].Verbosity, ELogVerbosity::Error);
	// Five of the six entries belong to this owner; the arrow was logged for the other actor.
	EXPECT_EQ(FVisualLogger::Get().GetEntriesFor(Owner).Num(), 5);
	EXPECT_EQ(FVisualLogger::Get().GetEntriesFor(Owner, FName(TEXT("LogWorld"))).Num(), 1);
	EXPECT_EQ(FVisualLogger::Get().GetEntriesFor(Other).Num(), 1);
	// The given serial itself is left out: after the fourth entry only the box and the plain text
	// remain.
	EXPECT_EQ(FVisualLogger::Get().GetEntriesSince(Entries[3].Serial).Num(), 2);
}

TEST(HudDebugText, LinesFollowTheirActorAgeAndReplaceByActor)
{
	EngineTest::FTestWorld World;
	AHUD* HUD = World->SpawnActor<AHUD>();
	AActor* Holder = SpawnPlaced(World.Get(), FVector(100.0, 0.0, 0.0));
	AActor* Second = SpawnPlaced(World.Get());

	// The three flags after the colour skip the overwrite check, take the offset as a place in the
	// world, and keep the line attached. Skipping the check is what lets this actor hold two lines
	// at once.
	HUD->AddDebugText(FString(TEXT("attached")), Holder, 1.f, FVector(100.0, 0.0, 50.0), FVector(100.0, 0.0, 50.0), FColor(255, 255, 0, 255), true,
		true, true);
	HUD->AddDebugText(FString(TEXT("fixed")), Holder, 1.f, FVector(0.0, 0.0, 10.0), FVector(0.0, 0.0, 10.0), FColor(255, 255, 0, 255), true, true,
		false);
	// Without the flags the offset is added to the actor's location at the time of the call, here
	// the origin.
	HUD->AddDebugText(FString(TEXT("relative")), Second, 0.f, FVector(0.0, 0.0, 20.0));
	// A text with no actor is not added, so four calls leave three lines.
	HUD->AddDebugText(FString(TEXT("nobody")), nullptr, 1.f);
	ASSERT_EQ(HUD->GetDebugTextList().Num(), 3);

	// The actors move only after their lines were added, which separates the lines that follow
	// from those that stay. The attached one keeps its 50 units above the actor and goes from x =
	// 100 to 130.
	Holder->SetActorLocation(FVector(130.0, 0.0, 0.0));
	Second->SetActorLocation(FVector(0.0, 40.0, 0.0));
	const TArray<FDebugTextInfo>& Lines = HUD->GetDebugTextList();
	EXPECT_EQ(AHUD::GetDebugTextLocation(Lines[0]), FVector(130.0, 0.0, 50.0)) << "an attached absolute line moves with its actor";
	EXPECT_EQ(AHUD::GetDebugTextLocation(Lines[1]), FVector(0.0, 0.0, 10.0)) << "a detached absolute line stays";
	EXPECT_EQ(AHUD::GetDebugTextLocation(Lines[2]), FVector(0.0, 0.0, 20.0)) << "a detached relative line stays where its actor was";

	// The overwrite check replaces the line of the same actor.
	HUD->AddDebugText(FString(TEXT("replaced")), Second, 0.f);
	EXPECT_EQ(HUD->GetDebugTextList().Num(), 3);
	EXPECT_EQ(HUD->GetDebugTextList()[2].DebugText, FString(TEXT("replaced")));

	// One-frame lines go with the next tick; lines with a duration last that long.
	World.Tick(1, 0.5f);
	// The replaced line had no duration and is gone. The two lines of 1 s have half of it left,
	// and the next tick of 0.5 s uses that up exactly, which is enough to remove them.
	EXPECT_EQ(HUD->GetDebugTextList().Num(), 2);
	World.Tick(1, 0.5f);
	EXPECT_TRUE(HUD->GetDebugTextList().IsEmpty());

	HUD->AddDebugText(FString(TEXT("a")), Holder, 5.f);
	HUD->AddDebugText(FString(TEXT("b")), Second, 5.f);
	// Removes the lines of this actor only; the text of the other one stays.
	HUD->RemoveDebugText(Holder);
	ASSERT_EQ(HUD->GetDebugTextList().Num(), 1);
	// No tick follows the destruction, so the line has to be gone by the time the list is read.
	Second->Destroy();
	EXPECT_TRUE(HUD->GetDebugTextList().IsEmpty()) << "a destroyed actor's lines go with it";
	HUD->AddDebugText(FString(TEXT("c")), Holder, 5.f);
	HUD->RemoveAllDebugStrings();
	EXPECT_TRUE(HUD->GetDebugTextList().IsEmpty());
}

TEST(DebugDrawSnapshot, EveryKindRoundTripsAndDamagedFilesAreRefused)
{
	EngineTest::FTestWorld World;
	UWorld* W = World.Get();
	// Gives the world a time other than zero, so that the game time and the time each entry was
	// added are really tested on the way through the file.
	World.Tick(2);
	// One entry of each kind follows, with differing sizes, colours, lifetimes and thicknesses, so
	// a field that is lost or swapped in the file shows up as a mismatch.
	DrawDebugLine(W, FVector(1.0, 2.0, 3.0), FVector(4.0, 5.0, 6.0), FColor(255, 0, 0, 255), false, 3.f, 1, 2.f);
	// The quaternion is a quarter turn about Z. Its components are not round numbers and are later
	// compared with no tolerance, so the file must keep them at full precision.
	DrawDebugBox(W, FVector(0.0, 0.0, 0.0), FVector(5.0, 6.0, 7.0), FQuat(0.0, 0.0, 0.70710678118654752, 0.70710678118654752), FColor(0, 255, 0, 255),
		true);
	DrawDebugSphere(W, FVector(0.0, 0.0, 50.0), 20.f, 12, FColor(0, 0, 255, 255));
	DrawDebugCapsule(W, FVector(0.0, 0.0, 0.0), 50.f, 20.f, FQuat::Identity, FColor(1, 2, 3, 255), false, 5.f, 0, 2.f);
	DrawDebugCircle(W, FVector(0.0, 0.0, 0.0), 30.f, 8, FColor(4, 5, 6, 255));
	DrawDebugPoint(W, FVector(1.0, 2.0, 3.0), 8.f, FColor(9, 9, 9, 255));
	DrawDebugDirectionalArrow(W, FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 10.0), 5.f, FColor(7, 7, 7, 255));
	AActor* Base = SpawnPlaced(W, FVector(0.0, 0.0, 100.0));
	// The text looks like markup and must come back character by character. Its offset of 10 is
	// relative to the base actor at z = 100, so it is read back at 110.
	DrawDebugString(W, FVector(0.0, 0.0, 10.0), FString(TEXT("<img src=x onerror=alert(1)>")), Base, FColor(255, 255, 255, 255), 3.f, true, 1.5f);

	APlayerController* Controller = W->SpawnActor<APlayerController>();
	Controller->MyHUD = W->SpawnActor<AHUD>();
	Controller->MyHUD->AddDebugText(FString(TEXT("above")), Base, 2.f, FVector(0.0, 0.0, 150.0), FVector(0.0, 0.0, 150.0),
		FColor(255, 255, 0, 255), true, true, true, nullptr, 1.f, true);

	// Make is given only a world and a serial, so the messages it exports have to be found through
	// the global engine. The test puts its own engine there for that time.
	UEngine* PreviousEngine = GEngine;
	UEngine* Engine = NewObject<UEngine>();
	GEngine = Engine;
	FScopedLogCapture Capture(false);
	Engine->AddOnScreenDebugMessage(5000, 10.f, FColor(255, 255, 0, 255), FString(TEXT("keyed")));
	Engine->AddOnScreenDebugMessage(uint64(-1), 10.f, FColor(0, 255, 255, 255), FString(TEXT("free")));

	FScopedVisualLogRecording Recording;
	UE_VLOG_SEGMENT(Base, LogEngine, Log, FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FColor(255, 0, 0, 255), TEXT("old"));
	// Marks the point between two snapshots: the entry logged before it must be left out and the
	// one logged after it exported.
	const uint64 AfterOld = FVisualLogger::Get().GetLastSerial();
	UE_VLOG_CIRCLE(Base, LogEngine, Verbose, FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 1.0), 24, FColor(128, 0, 128, 255), TEXT("Rope"));

	const FString Text(nlohmann::json(FDebugDrawSnapshot::Make(W, AfterOld)).dump().c_str());
	// Restored before the first assertion, since one that fails returns at once and would leave
	// the global pointing at this test's engine.
	GEngine = PreviousEngine;
	FDebugDrawSnapshotContents Read;
	FString Error;
	ASSERT_TRUE(FDebugDrawSnapshot::Read(Text, Read, Error)) << *Error;
	EXPECT_DOUBLE_EQ(Read.GameTime, W->GetTimeSeconds());

	// Drawing: every entry comes back as it was recorded (the recorder keeps kinds grouped).
	TArray<FDebugDrawEntry> Recorded = W->GetDebugDrawRecorder().GetEntries();
	ASSERT_EQ(Read.Drawing.Num(), Recorded.Num());
	for (const FDebugDrawEntry& Original : Recorded)
	{
		// The order in the file may differ from the order of recording, so each original looks for
		// an equal entry anywhere in what was read. Together with the equal counts, nothing is
		// lost. All fields are compared exactly, floats included.
		bool bFound = false;
		for (const FDebugDrawEntry& Back : Read.Drawing)
		{
			bFound |= Back.Shape == Original.Shape && Back.Start == Original.Start && Back.End == Original.End
				&& Back.Rotation.Equals(Original.Rotation, 0.0) && Back.Radius == Original.Radius && Back.HalfHeight == Original.HalfHeight
				&& Back.Segments == Original.Segments && Back.Color == Original.Color && Back.Thickness == Original.Thickness
				&& Back.DepthPriority == Original.DepthPriority && Back.bPersistent == Original.bPersistent && Back.LifeTime == Original.LifeTime
				&& Back.AddedTime == Original.AddedTime && Back.Text == Original.Text && Back.bDrawShadow == Original.bDrawShadow
				&& Back.BaseActorName == Original.BaseActorName;
		}
		EXPECT_TRUE(bFound) << "shape " << int32(Original.Shape);
	}
	// Without this flag the loop below would pass even if no string had been read back at all.
	bool bStringChecked = false;
	for (const FDebugDrawEntry& Back : Read.Drawing)
	{
		if (Back.Shape == EDebugDrawShape::String)
		{
			EXPECT_EQ(Back.Start, FVector(0.0, 0.0, 110.0)) << "relative to its base actor";
			EXPECT_EQ(Back.Text, FString(TEXT("<img src=x onerror=alert(1)>")));
			EXPECT_TRUE(Back.bDrawShadow);
			bStringChecked = true;
		}
	}
	EXPECT_TRUE(bStringChecked);

	ASSERT_EQ(Read.HudTexts.Num(), 1);
	EXPECT_EQ(Read.HudTexts[0].Location, FVector(0.0, 0.0, 150.0));
	EXPECT_EQ(Read.HudTexts[0].Text, FString(TEXT("above")));
	EXPECT_EQ(Read.HudTexts[0].ActorName, Base->GetName());
	EXPECT_TRUE(Read.HudTexts[0].bShadow);

	// The newest message comes first here too. Its key is the largest 64-bit value, which a number
	// format of less precision would not bring back exactly.
	ASSERT_EQ(Read.OnScreen.Num(), 2);
	EXPECT_EQ(Read.OnScreen[0].Text, FString(TEXT("free")));
	EXPECT_EQ(Read.OnScreen[0].Key, FOnScreenDebugMessageList::NoKey);
	EXPECT_EQ(Read.OnScreen[1].Key, 5000u);
	// The engine has not ticked since the message was added, so its full time is still left.
	EXPECT_FLOAT_EQ(Read.OnScreen[1].TimeToDisplay, 10.f);

	ASSERT_EQ(Read.VisualLog.Num(), 1) << "only what is new since the previous snapshot";
	// The circle macro is stored as a disc, and its radius of 24 comes back with it.
	EXPECT_EQ(Read.VisualLog[0].Shape, EVisualLogShape::Disc);
	EXPECT_EQ(Read.VisualLog[0].Text, FString(TEXT("Rope")));
	EXPECT_EQ(Read.VisualLog[0].OwnerName, Base->GetName());
	EXPECT_FLOAT_EQ(Read.VisualLog[0].Radius, 24.f);
	EXPECT_EQ(Read.VisualLog[0].Verbosity, ELogVerbosity::Verbose);

	// Damaged files: a reason, never a half-read snapshot.
	struct FBadCase
	{
		const char* Label;
		FString Text;
		const TCHAR* Expected;
	};
	// Both variants start from the valid text and change one thing, so a refusal can only be due
	// to that change.
	nlohmann::json WrongVersion = nlohmann::json::parse(Text.ToStdString());
	WrongVersion["version"] = 2;
	nlohmann::json ShortColumn = nlohmann::json::parse(Text.ToStdString());
	// Drops the first element of one column, which leaves it shorter than the other columns that
	// describe the same lines.
	ShortColumn["drawing"]["lines"]["end"].erase(0);
	// Each row names a fragment the reason must contain, so a file refused for some other cause
	// does not pass.
	const FBadCase Bad[] = {
		{"truncated", Text.Left(Text.Len() / 2), TEXT("well-formed")},
		{"another format", FString(TEXT("{\"format\":\"other\",\"version\":1}")), TEXT("not a debug-draw snapshot")},
		{"another version", FString(WrongVersion.dump().c_str()), TEXT("version")},
		{"a short column", FString(ShortColumn.dump().c_str()), TEXT("lines")},
	};
	for (const FBadCase& Case : Bad)
	{
		// The game time is set to a value no snapshot here has. If Read filled in its output
		// before it had checked the whole text, the last check of the loop would notice.
		FDebugDrawSnapshotContents Untouched;
		Untouched.GameTime = -7.0;
		FString Reason;
		EXPECT_FALSE(FDebugDrawSnapshot::Read(Case.Text, Untouched, Reason)) << Case.Label;
		EXPECT_TRUE(Reason.Contains(Case.Expected)) << Case.Label << ": " << *Reason;
		EXPECT_EQ(Untouched.GameTime, -7.0) << Case.Label;
	}
}
