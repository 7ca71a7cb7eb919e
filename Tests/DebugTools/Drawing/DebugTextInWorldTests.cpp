// Debug text above actors: lines stack above the holder's bounds with a spacing that follows the
// camera distance, are drawn on the HUD of the first controller that added them, and last one frame.
#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/CameraActor.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystem.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystemActor.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// Sets up a viewer at the origin looking along +X and a holder in front of it. Text is queued
	// in the subsystem and reaches the HUD on the next Tick, so each test adds first, ticks, and
	// then reads the HUD list. New viewers also get one Tick before text is added for them, so
	// that their camera can take over the view target.
	class DebugTextInWorldTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The subsystem class is touched before the world is built, so that it is known when
			// the world sets up its subsystems. This is also why World is a unique_ptr: a plain
			// member would be constructed before SetUp runs.
			UGX_DebugTextInWorldSubsystem::StaticClass();
			World = std::make_unique<FTestWorld>();
			Subsystem = (*World)->GetSubsystem<UGX_DebugTextInWorldSubsystem>();
			// A fatal failure in SetUp makes gtest skip the test body, so the tests can use both
			// pointers without checking them again.
			ASSERT_NE(Subsystem, nullptr);
			ASSERT_NE(Subsystem->GetActor<AGX_DebugTextInWorldSubsystemActor>(), nullptr);
			Viewer = MakeViewer(FVector(0.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0));
			// A holder 1000 units ahead with a box of half height 100.
			Holder = (*World)->SpawnActor<AActor>();
			UBoxComponent* Box = NewObject<UBoxComponent>(Holder);
			Holder->SetRootComponent(Box);
			Box->SetBoxExtent(FVector(50.0, 50.0, 100.0));
			Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
			Box->RegisterComponent();
			Holder->SetActorLocation(FVector(1000.0, 0.0, 0.0));
			Tick();
		}

		// Builds a controller with its own HUD and a camera as view target, whose place and
		// rotation decide distance and stacking direction. With bLocal false the controller has no
		// ULocalPlayer, which gives the case of a viewport without height.
		APlayerController* MakeViewer(const FVector& Location, const FRotator& Rotation, bool bLocal = true)
		{
			APlayerController* Controller = (*World)->SpawnActor<APlayerController>();
			if (bLocal)
			{
				Controller->Player = NewObject<ULocalPlayer>();
			}
			Controller->MyHUD = (*World)->SpawnActor<AHUD>();
			Controller->SpawnPlayerCameraManager();
			ACameraActor* Camera = (*World)->SpawnActor<ACameraActor>();
			Camera->SetActorLocation(Location);
			Camera->SetActorRotation(Rotation);
			Controller->SetViewTarget(Camera);
			return Controller;
		}

		void Tick() { World->Tick(1.f / 30.f); }

		// World positions of the lines on one HUD, in list order. Index 0 is the line added last.
		TArray<FVector> Drawn(APlayerController* Controller) const
		{
			TArray<FVector> Out;
			for (const FDebugTextInfo& Line : Controller->GetHUD()->GetDebugTextList())
			{
				Out.Add(AHUD::GetDebugTextLocation(Line));
			}
			return Out;
		}

		// The spacing the service uses at a distance (field of view 90, the headless 720-pixel viewport,
		// a desired offset of 6 pixels), limited to 5..100.
		static double Spacing(double Distance)
		{
			// Twice the distance times the tangent of half the field of view is the visible height
			// there; divided by 720 it gives world units per pixel. At 1000 units this is 2000 /
			// 720 * 6 = 16.67, at 100 units 1.67, which is raised to 5. The upper limit would be
			// reached at 6000 units.
			return FMath::Clamp(2.0 * Distance * std::tan(UE_DOUBLE_PI / 4.0) / 720.0 * 6.0, 5.0, 100.0);
		}

		std::unique_ptr<FTestWorld> World;
		UGX_DebugTextInWorldSubsystem* Subsystem = nullptr;
		APlayerController* Viewer = nullptr;
		AActor* Holder = nullptr;
	};
}

