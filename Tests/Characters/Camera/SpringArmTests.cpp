// The gnome's spring arm over the scene builder's geometry: ground avoidance and its easing, a ceiling
// stopping the lift, the pitch remap lengthening the arm, the probe offset and the collision-fixed mark,
// the sideways probe and the number of sweeps of one update.
#include "Engine/Curves/CurveFloat.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/Camera/KestruneSpringArmComponent.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// Runs updates on demand and counts the probes they sweep.
	class UTestSpringArm : public UKestruneSpringArmComponent
	{
		KCLASS(UTestSpringArm, UKestruneSpringArmComponent)

	public:
		mutable int32 Sweeps = 0;
		void Update(bool bDoTrace, float DeltaTime)
		{
			Sweeps = 0;
			UpdateDesiredArmLocation(bDoTrace, false, false, DeltaTime);
		}
		FVector CameraLocation() const { return GetSocketTransform(SocketName).GetLocation(); }

	protected:
		bool SweepProbe(FHitResult& OutHit, const FVector& Start, const FVector& End, float Radius, FName StatName) const override
		{
			++Sweeps;
			return UKestruneSpringArmComponent::SweepProbe(OutHit, Start, End, Radius, StatName);
		}
	};

	struct FArmScene
	{
		FTestWorld World;
		FTestSceneBuilder Scene{World.Get()};
		AActor* Owner = nullptr;
		UTestSpringArm* Arm = nullptr;

		FArmScene()
		{
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(2000.0, 2000.0));
			Owner = World->SpawnActor<AActor>();
			Arm = NewObject<UTestSpringArm>(Owner, FName(TEXT("Arm")));
			Owner->SetRootComponent(Arm);
			Arm->RegisterComponent();
			Arm->PrimaryComponentTick.bCanEverTick = false;
		}
		// An arm of length 0 and no probe offset puts the camera at the origin.
		void CameraAtOrigin(const FVector& Origin)
		{
			Arm->TargetArmLength = 0.f;
			Arm->ProbeOffsetDistance = 0.f;
			Arm->SetWorldLocation(Origin);
		}
	};
}

TEST(KestruneSpringArm, GroundAvoidanceLiftsTheCameraAndEasesTheLiftIn)
{
	FArmScene S;
	S.CameraAtOrigin(FVector(0.0, 0.0, 40.0));
	// The probe sphere (radius 6) rests on the ground 34 below the camera: the camera wants 110 - 34 = 76 up.
	S.Arm->Update(true, 0.016f);
	EXPECT_NEAR(S.Arm->GetGroundOffsetTarget(), 76.f, 0.1f);
	// delta time 0.016 at lerp speed 20 covers 32 % of the gap.
	EXPECT_NEAR(S.Arm->GetGroundOffsetCurrent(), 0.32f * 76.f, 0.05f);
	EXPECT_NEAR(S.Arm->CameraLocation().Z, 40.0 + 0.32 * 76.0, 0.05);
	// The next frame covers 32 % of what is left.
	S.Arm->Update(true, 0.016f);
	EXPECT_NEAR(S.Arm->GetGroundOffsetCurrent(), 76.f * (1.f - 0.68f * 0.68f), 0.05f);
	// A frame long enough applies the whole lift at once: the camera ends 116 above the ground.
	S.Arm->Update(true, 0.05f);
	EXPECT_NEAR(S.Arm->CameraLocation().Z, 116.0, 0.1);
	// High enough already: no lift, and it eases back down.
	S.Arm->SetWorldLocation(FVector(0.0, 0.0, 300.0));
	S.Arm->Update(true, 0.1f);
	EXPECT_FLOAT_EQ(S.Arm->GetGroundOffsetTarget(), 0.f);
	EXPECT_NEAR(S.Arm->CameraLocation().Z, 300.0, 0.01);
}

TEST(KestruneSpringArm, ACeilingStopsTheLiftAndTurningAvoidanceOffDropsIt)
{
	FArmScene S;
	S.Scene.Ceiling(FVector(0.0, 0.0, 100.0), FVector2D(500.0, 500.0));
	S.CameraAtOrigin(FVector(0.0, 0.0, 40.0));
	S.Arm->Update(true, 1.f);
	// The sphere going up stops with its centre 6 below the ceiling.
	EXPECT_NEAR(S.Arm->CameraLocation().Z, 94.0, 0.1);
	EXPECT_LE(S.Arm->Sweeps, 4);

	S.Arm->GroundDistanceTarget = 0.f;
	S.Arm->Update(true, 1.f);
	EXPECT_FLOAT_EQ(S.Arm->GetGroundOffsetTarget(), 0.f);
	EXPECT_NEAR(S.Arm->CameraLocation().Z, 40.0, 0.01);
	// Without tracing there is no ground probe either.
	S.Arm->GroundDistanceTarget = 110.f;
	S.Arm->Update(false, 1.f);
	EXPECT_EQ(S.Arm->Sweeps, 0);
	EXPECT_NEAR(S.Arm->CameraLocation().Z, 40.0, 0.01);
}

