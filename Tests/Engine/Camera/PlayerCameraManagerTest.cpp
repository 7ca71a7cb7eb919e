// The player camera manager: view targets through the controller, blends over game time (functions,
// exponent, lock outgoing), the pawn's and camera component's views, and the colour-scale fade.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Camera/CameraComponent.h"
#include "Engine/Camera/PlayerCameraManager.h"
#include "Engine/GameFramework/CameraActor.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/WorldSettings.h"

#include <gtest/gtest.h>

using EngineTest::FTestWorld;

namespace
{
	// The field of view belongs to the actor's camera component, so it is set there once the actor
	// has been spawned.
	ACameraActor* SpawnCamera(UWorld* World, const FVector& Location, float FieldOfView)
	{
		ACameraActor* Camera = World->SpawnActor<ACameraActor>(Location, FRotator::ZeroRotator);
		Camera->GetCameraComponent()->SetFieldOfView(FieldOfView);
		return Camera;
	}

	// Exp shapes only the ease functions; the linear and cubic blends in these tests pass 2
	// without any effect on the result.
	FViewTargetTransitionParams Blend(float Time, EViewTargetBlendFunction Function, float Exp, bool bLockOutgoing)
	{
		FViewTargetTransitionParams Params;
		Params.BlendTime = Time;
		Params.BlendFunction = Function;
		Params.BlendExp = Exp;
		Params.bLockOutgoing = bLockOutgoing;
		return Params;
	}
}

TEST(PlayerCameraManagerTest, EveryControllerGetsAManagerOfItsClassThatViewsThroughIt)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_NE(Controller->PlayerCameraManager, nullptr);
	APlayerCameraManager* Manager = Controller->PlayerCameraManager;
	EXPECT_EQ(Manager->GetOwningPlayerController(), Controller);
	EXPECT_EQ(Manager->GetOwner(), Controller);
	EXPECT_EQ(Manager->GetViewTarget(), Controller) << "the controller is the first view target";
	EXPECT_EQ(Controller->GetViewTarget(), Controller);

	ACameraActor* Camera = SpawnCamera(World.Get(), FVector(100.0, 200.0, 300.0), 70.f);
	Camera->SetActorRotation(FRotator(-10.0, 45.0, 0.0));
	Controller->SetViewTarget(Camera);
	EXPECT_EQ(Manager->GetViewTarget(), Camera) << "SetViewTarget goes through the manager";
	// The target changes at once, but the cached location, rotation and field of view follow only
	// with the next camera update, so a tick comes before they are read.
	World.Tick();
	EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(100.0, 200.0, 300.0)));
	EXPECT_TRUE(Manager->GetCameraRotation().Equals(FRotator(-10.0, 45.0, 0.0)));
	EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), 70.f);
	// The cache is stamped with the world's game time of the update that filled it.
	EXPECT_DOUBLE_EQ(Manager->GetCameraCacheTime(), World->GetTimeSeconds());
	FVector ViewLocation;
	FRotator ViewRotation;
	Controller->GetPlayerViewPoint(ViewLocation, ViewRotation);
	EXPECT_TRUE(ViewLocation.Equals(FVector(100.0, 200.0, 300.0)));

	// The locked value stays in force over later updates until UnlockFOV, after which the camera's
	// own 70 degrees return.
	Manager->SetFOV(30.f);
	World.Tick();
	EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), 30.f) << "a locked field of view wins over the camera's";
	Manager->UnlockFOV();
	World.Tick();
	EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), 70.f);

	// A null target means the owning controller.
	Controller->SetViewTarget(nullptr);
	EXPECT_EQ(Manager->GetViewTarget(), Controller);

	// The cache can be written by a subclass's own camera logic.
	FMinimalViewInfo Custom;
	Custom.Location = FVector(1.0, 2.0, 3.0);
	Custom.FOV = 55.f;
	// Read back without a tick in between, because the next camera update would fill the cache
	// again from the view target.
	Manager->SetCameraCachePOV(Custom);
	EXPECT_TRUE(Manager->GetCameraCacheView().Location.Equals(FVector(1.0, 2.0, 3.0)));
	EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), 55.f);
}