TEST_F(DebugTextInWorldTest, LinesStackUpFromTheLiftedBoundsTopNewestLowest)
{
	Subsystem->AddDebugTextOnTopOfActor(Viewer, Holder, TEXT("first"));
	Subsystem->AddDebugTextOnTopOfActor(Viewer, Holder, TEXT("second"), FColor(255, 0, 0, 255));
	Subsystem->AddDebugTextOnTopOfActor(Viewer, Holder, TEXT("third"));
	Tick();
	const TArray<FDebugTextInfo>& Lines = Viewer->GetHUD()->GetDebugTextList();
	ASSERT_EQ(Lines.Num(), 3);
	// Lift: half the box's half height plus a tenth of the distance.
	const FVector Base(1000.0, 0.0, 0.5 * 100.0 + 0.1 * 1000.0);
	const double Step = Spacing(1000.0);
	EXPECT_NEAR(Step, 16.667, 1e-3);
	// The base is at Z 50 + 100 = 150, so the three lines sit at about 150, 166.67 and 183.33. The
	// line added last takes the lowest place and pushes the older ones up.
	EXPECT_EQ(Lines[0].DebugText, FString(TEXT("third")));
	EXPECT_TRUE(AHUD::GetDebugTextLocation(Lines[0]).Equals(Base, 1e-6));
	EXPECT_TRUE(AHUD::GetDebugTextLocation(Lines[1]).Equals(Base + FVector(0.0, 0.0, Step), 1e-6));
	EXPECT_EQ(Lines[1].TextColor, FColor(255, 0, 0, 255));
	EXPECT_TRUE(AHUD::GetDebugTextLocation(Lines[2]).Equals(Base + FVector(0.0, 0.0, 2.0 * Step), 1e-6));
	EXPECT_EQ(Lines[2].TextColor, FColor(255, 255, 0, 255)) << "yellow by default";
	EXPECT_TRUE(Lines[0].bDrawShadow && Lines[0].bAbsoluteLocation);

	// Not added again: gone after one frame.
	Tick();
	EXPECT_TRUE(Viewer->GetHUD()->GetDebugTextList().IsEmpty());
}

TEST_F(DebugTextInWorldTest, DistanceThresholdSpacingLimitsAndStackingWhenLookingDown)
{
	struct FCase
	{
		const char* Label;
		double HolderX;
		int32 ExpectedLines;
	};
	// The viewer is at the origin, so HolderX is also the distance. The limit of 2400 still counts
	// as near enough. Lines last one frame, so each round starts with an empty list.
	for (const FCase& Case : {FCase{"at the threshold", 2400.0, 2}, FCase{"past it", 2401.0, 0}, FCase{"close", 100.0, 2}})
	{
		Holder->SetActorLocation(FVector(Case.HolderX, 0.0, 0.0));
		Subsystem->AddDebugTextOnTopOfActor(Viewer, Holder, TEXT("a"));
		Subsystem->AddDebugTextOnTopOfActor(Viewer, Holder, TEXT("b"));
		Tick();
		const TArray<FVector> Lines = Drawn(Viewer);
		ASSERT_EQ(Lines.Num(), Case.ExpectedLines) << Case.Label;
		if (Lines.Num() == 2)
		{
			// Lines[1] is the older text and stands above the newer one. The steps are 40 units at
			// 2400 and the lower limit of 5 at 100.
			EXPECT_NEAR(Lines[1].Z - Lines[0].Z, Spacing(Case.HolderX), 1e-6) << Case.Label;
		}
	}
	EXPECT_DOUBLE_EQ(Spacing(100.0), 5.0) << "limited from below";

	// A camera looking straight down stacks along world X.
	APlayerController* Above = MakeViewer(FVector(100.0, 0.0, 1000.0), FRotator(-90.0, 0.0, 0.0));
	Tick();
	Subsystem->AddDebugTextOnTopOfActor(Above, Holder, TEXT("a"));
	Subsystem->AddDebugTextOnTopOfActor(Above, Holder, TEXT("b"));
	Tick();
	const TArray<FVector> Lines = Drawn(Above);
	ASSERT_EQ(Lines.Num(), 2);
	// The last round left the holder at X 100, right below this camera. Steps along Z would run
	// along the line of sight and put the texts on top of each other, so the height stays equal
	// and the older line moves towards +X.
	EXPECT_NEAR(Lines[1].Z, Lines[0].Z, 1e-6);
	EXPECT_GT(Lines[1].X, Lines[0].X);
}