TEST(KestruneSpringArm, PitchRemapLengthensTheArmBySineOfTheChange)
{
	FArmScene S;
	S.Arm->GroundDistanceTarget = 0.f;
	S.Arm->TargetArmLength = 300.f;
	S.Arm->SetWorldLocation(FVector(0.0, 0.0, 1000.0));
	S.Arm->SetWorldRotation(FRotator(-60.0, 0.0, 0.0));
	UCurveFloat* Curve = NewObject<UCurveFloat>();
	Curve->FloatCurve.AddKey(-90.f, -45.f);
	Curve->FloatCurve.AddKey(-60.f, -30.f);
	Curve->FloatCurve.AddKey(0.f, 0.f);
	S.Arm->PitchRemapCurve = Curve;

	S.Arm->Update(true, 0.016f);
	const FVector Origin = S.Arm->GetComponentLocation();
	const FVector Camera = S.Arm->CameraLocation();
	// 0.25 * sin(30 degrees): 12.5 % longer.
	EXPECT_NEAR(FVector::Dist(Origin, Camera), 300.0 * 1.125, 0.01);
	// Along the remapped pitch: 30 degrees down from behind, so the camera is above the origin.
	EXPECT_NEAR(Camera.Z - Origin.Z, 300.0 * 1.125 * std::sin(30.0 * 3.14159265358979 / 180.0), 0.01);
	EXPECT_FALSE(S.Arm->IsCollisionFixApplied());

	// Without the curve the arm keeps its length.
	S.Arm->PitchRemapCurve = nullptr;
	S.Arm->Update(true, 0.016f);
	EXPECT_NEAR(FVector::Dist(Origin, S.Arm->CameraLocation()), 300.0, 0.01);
}

TEST(KestruneSpringArm, TheProbeOffsetKeepsTheCameraInFrontOfWhatBlocksIt)
{
	FArmScene S;
	S.Arm->GroundDistanceTarget = 0.f;
	S.Arm->TargetArmLength = 300.f;
	S.Arm->SetWorldLocation(FVector(0.0, 0.0, 500.0));

	// Nothing in the way: exactly the arm length, and not collision-fixed although the offset is non-zero.
	S.Arm->Update(true, 0.016f);
	EXPECT_NEAR(S.Arm->CameraLocation().X, -300.0, 0.01);
	EXPECT_FALSE(S.Arm->IsCollisionFixApplied());
	// Collision testing off: ProbeOffsetDistance further back.
	S.Arm->Update(false, 0.016f);
	EXPECT_NEAR(S.Arm->CameraLocation().X, -316.0, 0.01);
	EXPECT_FALSE(S.Arm->IsCollisionFixApplied());

	// A wall 200 behind (its face at X = -200): the probe (radius 12) stops at -188, the camera 16 in front.
	S.Scene.Step(FVector(-210.0, 0.0, 0.0), FVector2D(10.0, 1000.0), 1000.0);
	S.Arm->Update(true, 0.016f);
	EXPECT_TRUE(S.Arm->IsCollisionFixApplied());
	EXPECT_NEAR(S.Arm->CameraLocation().X, -188.0 + 16.0, 0.1);
	EXPECT_NEAR(S.Arm->GetUnfixedCameraPosition().X, -316.0, 0.01);
}

TEST(KestruneSpringArm, TheSideOffsetProbesAndAnUpdateSweepsAtMostFourTimes)
{
	FArmScene S;
	S.Arm->TargetArmLength = 100.f;
	S.Arm->SetWorldLocation(FVector(0.0, 0.0, 40.0));
	S.Arm->SetTargetOffsetRelativeRightModifier(50.f);
	// Side probe, main probe and both ground probes.
	S.Arm->Update(true, 0.016f);
	EXPECT_EQ(S.Arm->Sweeps, 4);
	EXPECT_NEAR(S.Arm->GetUnfixedCameraPosition().Y, 50.0, 0.01);

	// A wall 30 to the right stops the side shift where the side probe (radius 16) touches it.
	S.Scene.Step(FVector(0.0, 40.0, 0.0), FVector2D(1000.0, 10.0), 500.0);
	S.Arm->Update(true, 0.016f);
	EXPECT_EQ(S.Arm->Sweeps, 4);
	EXPECT_NEAR(S.Arm->GetUnfixedCameraPosition().Y, 14.0, 0.1);
	// Without tracing the shift is taken as it is.
	S.Arm->Update(false, 0.016f);
	EXPECT_EQ(S.Arm->Sweeps, 0);
	EXPECT_NEAR(S.Arm->GetUnfixedCameraPosition().Y, 50.0, 0.01);
	// No side offset, high above the ground: the main probe and one ground probe.
	S.Arm->SetTargetOffsetRelativeRightModifier(0.f);
	S.Arm->SetWorldLocation(FVector(0.0, 0.0, 600.0));
	S.Arm->Update(true, 0.016f);
	EXPECT_EQ(S.Arm->Sweeps, 2);
}