// Adds nothing to its base; being a distinct class lets IsA tell the configured manager from the
// default one.
class ATestCameraManager : public APlayerCameraManager
{
	KCLASS(ATestCameraManager, APlayerCameraManager)
};

TEST(PlayerCameraManagerTest, TheControllerSpawnsTheConfiguredClassAndDestroysItWithItself)
{
	FTestWorld World;
	// The manager is spawned while the controller finishes spawning, so its class has to be set
	// between the deferred spawn and FinishSpawning.
	APlayerController* Controller = World->SpawnActorDeferred<APlayerController>(nullptr, FTransform());
	Controller->PlayerCameraManagerClass = ATestCameraManager::StaticClass();
	Controller->FinishSpawning(FTransform());
	ASSERT_NE(Controller->PlayerCameraManager, nullptr);
	EXPECT_TRUE(Controller->PlayerCameraManager->IsA<ATestCameraManager>());
	// Kept in a local so that the manager can still be checked after its controller is destroyed.
	APlayerCameraManager* Manager = Controller->PlayerCameraManager;
	Controller->Destroy();
	EXPECT_FALSE(IsValid(Manager));
}

TEST(PlayerCameraManagerTest, BlendFunctionsFollowTheirCurves)
{
	struct FRow
	{
		const char* Label;
		EViewTargetBlendFunction Function;
		float Exp;
		float Pct;
		float Alpha;
	};
	// Worked values: cubic at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625; ease in with exponent 3
	// at 0.5 is 0.5^3 = 0.125 and ease out is 1 - 0.125; ease in-out with exponent 2 at 0.25 is
	// 0.5 * 0.5^2 = 0.125, mirrored to 0.875 at 0.75. The last two rows show that the fraction is
	// clamped to 0..1 before the curve is applied.
	const FRow Rows[] = {
		{"linear", VTBlend_Linear, 2.f, 0.3f, 0.3f},
		{"cubic halfway", VTBlend_Cubic, 2.f, 0.5f, 0.5f},
		{"cubic early", VTBlend_Cubic, 2.f, 0.25f, 0.15625f},
		{"ease in exp 3", VTBlend_EaseIn, 3.f, 0.5f, 0.125f},
		{"ease out exp 3", VTBlend_EaseOut, 3.f, 0.5f, 0.875f},
		{"ease in-out exp 2 early", VTBlend_EaseInOut, 2.f, 0.25f, 0.125f},
		{"ease in-out exp 2 late", VTBlend_EaseInOut, 2.f, 0.75f, 0.875f},
		{"before the start", VTBlend_Linear, 2.f, -1.f, 0.f},
		{"past the end", VTBlend_EaseIn, 2.f, 2.f, 1.f},
	};
	for (const FRow& Row : Rows)
	{
		const FViewTargetTransitionParams Params = Blend(1.f, Row.Function, Row.Exp, false);
		EXPECT_NEAR(Params.GetBlendAlpha(Row.Pct), Row.Alpha, 1e-5f) << Row.Label;
	}
}