TEST_F(DebugTextInWorldTest, TheFirstControllerOfAFrameOwnsTheLinesAndOwnLocationsAreLifted)
{
	APlayerController* Other = MakeViewer(FVector(0.0, 100.0, 0.0), FRotator(0.0, 0.0, 0.0));
	Tick();
	// The order of these two calls decides the outcome: Viewer adds text for the holder first, so
	// the line that Other adds in the same frame also goes to Viewer's HUD.
	Subsystem->AddDebugTextOnTopOfActor(Viewer, Holder, TEXT("mine"));
	Subsystem->AddDebugTextInLocation(Other, Holder, FVector(1000.0, 0.0, 500.0), TEXT("placed"));
	Tick();
	EXPECT_TRUE(Other->GetHUD()->GetDebugTextList().IsEmpty());
	const TArray<FVector> Lines = Drawn(Viewer);
	ASSERT_EQ(Lines.Num(), 2);
	// The newest line is the placed one: its own location raised by the lift, still counted in the stack.
	EXPECT_TRUE(Lines[0].Equals(FVector(1000.0, 0.0, 500.0 + 150.0), 1e-6));
	// The older line is one step above the base at about 166.67, although the placed line is not
	// standing below it.
	EXPECT_TRUE(Lines[1].Equals(FVector(1000.0, 0.0, 150.0 + Spacing(1000.0)), 1e-6));
}

TEST_F(DebugTextInWorldTest, EntriesThatCannotBeDrawnAreSkippedAndStillForgotten)
{
	APlayerController* Remote = MakeViewer(FVector(0.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0), false);
	APlayerController* NoHud = MakeViewer(FVector(0.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0));
	// The HUD is removed after the set-up, so this viewer still has its player and camera and
	// lacks only a place to draw.
	NoHud->MyHUD = nullptr;
	Tick();
	AActor* Dying = World->Get()->SpawnActor<AActor>();
	struct FCase
	{
		const char* Label;
		APlayerController* Controller;
		AActor* TextHolder;
	};
	const FCase Cases[] = {
		{"zero-height viewport", Remote, Holder},
		{"no HUD", NoHud, Holder},
		{"no controller", nullptr, Holder},
		{"no holder", Viewer, nullptr},
		{"holder destroyed", Viewer, Dying},
	};
	for (const FCase& Case : Cases)
	{
		Subsystem->AddDebugTextOnTopOfActor(Case.Controller, Case.TextHolder, TEXT("x"));
	}
	// Destroyed after its text was queued and before the Tick, so the holder was valid when added
	// and is gone when the entry is to be drawn.
	Dying->Destroy();
	Tick();
	EXPECT_TRUE(Viewer->GetHUD()->GetDebugTextList().IsEmpty());
	EXPECT_TRUE(Remote->GetHUD()->GetDebugTextList().IsEmpty());
	// The queue is emptied even for entries that were skipped; otherwise they would pile up from
	// frame to frame.
	EXPECT_TRUE(Subsystem->GetActor<AGX_DebugTextInWorldSubsystemActor>()->GetDebugTextToDisplay().IsEmpty());
}
