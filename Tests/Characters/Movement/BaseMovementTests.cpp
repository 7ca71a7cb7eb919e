// The base movement over the scene builder's floor: landing modes from the descent time (thresholds,
// a long rise with a short fall, the forced critical landing), ground control through its curve, branch
// walking and the base values captured at restart.
#include "Characters/CharacterTestTypes.h"

#include "Engine/Curves/CurveFloat.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/GX_BaseCharacterMovementComponent.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	class UTestBaseMovement : public UGX_BaseCharacterMovementComponent
	{
		KCLASS(UTestBaseMovement, UGX_BaseCharacterMovementComponent)

	public:
		using UGX_BaseCharacterMovementComponent::LandingModeForTimeInAir;
		// One value scales both walking speed and turning. At 1 it changes neither, so tests that
		// leave it alone see plain values.
		float Multiplier = 1.f;

	protected:
		float GetMoveSpeedMultiplier() const override { return Multiplier; }
		float GetRotationRateMultiplier() const override { return Multiplier; }
	};

	// A character moved by the base movement; records the landing mode it lands with.
	class ALandingCharacter : public ACharacter
	{
		KCLASS(ALandingCharacter, ACharacter)

	public:
		// The movement class is chosen here, and the static_cast in Movement() relies on that
		// choice.
		ALandingCharacter() : ACharacter(UTestBaseMovement::StaticClass()) {}
		UTestBaseMovement* Movement() const { return static_cast<UTestBaseMovement*>(GetCharacterMovement()); }
		TArray<ELandingMode> Landings;
		void Landed(const FHitResult& Hit) override
		{
			ACharacter::Landed(Hit);
			// The mode has to be read during the landing event, because it is back to NoLanding
			// once the fall has ended.
			Landings.Add(Movement()->GetCurrentLandingMode());
		}
	};

	struct FLandingScene
	{
		FTestWorld World;
		// Scene is built from World, so World has to be declared before it: members are
		// initialized in the order of their declaration.
		FTestSceneBuilder Scene{World.Get()};
		ALandingCharacter* Character = nullptr;

		FLandingScene()
		{
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(3000.0, 3000.0));
			// The character starts above the floor, so tests that need it on the ground tick for a
			// while first.
			const FTransform Start(FVector(0.0, 0.0, 100.0));
			Character = Cast<ALandingCharacter>(World->SpawnActor(ALandingCharacter::StaticClass(), &Start));
		}
		void TickFor(float Seconds)
		{
			// Adding 0.5 rounds to the nearest frame. Without it, a product that comes out just
			// below a whole number would lose a frame.
			const int32 Frames = int32(Seconds * 60.f + 0.5f);
			for (int32 I = 0; I < Frames; ++I)
			{
				World.Tick(1.f / 60.f);
			}
		}
	};
}

TEST(GX_BaseCharacterMovement, LandingModesFollowTheThresholdsFromTheMostSevere)
{
	FLandingScene S;
	UTestBaseMovement* Movement = S.Character->Movement();
	struct FRow
	{
		float TimeInAir;
		ELandingMode Expected;
	};
	// Each threshold belongs to the harder mode: 0.25 is already normal, 1.3 hard and 1.7
	// critical. A time of 1.7 passes all three, so the most severe has to be tried first. Negative
	// times count as no descent.
	const FRow Rows[] = {
		{-1.e30f, ELandingMode::NoLanding},
		{0.f, ELandingMode::NoLanding},
		{0.2499f, ELandingMode::NoLanding},
		{0.25f, ELandingMode::NormalLanding},
		{1.2999f, ELandingMode::NormalLanding},
		{1.3f, ELandingMode::HardLanding},
		{1.7f, ELandingMode::CriticalLanding},
		{30.f, ELandingMode::CriticalLanding},
	};
	for (const FRow& Row : Rows)
	{
		EXPECT_EQ(Movement->LandingModeForTimeInAir(Row.TimeInAir), Row.Expected) << Row.TimeInAir;
	}
	// Falling fast: hard and critical, not normal.
	Movement->CurrentLandingMode = ELandingMode::NormalLanding;
	EXPECT_FALSE(Movement->GetIsFallingFast());
	Movement->CurrentLandingMode = ELandingMode::HardLanding;
	EXPECT_TRUE(Movement->GetIsFallingFast());
	Movement->CurrentLandingMode = ELandingMode::NoLanding;
	// Forcing needs no time in the air, and undoing it falls back to the mode that the character
	// would have without it.
	Movement->ForceCriticalLandingModeUntilLanded();
	EXPECT_EQ(Movement->GetCurrentLandingMode(), ELandingMode::CriticalLanding);
	EXPECT_TRUE(Movement->GetIsFallingFast());
	Movement->ResetCriticalLandingModeUntilLanded();
	EXPECT_EQ(Movement->GetCurrentLandingMode(), ELandingMode::NoLanding);
}