TEST(PlayerCameraManagerTest, AnEaseInOutBlendMovesTheViewOverGameTime)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	APlayerCameraManager* Manager = Controller->PlayerCameraManager;
	ACameraActor* From = SpawnCamera(World.Get(), FVector(0.0, 0.0, 0.0), 90.f);
	ACameraActor* To = SpawnCamera(World.Get(), FVector(1000.0, 0.0, 0.0), 60.f);
	// Without transition settings this is a cut, and the tick makes From the view shown when the
	// blend begins.
	Controller->SetViewTarget(From);
	World.Tick();

	Controller->SetViewTarget(To, Blend(1.5f, VTBlend_EaseInOut, 2.f, false));
	EXPECT_EQ(Manager->GetPendingViewTarget(), To);
	EXPECT_EQ(Controller->GetViewTarget(), To) << "the target being blended to is the view target";
	// During a blend the manager holds two targets: the pending one, which already counts as the
	// view target, and the outgoing one.
	EXPECT_EQ(Manager->GetOutgoingViewTarget(), From);

	struct FRow
	{
		float Time;
		float Alpha;
	};
	// Ease in-out with exponent 2 over 1.5 s: 0.5 * (2t)^2 in the first half, mirrored in the second.
	const FRow Rows[] = {{0.f, 0.f}, {0.25f, 0.5f / 9.f}, {0.75f, 0.5f}, {1.25f, 1.f - 0.5f / 9.f}, {1.5f, 1.f}};
	float Elapsed = 0.f;
	// An update of zero seconds fills the cache for the row at 0 s, which no tick precedes.
	Manager->UpdateCamera(0.f);
	for (const FRow& Row : Rows)
	{
		// Steps of 0.25 are exact in binary, so Elapsed meets each row's time exactly; a step such
		// as 0.1 could run one tick too far.
		while (Elapsed < Row.Time)
		{
			World.Tick(1, 0.25f);
			Elapsed += 0.25f;
		}
		const FMinimalViewInfo& View = Manager->GetCameraCacheView();
		// At 0.25 s the blend is 1/6 done, so alpha is 0.5 * (1/3)^2 = 0.0556: X is about 55.6 and
		// the field of view about 88.3.
		EXPECT_NEAR(View.Location.X, 1000.0 * Row.Alpha, 1e-2) << "at " << Row.Time << " s";
		EXPECT_NEAR(View.FOV, 90.f - 30.f * Row.Alpha, 1e-3f) << "at " << Row.Time << " s";
	}
	EXPECT_EQ(Manager->GetPendingViewTarget(), nullptr) << "the blend is over";
	// Once finished, the target blended to takes the place of the outgoing one.
	EXPECT_EQ(Manager->GetOutgoingViewTarget(), To);

	// Asking for the current target again starts nothing.
	Controller->SetViewTarget(To, Blend(1.5f, VTBlend_Linear, 2.f, false));
	EXPECT_EQ(Manager->GetPendingViewTarget(), nullptr);
}

TEST(PlayerCameraManagerTest, LockOutgoingKeepsTheOldViewWhereItWas)
{
	// Each setting gets a world of its own, so the second run does not start from the first one's
	// cameras.
	for (const bool bLock : {true, false})
	{
		FTestWorld World;
		APlayerController* Controller = World->SpawnActor<APlayerController>();
		APlayerCameraManager* Manager = Controller->PlayerCameraManager;
		ACameraActor* From = SpawnCamera(World.Get(), FVector(0.0, 0.0, 0.0), 90.f);
		ACameraActor* To = SpawnCamera(World.Get(), FVector(1000.0, 0.0, 0.0), 90.f);
		Controller->SetViewTarget(From);
		World.Tick();
		Controller->SetViewTarget(To, Blend(1.f, VTBlend_Linear, 2.f, bLock));
		// Moved only after the blend has begun, so the result tells whether the old target is
		// still being followed.
		From->SetActorLocation(FVector(0.0, 800.0, 0.0));
		// Two ticks are 0.5 s of a 1 s linear blend. Unlocked, the midpoint of (0, 800, 0) and
		// (1000, 0, 0) is (500, 400, 0); locked, the old end stays at the origin.
		World.Tick(2, 0.25f);
		// Halfway: the old view where it was at the switch (locked) or where it is now.
		const FVector Expected = bLock ? FVector(500.0, 0.0, 0.0) : FVector(500.0, 400.0, 0.0);
		EXPECT_TRUE(Manager->GetCameraLocation().Equals(Expected, 1e-3)) << (bLock ? "locked" : "unlocked") << ": "
			<< *Manager->GetCameraLocation().ToString();
	}
}

TEST(PlayerCameraManagerTest, ABlendStartedDuringABlendStartsFromTheShownView)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	APlayerCameraManager* Manager = Controller->PlayerCameraManager;
	ACameraActor* A = SpawnCamera(World.Get(), FVector(0.0, 0.0, 0.0), 90.f);
	ACameraActor* B = SpawnCamera(World.Get(), FVector(1000.0, 0.0, 0.0), 90.f);
	ACameraActor* C = SpawnCamera(World.Get(), FVector(0.0, 1000.0, 0.0), 90.f);
	Controller->SetViewTarget(A);
	World.Tick();
	Controller->SetViewTarget(B, Blend(1.f, VTBlend_Linear, 2.f, false));
	World.Tick(2, 0.25f);
	// An ASSERT, because the second blend is expected to start from exactly this point.
	ASSERT_TRUE(Manager->GetCameraLocation().Equals(FVector(500.0, 0.0, 0.0), 1e-3));
	Controller->SetViewTarget(C, Blend(1.f, VTBlend_Linear, 2.f, false));
	// A is no longer part of the blend. Were it still followed, this far move would pull the view
	// well away from the expected point.
	A->SetActorLocation(FVector(-5000.0, 0.0, 0.0));
	World.Tick(2, 0.25f);
	// Half of the second blend: the midpoint of the shown view (500, 0, 0) and C at (0, 1000, 0)
	// is (250, 500, 0).
	EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(250.0, 500.0, 0.0), 1e-3)) << *Manager->GetCameraLocation().ToString();
	World.Tick(2, 0.25f);
	EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(0.0, 1000.0, 0.0), 1e-3));
	EXPECT_EQ(Manager->GetViewTarget(), C);
}

TEST(PlayerCameraManagerTest, ABlendToADestroyedTargetStaysOnTheOutgoingView)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	APlayerCameraManager* Manager = Controller->PlayerCameraManager;
	ACameraActor* From = SpawnCamera(World.Get(), FVector(10.0, 0.0, 0.0), 90.f);
	ACameraActor* To = SpawnCamera(World.Get(), FVector(1000.0, 0.0, 0.0), 90.f);
	Controller->SetViewTarget(From);
	World.Tick();
	Controller->SetViewTarget(To, Blend(1.f, VTBlend_Linear, 2.f, false));
	World.Tick(1, 0.25f);
	// The blend is a quarter done here, with the view at about X = 257.
	To->Destroy();
	World.Tick(1, 0.25f);
	EXPECT_EQ(Manager->GetPendingViewTarget(), nullptr);
	EXPECT_EQ(Manager->GetViewTarget(), From);
	// The view returns to From at X = 10 at once and does not stay at the point the blend had
	// reached.
	EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(10.0, 0.0, 0.0)));

	// A destroyed view target falls back to the owning controller.
	From->Destroy();
	World.Tick();
	EXPECT_EQ(Manager->GetViewTarget(), Controller);
}