TEST(GX_BaseCharacterMovement, OnlyTheDescentCountsTowardsTheLanding)
{
	// The two required times lie on either side of the 0.3 s descent: 0.25 gives a normal landing
	// and 0.8 gives none. If the rise counted too, about 2.3 s would pass the 1.7 s threshold and
	// both landings would be critical.
	for (const float NormalTime : {0.25f, 0.8f})
	{
		FLandingScene S;
		UTestBaseMovement* Movement = S.Character->Movement();
		Movement->NormalLanding_RequiredTimeInAir = NormalTime;
		S.TickFor(0.5f);
		ASSERT_TRUE(Movement->IsMovingOnGround());
		// Settling on the floor may already have recorded a landing, and the count below has to
		// see only the launched one.
		S.Character->Landings.Reset();
		// Up for 2 s (gravity 980), then down about 0.3 s onto a platform beside the apex.
		const double Gravity = -double(Movement->GetGravityZ());
		// A launch speed of 2g peaks at (2g)^2 / 2g = 2g, which is 1960 for a gravity of 980.
		// Falling for 0.3 s covers 0.5 * 980 * 0.09 = 44.1, so the platform is set at 1915.9.
		S.Scene.Step(FVector(600.0, 0.0, 0.0), FVector2D(300.0, 300.0), 2.0 * Gravity - 0.5 * Gravity * 0.3 * 0.3);
		// The sideways speed of 150 carries the character about 300 along X by the time it reaches
		// the apex, towards the platform.
		Movement->Launch(FVector(150.0, 0.0, Gravity * 2.0));
		// This stops 0.1 s short of the apex at 2 s. The next second covers the rest of the rise
		// and the whole descent.
		S.TickFor(1.9f);
		EXPECT_TRUE(Movement->IsFalling());
		EXPECT_EQ(Movement->CurrentLandingMode, ELandingMode::NoLanding) << "still rising";
		S.TickFor(1.f);
		ASSERT_EQ(S.Character->Landings.Num(), 1) << "normal time " << NormalTime;
		EXPECT_EQ(S.Character->Landings[0], NormalTime < 0.3f ? ELandingMode::NormalLanding : ELandingMode::NoLanding) << "normal time " << NormalTime;
		// The landing ends the fall: no landing mode any more.
		EXPECT_TRUE(Movement->IsMovingOnGround());
		EXPECT_EQ(Movement->CurrentLandingMode, ELandingMode::NoLanding);
	}
}

TEST(GX_BaseCharacterMovement, AForcedCriticalLandingAndAirControlEndWithTheFall)
{
	FLandingScene S;
	UTestBaseMovement* Movement = S.Character->Movement();
	Movement->AirControl = 0.3f;
	// The restart captures 0.3 as the base air control, so it has to come before 0.9 is written.
	// The landing then restores the captured value.
	Movement->OnRestart();
	S.TickFor(0.3f);
	S.Character->Landings.Reset();
	// A launch at 300 rises for about 0.31 s and descends for as long, which alone would be a
	// normal landing. The critical one recorded below is therefore due to the forcing.
	Movement->Launch(FVector(0.0, 0.0, 300.0));
	S.TickFor(0.1f);
	ASSERT_TRUE(Movement->IsFalling());
	Movement->ForceCriticalLandingModeUntilLanded();
	Movement->AirControl = 0.9f;
	S.TickFor(2.f);
	ASSERT_EQ(S.Character->Landings.Num(), 1);
	EXPECT_EQ(S.Character->Landings[0], ELandingMode::CriticalLanding);
	EXPECT_EQ(Movement->GetCurrentLandingMode(), ELandingMode::NoLanding);
	EXPECT_FLOAT_EQ(Movement->AirControl, 0.3f);

	// Resetting the fall while descending ends the descent.
	Movement->Launch(FVector(0.0, 0.0, 600.0));
	// At 600 the apex comes after about 0.61 s and the floor after about 1.22 s, so 0.8 s is
	// inside the descent.
	S.TickFor(0.8f);
	ASSERT_TRUE(Movement->IsFalling());
	// NotDescending lies above real time stamps, so a smaller value means that a descent has
	// begun.
	ASSERT_LT(Movement->GetStartedFallingTimeStamp(), UGX_BaseCharacterMovementComponent::NotDescending);
	Movement->ResetFallingFast();
	EXPECT_EQ(Movement->GetStartedFallingTimeStamp(), UGX_BaseCharacterMovementComponent::NotDescending);
	EXPECT_EQ(Movement->CurrentLandingMode, ELandingMode::NoLanding);
}