TEST(PlayerCameraManagerTest, PawnsAreSeenFromTheirEyesOrTheirCameraComponent)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	APlayerCameraManager* Manager = Controller->PlayerCameraManager;
	APawn* Pawn = World->SpawnActor<APawn>();
	// The pawn is given a root component so that it has a transform for SetActorLocation to move.
	USceneComponent* Root = NewObject<USceneComponent>(Pawn);
	Pawn->SetRootComponent(Root);
	Root->RegisterComponent();
	Pawn->SetActorLocation(FVector(100.0, 0.0, 0.0));
	Controller->Possess(Pawn);
	Controller->SetControlRotation(FRotator(-20.0, 90.0, 0.0));
	Controller->SetViewTarget(Pawn);
	World.Tick();
	// The pawn has no camera component yet, so the view is its location raised by an eye height of
	// 64, turned to the control rotation.
	EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(100.0, 0.0, 64.0))) << "eye height above the pawn";
	EXPECT_TRUE(Manager->GetCameraRotation().Equals(FRotator(-20.0, 90.0, 0.0))) << "looking along the control rotation";
	EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), Manager->DefaultFOV);

	UCameraComponent* Camera = NewObject<UCameraComponent>(Pawn);
	Camera->SetupAttachment(Pawn->GetRootComponent());
	Camera->RegisterComponent();
	Camera->SetRelativeLocation(FVector(-300.0, 0.0, 50.0));
	Camera->SetFieldOfView(80.f);
	Camera->SetUsePawnControlRotation(true);
	World.Tick();
	EXPECT_TRUE(Manager->GetCameraRotation().Equals(FRotator(-20.0, 90.0, 0.0))) << "the component turned to the control rotation";
	// Compared with the component's own world position, so the test need not work out how the
	// relative offset turns with the pawn.
	EXPECT_TRUE(Manager->GetCameraLocation().Equals(Camera->GetComponentLocation()));
	EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), 80.f);

	// The component stays attached and registered; being inactive is enough for the view to go
	// back to the eyes.
	Camera->Deactivate();
	World.Tick();
	EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(100.0, 0.0, 64.0))) << "an inactive camera is not looked through";
}

TEST(PlayerCameraManagerTest, TheColourScaleFadesToTheWorldDefaultOverFiveSeconds)
{
	FTestWorld World;
	// Set before the controller is spawned, because the manager takes its first desired scale from
	// the world settings when it starts.
	World->GetWorldSettings()->DefaultColorScale = FVector(0.2, 0.4, 1.0);
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	APlayerCameraManager* Manager = Controller->PlayerCameraManager;
	EXPECT_TRUE(Manager->bEnableColorScaling);
	EXPECT_TRUE(Manager->DesiredColorScale.Equals(FVector(0.2, 0.4, 1.0))) << "the manager starts towards the world's default";
	// 20 ticks of 0.25 s make up the whole 5 s fade, after which the interpolation switches itself
	// off.
	World.Tick(20, 0.25f);
	EXPECT_TRUE(Manager->ColorScale.Equals(FVector(0.2, 0.4, 1.0), 1e-5));
	EXPECT_FALSE(Manager->bEnableColorScaleInterp);

	// A 5 s fade from black back to the default, even when the scale already equals it at the end.
	Manager->ColorScale = FVector(0.0, 0.0, 0.0);
	Manager->SetDesiredColorScale(World->GetWorldSettings()->DefaultColorScale, 5.f);
	struct FRow
	{
		// Quarter seconds since the fade began, not since the previous row.
		int32 Quarters;
		double Pct;
	};
	int32 Done = 0;
	for (const FRow& Row : {FRow{0, 0.0}, FRow{4, 0.2}, FRow{10, 0.5}, FRow{20, 1.0}, FRow{24, 1.0}})
	{
		// Only the difference to the previous row is ticked: 0, 4, 6, 10 and 4 steps. The last row
		// lies past the 5 s and shows that the scale stays at its goal.
		World.Tick(Row.Quarters - Done, 0.25f);
		Done = Row.Quarters;
		if (Row.Quarters == 0)
		{
			// No tick has run for the first row, so an update of zero seconds applies the start of
			// the fade.
			Manager->UpdateCamera(0.f);
		}
		// Fading from black makes the scale the default times the elapsed share: 10 quarters are
		// 2.5 s of 5 s, giving (0.1, 0.2, 0.5).
		EXPECT_TRUE(Manager->ColorScale.Equals(FVector(0.2, 0.4, 1.0) * Row.Pct, 1e-5))
			<< Row.Quarters * 0.25 << " s: " << *Manager->ColorScale.ToString();
	}
	// Checked without a tick or an update: a fade time of 0 writes ColorScale during the call
	// itself.
	Manager->SetDesiredColorScale(FVector(1.0, 1.0, 1.0), 0.f);
	EXPECT_TRUE(Manager->ColorScale.Equals(FVector(1.0, 1.0, 1.0))) << "no interpolation time applies at once";
}