TEST(GX_BaseCharacterMovement, GroundControlScalesFrictionAndBrakingByItsCurve)
{
	FLandingScene S;
	UTestBaseMovement* Movement = S.Character->Movement();
	S.TickFor(0.3f);
	ASSERT_TRUE(Movement->IsMovingOnGround());
	// The friction is set before the restart, which captures it as the base of the later
	// calculations.
	Movement->GroundFriction = 8.f;
	Movement->OnRestart();
	const float Braking = Movement->BrakingDecelerationWalking;

	// No curve: the captured friction and the platform's braking.
	Movement->Velocity = FVector(1400.0, 0.0, 0.0);
	EXPECT_FLOAT_EQ(Movement->GetGroundControlFactor(), 1.f);
	EXPECT_FLOAT_EQ(Movement->GetCurrentGroundFriction(), 8.f);
	EXPECT_FLOAT_EQ(Movement->GetMaxBrakingDeceleration(), Braking);

	// Full control up to the threshold, none at twice its speed.
	UCurveFloat* Curve = NewObject<UCurveFloat>();
	// The curve is read at speed divided by the threshold. With a threshold of 700, a speed of
	// 1400 reads it at 2 and gets 0.
	Curve->FloatCurve.AddKey(1.f, 1.f);
	Curve->FloatCurve.AddKey(2.f, 0.f);
	Movement->HighVelocityNormalizedWalkingControl = Curve;
	Movement->Velocity = FVector(1400.0, 0.0, 0.0);
	EXPECT_NEAR(Movement->GetGroundControlFactor(), 0.f, 1e-6f);
	// Friction runs from 0.1 up to the captured 8 and never reaches zero here, while braking is
	// scaled straight down to 0.
	EXPECT_NEAR(Movement->GetCurrentGroundFriction(), 0.1f, 1e-6f);
	EXPECT_NEAR(Movement->GetMaxBrakingDeceleration(), 0.f, 1e-3f);
	Movement->Velocity = FVector(1050.0, 0.0, 0.0);
	// 1050 / 700 = 1.5 lies halfway between the two keys, so the factor is 0.5 and the friction
	// 0.1 + 7.9 * 0.5 = 4.05.
	EXPECT_NEAR(Movement->GetCurrentGroundFriction(), 0.1f + 7.9f * 0.5f, 1e-4f);
	// A threshold of 0 switches it off.
	Movement->HighVelocityThreshold = 0.f;
	// The speed is still 1050, so the full friction comes from the zero threshold and not from
	// slow movement.
	EXPECT_FLOAT_EQ(Movement->GetCurrentGroundFriction(), 8.f);
	// Only on the ground.
	Movement->HighVelocityThreshold = 700.f;
	Movement->SetMovementMode(MOVE_Falling);
	// Curve, speed and threshold would give 0.5 on the ground, so the factor of 1 is due to the
	// falling mode alone.
	EXPECT_FLOAT_EQ(Movement->GetGroundControlFactor(), 1.f);
}

TEST(GX_BaseCharacterMovement, BranchWalkingRestoresTheAngleCapturedAtRestart)
{
	FLandingScene S;
	UTestBaseMovement* Movement = S.Character->Movement();
	// Before any restart the base angle is 0.
	Movement->StartBranchWalking(80.f);
	EXPECT_FALSE(Movement->bCanWalkOffLedges);
	Movement->EndBranchWalking();
	EXPECT_FLOAT_EQ(Movement->GetWalkableFloorAngle(), 0.f);
	EXPECT_TRUE(Movement->bCanWalkOffLedges);

	Movement->SetWalkableFloorAngle(50.f);
	// The restart takes 50 as the base angle. Branch walking then changes only the current angle,
	// so ending it can return to 50 and not to 85.
	Movement->OnRestart();
	EXPECT_FLOAT_EQ(Movement->GetWalkableFloorAngleBase(), 50.f);
	Movement->StartBranchWalking(85.f);
	EXPECT_FLOAT_EQ(Movement->GetWalkableFloorAngle(), 85.f);
	Movement->EndBranchWalking();
	EXPECT_FLOAT_EQ(Movement->GetWalkableFloorAngle(), 50.f);

	// The multipliers and the extra root-motion velocity.
	Movement->Multiplier = 0.5f;
	Movement->MaxWalkSpeed = 400.f;
	// The maximum speed depends on the movement mode, and MaxWalkSpeed counts only while walking:
	// 400 * 0.5 = 200.
	Movement->SetMovementMode(MOVE_Walking);
	EXPECT_FLOAT_EQ(Movement->GetMaxSpeed(), 200.f);
	Movement->RotationRate = FRotator(0.0, 360.0, 0.0);
	// A yaw rate of 360 degrees a second over one second, halved by the multiplier, gives 180.
	EXPECT_NEAR(Movement->GetDeltaRotation(1.f).Yaw, 180.0, 1e-6);
	Movement->SetExtraRootMotionVelocity(FVector(0.0, 0.0, 50.0));
	// The animation moves only along X and the current velocity is zero, so the 50 along Z can
	// come only from the extra velocity, which is added without changing X.
	const FVector Constrained = Movement->ConstrainAnimRootMotionVelocity(FVector(100.0, 0.0, 0.0), FVector::ZeroVector);
	EXPECT_NEAR(Constrained.X, 100.0, 1e-9);
	EXPECT_NEAR(Constrained.Z, 50.0, 1e-9);
}
