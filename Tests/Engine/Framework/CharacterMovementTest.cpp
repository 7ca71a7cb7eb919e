// Characters moving on the collision scene: landing on a floor, walking at the walk speed, stopping at
// walls, stepping up ledges, slopes at the walkable limit, walking off an edge, jumping, swimming,
// crouching under a ceiling, moving bases, direct moves and root motion.
#include "Engine/Framework/FrameworkTestTypes.h"

#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "TestSupport/TestSceneBuilder.h"

// Water whose surface is at WaterSurfaceZ (or a fixed depth when FixedDepth >= 0).
class UWaterTestMovement : public UCharacterMovementComponent
{
	// Supplies the StaticClass() that AWaterTestCharacter hands to its base constructor.
	KCLASS(UWaterTestMovement, UCharacterMovementComponent)

public:
	// Any negative value selects the water surface instead; 0 already counts as a fixed depth.
	float FixedDepth = -1.f;
	double WaterSurfaceZ = 0.0;

	// Returns the immersed share of the capsule, from 0 (dry) to 1 (under water). With the surface
	// at 1000 and the capsule's centre at 1029.3, the bottom is at 941.3 and the result is 58.7 /
	// 176, about a third.
	float ImmersionDepth() const override
	{
		if (FixedDepth >= 0.f)
		{
			return FixedDepth;
		}
		const USceneComponent* Capsule = GetUpdatedComponent();
		// The standing half height that the tests in this file count with; the capsule itself is
		// not asked.
		const double HalfHeight = 88.0;
		const double Bottom = Capsule->GetComponentLocation().Z - HalfHeight;
		// The clamp covers a capsule wholly above the surface, where the quotient is negative, and
		// one wholly below it, where it exceeds 1.
		return static_cast<float>(FMath::Clamp((WaterSurfaceZ - Bottom) / (2.0 * HalfHeight), 0.0, 1.0));
	}
};

class AWaterTestCharacter : public ACharacter
{
	KCLASS(AWaterTestCharacter, ACharacter)

public:
	// Chooses the movement class at construction, so the cast in GetWaterMovement finds the water
	// version.
	AWaterTestCharacter() : ACharacter(UWaterTestMovement::StaticClass()) {}
	UWaterTestMovement* GetWaterMovement() const { return Cast<UWaterTestMovement>(GetCharacterMovement()); }
};

// Remembers the crouch hooks' height adjustments.
class ACrouchTestCharacter : public ACharacter
{
	KCLASS(ACrouchTestCharacter, ACharacter)

public:
	// Crouching has to be allowed explicitly; CrouchNeedsTheAbility covers a character without
	// this.
	ACrouchTestCharacter() { GetCharacterMovement()->MovementProperties.bCanCrouch = true; }
	// Keeps the unscaled adjustment of each call, so a test can check both how often the hook ran
	// and by how much: 88 - 40 = 48.
	void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override { StartAdjusts.Add(HalfHeightAdjust); }
	void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) override { EndAdjusts.Add(HalfHeightAdjust); }
	TArray<float> StartAdjusts;
	TArray<float> EndAdjusts;
};

namespace
{
	// Gives each test a fresh world that has begun play, a floor, and a listener that counts
	// landings. Characters should be spawned through SpawnCharacter, or their landings are not
	// counted.
	class CharacterMovementTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FrameworkTest::RegisterClasses();
			Listener = NewObject<UFrameworkTestListener>();
			// The fixture holds the listener by a bare pointer that the garbage collector does not
			// see, so rooting keeps it alive.
			Listener->AddToRoot();
			// The floor: its top at z = 0, from x = -1000 to 1000.
			AddBlock(FVector(0.0, 0.0, -50.0), FVector(1000.0, 1000.0, 50.0));
		}

		// Extent is half the size. The floor's centre at z = -50 with a half height of 50 puts its
		// top at 0.
		AFrameworkTestBlock* AddBlock(const FVector& Center, const FVector& Extent)
		{
			const FTransform Transform(FRotator(0.0, 0.0, 0.0), Center);
			AFrameworkTestBlock* Block = World->SpawnActor<AFrameworkTestBlock>(nullptr, Transform);
			Block->Box->SetBoxExtent(Extent);
			return Block;
		}

		// Location is the centre of the capsule, not the feet. A z of 88 + 2.15 therefore starts a
		// character 2.15 above the floor, the gap at which a walking character rests.
		template <class T = ACharacter>
		T* SpawnCharacter(const FVector& Location)
		{
			const FTransform Transform(FRotator(0.0, 0.0, 0.0), Location);
			T* Character = World->SpawnActor<T>(nullptr, Transform);
			Character->LandedDelegate.AddDynamic(Listener, &UFrameworkTestListener::OnLanded);
			return Character;
		}

		// Height of the capsule's bottom above the floor top.
		static double BottomAbove(const ACharacter* Character, double FloorTop)
		{
			// Holds for a standing capsule of half height 88; the crouch test subtracts 40 itself.
			return Character->GetActorLocation().Z - 88.0 - FloorTop;
		}

		// Runs before the World member is destroyed, so the garbage collection in its destructor
		// can already take the listener.
		void TearDown() override { Listener->RemoveFromRoot(); }
		// The sum over all characters of the test, not a count per character.
		int32 Landings() const { return Listener->Landings; }

		EngineTest::FTestWorld World;
		UFrameworkTestListener* Listener = nullptr;
	};
}

TEST_F(CharacterMovementTest, FallsAndLandsOnTheFloor)
{
	// A centre at 400 leaves 312 cm between the capsule's bottom and the floor.
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 400.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	EXPECT_EQ(Movement->MovementMode, MOVE_Falling) << "nothing under the capsule at the start";
	World.Tick(3);
	EXPECT_LT(Movement->Velocity.Z, 0.0);
	EXPECT_LT(Character->GetActorLocation().Z, 400.0);

	// Two more seconds, well past the 0.8 s that the fall takes.
	World.Tick(60);
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_EQ(Landings(), 1);
	EXPECT_NEAR(BottomAbove(Character, 0.0), 2.15, 0.3);
	EXPECT_DOUBLE_EQ(Movement->Velocity.Z, 0.0);
	EXPECT_TRUE(Movement->CurrentFloor.IsWalkableFloor());

	// Standing still stays put.
	const FVector Rest = Character->GetActorLocation();
	World.Tick(10);
	EXPECT_TRUE(Character->GetActorLocation().Equals(Rest, 1e-3));
}

TEST_F(CharacterMovementTest, FallTimeFollowsGravity)
{
	// 312 cm of free fall take sqrt(2 * 312 / 980) = 0.80 s.
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15 + 312.0));
	int32 Frames = 0;
	// The frame limit ends the test with a failure instead of a hang if the character never lands.
	while (Character->GetCharacterMovement()->IsFalling() && Frames < 200)
	{
		World.Tick();
		++Frames;
	}
	// Landing is seen at whole frames of 0.033 s, so the tolerance allows about two of them around
	// the expected 24.
	EXPECT_NEAR(Frames * EngineTest::FrameSeconds, 0.80, 0.07);
}

TEST_F(CharacterMovementTest, WalksAtTheWalkSpeedAndStopsWithoutInput)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	ASSERT_EQ(Movement->MovementMode, MOVE_Walking) << "standing on the floor at the start";
	// Movement input lasts for one frame and has to be added again before each tick.
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
	}
	EXPECT_NEAR(Movement->Velocity.X, Movement->MaxWalkSpeed, 1.0);
	EXPECT_LE(Movement->Velocity.Size(), Movement->MaxWalkSpeed + 1e-3);
	// One second at up to 600 cm/s, after accelerating.
	EXPECT_GT(Character->GetActorLocation().X, 500.0);
	// Reaching 600 cm/s at 2048 cm/s² takes about 0.29 s and costs some 88 cm against a second at
	// full speed. That leaves roughly 512 cm, between the two bounds.
	EXPECT_LE(Character->GetActorLocation().X, 600.0 + 1e-3);
	EXPECT_NEAR(BottomAbove(Character, 0.0), 2.15, 0.3);

	World.Tick(30);
	EXPECT_NEAR(Movement->Velocity.Size(), 0.0, 1e-6) << "braking stops the character";
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
}

TEST_F(CharacterMovementTest, WallsStopTheCharacterAndItSlidesAlongThem)
{
	// A wall whose face is at x = 300.
	AddBlock(FVector(350.0, 0.0, 200.0), FVector(50.0, 1000.0, 200.0));
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		// Into the wall at 45 degrees: the sideways part carries on.
		Character->AddMovementInput(FVector(1.0, 1.0, 0.0).GetSafeNormal());
		World.Tick();
	}
	const FVector Location = Character->GetActorLocation();
	// The capsule's radius is 34, so its centre can come no closer to the face than x = 266.
	EXPECT_LE(Location.X, 300.0 - 34.0 + 1e-3) << "never inside the wall";
	// Without this lower bound, a character that stopped well short of the wall would pass too.
	EXPECT_GT(Location.X, 300.0 - 34.0 - 2.0);
	EXPECT_GT(Location.Y, 300.0) << "sliding along the wall";
	EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Walking);
}

TEST_F(CharacterMovementTest, StepsUpLowLedgesButNotHighOnes)
{
	struct FCase
	{
		const char* Label;
		double LedgeHeight;
		bool bClimbs;
	};
	const FCase Cases[] = {{"a 30 cm step", 30.0, true}, {"a 80 cm ledge", 80.0, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// The two ledges lie in separate lanes, y from -100 to 100 and from 400 to 600, so neither
		// character meets the other's block.
		const double Y = Case.bClimbs ? 0.0 : 500.0;
		// Half the height serves as both centre and extent, which puts the base at 0 and the top
		// at LedgeHeight. The front face is at 800 - 500 = 300.
		AddBlock(FVector(800.0, Y, Case.LedgeHeight / 2.0), FVector(500.0, 100.0, Case.LedgeHeight / 2.0));
		ACharacter* Character = SpawnCharacter(FVector(200.0, Y, 88.0 + 2.15));
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
			World.Tick();
		}
		if (Case.bClimbs)
		{
			// The centre is past the face, which is possible only on top of the block.
			EXPECT_GT(Character->GetActorLocation().X, 300.0);
			EXPECT_NEAR(BottomAbove(Character, Case.LedgeHeight), 2.15, 0.5);
		}
		else
		{
			EXPECT_LE(Character->GetActorLocation().X, 300.0 - 34.0 + 1e-3);
			EXPECT_NEAR(BottomAbove(Character, 0.0), 2.15, 0.5);
		}
		Character->Destroy();
	}
}

TEST_F(CharacterMovementTest, WalkingOffAnEdgeFallsToTheGroundBelow)
{
	// A lower floor past the edge of the first one, its top at z = -300.
	AddBlock(FVector(2000.0, 0.0, -350.0), FVector(1000.0, 1000.0, 50.0));
	// 100 cm before the edge at x = 1000. The lower floor runs from there to x = 3000.
	ACharacter* Character = SpawnCharacter(FVector(900.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	bool bFell = false;
	// Three seconds at 600 cm/s reach x = 2700 at most, still over the lower floor.
	for (int32 Frame = 0; Frame < 90; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
		// Latched, because the fall begins and ends inside the loop and the final mode is walking
		// again.
		bFell = bFell || Movement->IsFalling();
	}
	EXPECT_TRUE(bFell);
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_EQ(Landings(), 1);
	EXPECT_NEAR(BottomAbove(Character, -300.0), 2.15, 0.5);
}

// Off the edge of the only floor there is nothing to land on: the character leaves the world once it
// falls below the world's KillZ, instead of falling for ever; a proxy waits for its server, and a world
// without the checks lets it fall.
TEST_F(CharacterMovementTest, FallingBelowKillZLeavesTheWorld)
{
	World->GetWorldSettings()->KillZ = -1000.f;
	// Walks until the frames run out or the character is gone. The weak pointer is tested before
	// each use because a tick may destroy the character.
	const auto WalkOffTheEdge = [this](ACharacter* InCharacter, int32 Frames) {
		const TWeakObjectPtr<ACharacter> Character(InCharacter);
		for (int32 Frame = 0; Frame < Frames && Character.IsValid() && !Character->IsActorBeingDestroyed(); ++Frame)
		{
			Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
			World.Tick();
		}
	};
	ACharacter* Walker = SpawnCharacter(FVector(900.0, 0.0, 88.0 + 2.15));
	const TWeakObjectPtr<ACharacter> WeakWalker(Walker);
	WalkOffTheEdge(Walker, 300);
	// Both outcomes count as leaving the world: already collected, or destroyed and still waiting
	// for it.
	EXPECT_TRUE(!WeakWalker.IsValid() || WeakWalker->IsActorBeingDestroyed()) << "fell below KillZ: destroyed";

	// Above KillZ nothing happens; a simulated proxy below it is left to its server.
	ACharacter* Standing = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	// Starts beyond the floor and already below the KillZ of -1000, so just the role protects it.
	ACharacter* Proxy = SpawnCharacter(FVector(3000.0, 0.0, -2000.0));
	Proxy->SetRole(ROLE_SimulatedProxy);
	World.Tick(5);
	EXPECT_FALSE(Standing->IsActorBeingDestroyed());
	EXPECT_FALSE(Proxy->IsActorBeingDestroyed());

	// Without the world bounds checks the character keeps falling.
	World->GetWorldSettings()->bEnableWorldBoundsChecks = false;
	// The same start and walk as the first character; the switched-off check is the one
	// difference.
	ACharacter* Unchecked = SpawnCharacter(FVector(900.0, 0.0, 88.0 + 2.15));
	WalkOffTheEdge(Unchecked, 300);
	EXPECT_FALSE(Unchecked->IsActorBeingDestroyed());
	// Proves that it did pass KillZ, so its survival is not due to a short fall.
	EXPECT_LT(Unchecked->GetActorLocation().Z, -1000.0);
}

TEST_F(CharacterMovementTest, JumpsFromTheGroundOnly)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Character->Jump();
	World.Tick();
	EXPECT_TRUE(Movement->IsFalling());
	EXPECT_GT(Movement->Velocity.Z, 0.0);
	EXPECT_FALSE(Character->CanJump());
	double Apex = 0.0;
	// Starts at 1 because the tick before the loop was already spent in the air.
	int32 AirFrames = 1;
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		World.Tick();
		// The peak is sampled at frame ends and includes the resting gap of about 2 cm, hence the
		// wide tolerance below.
		Apex = FMath::Max(Apex, BottomAbove(Character, 0.0));
		AirFrames += Movement->IsFalling() ? 1 : 0;
	}
	// v^2 / 2g = 420^2 / 1960 = 90 cm, landing after 2v / g = 0.857 s.
	EXPECT_NEAR(Apex, 90.0, 8.0);
	// 0.857 s is 25.7 frames, and the tolerance is one and a half frames.
	EXPECT_NEAR(AirFrames * EngineTest::FrameSeconds, 0.857, 0.05);
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_EQ(Landings(), 1);
}

TEST_F(CharacterMovementTest, ProxiesWaitForTheServer)
{
	ACharacter* Proxy = SpawnCharacter(FVector(0.0, 0.0, 400.0));
	Proxy->SetRole(ROLE_SimulatedProxy);
	ACharacter* Owned = SpawnCharacter(FVector(200.0, 0.0, 400.0));
	Owned->SetRole(ROLE_AutonomousProxy);
	// A second is enough to fall the 312 cm to the floor, so any local simulation would show in
	// the height.
	World.Tick(30);
	EXPECT_DOUBLE_EQ(Proxy->GetActorLocation().Z, 400.0) << "replication places a simulated proxy";
	EXPECT_DOUBLE_EQ(Owned->GetActorLocation().Z, 400.0) << "no prediction: the owning client waits for the server too";
}

TEST_F(CharacterMovementTest, SlopesAtTheWalkableLimit)
{
	// The default walkable angle is 44.765 degrees.
	struct FCase
	{
		const char* Label;
		double Angle;
		bool bClimbs;
	};
	// The angles lie on either side of the limit, close enough to catch a wrong threshold.
	const FCase Cases[] = {{"just under the limit", 43.5, true}, {"just over the limit", 46.0, false}};
	FTestSceneBuilder Scene(World.Get());
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// Separate lanes keep each character on its own ramp, since the first one is not removed.
		const double Y = Case.bClimbs ? -400.0 : 400.0;
		Scene.Slope(FVector(200.0, Y, 0.0), Case.Angle, 600.0, 200.0);
		ACharacter* Character = SpawnCharacter(FVector(0.0, Y, 88.0 + 2.15));
		for (int32 Frame = 0; Frame < 45; ++Frame)
		{
			Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
			World.Tick();
		}
		const double Height = BottomAbove(Character, 0.0);
		if (Case.bClimbs)
		{
			EXPECT_GT(Height, 100.0) << "walks up the ramp";
			EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Walking);
		}
		else
		{
			EXPECT_LT(Height, 50.0) << "the ramp is a wall";
			EXPECT_LT(Character->GetActorLocation().X, 260.0);
		}
	}
}

TEST_F(CharacterMovementTest, LedgesStopACharacterThatMayNotWalkOffThem)
{
	// The lower floor is there so that a character that did walk off would land and be counted.
	AddBlock(FVector(2000.0, 0.0, -350.0), FVector(1000.0, 1000.0, 50.0));
	ACharacter* Character = SpawnCharacter(FVector(900.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Movement->bCanWalkOffLedges = false;
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
		// Checked in every frame, so a short fall in between cannot go unseen.
		ASSERT_EQ(Movement->MovementMode, MOVE_Walking);
	}
	// The centre may pass the edge at x = 1000 by less than the radius of 34 while part of the
	// capsule is still over the floor.
	EXPECT_LT(Character->GetActorLocation().X, 1000.0 + 34.0) << "the capsule stays over the edge it stands on";
	EXPECT_EQ(Landings(), 0);
}

TEST_F(CharacterMovementTest, LongFramesAreSplitIntoSubSteps)
{
	// A 0.25 s frame is simulated in steps of at most 0.05 s: the fall stays on the gravity curve and
	// lands on a thin floor instead of passing it.
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15 + 312.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	World.Tick(1, 0.25f);
	EXPECT_NEAR(Movement->Velocity.Z, -980.0 * 0.25, 1.0);
	// The expected drop is 0.5 * 980 * 0.25² = 30.6 cm. One step at the final speed of 245 cm/s
	// would drop 61.25 cm and fail.
	EXPECT_NEAR(BottomAbove(Character, 0.0), 2.15 + 312.0 - 0.5 * 980.0 * 0.25 * 0.25, 1.0);
	EXPECT_EQ(Movement->GetSimulationTimeStep(0.25f, 0), 0.05f);
	// 0.08 s exceeds the 0.05 s limit, so half of it is taken; 0.05 would leave a step of 0.03.
	EXPECT_EQ(Movement->GetSimulationTimeStep(0.08f, 0), 0.04f) << "split evenly, not leaving a sliver";
	EXPECT_EQ(Movement->GetSimulationTimeStep(1.0f, Movement->MaxSimulationIterations), 1.0f) << "out of steps: the rest at once";
	// Even with no time left the step is not zero.
	EXPECT_EQ(Movement->GetSimulationTimeStep(0.f, 0), UCharacterMovementComponent::MIN_TICK_TIME);
}

TEST_F(CharacterMovementTest, SpeedAndBrakingFollowTheMode)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	struct FCase
	{
		EMovementMode Mode;
		float Speed;
		float Braking;
	};
	// Three different values, so a mode that reads another mode's braking is caught.
	Movement->BrakingDecelerationFalling = 11.f;
	Movement->BrakingDecelerationSwimming = 12.f;
	Movement->BrakingDecelerationFlying = 13.f;
	const FCase Cases[] = {{MOVE_Walking, 600.f, 2048.f}, {MOVE_Falling, 600.f, 11.f}, {MOVE_Swimming, 300.f, 12.f},
		{MOVE_Flying, 600.f, 13.f}, {MOVE_Custom, 600.f, 0.f}, {MOVE_None, 0.f, 0.f}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(int32(Case.Mode));
		// No tick follows, so the mode stays as set although the character stands on a floor.
		Movement->SetMovementMode(Case.Mode);
		EXPECT_EQ(Movement->GetMaxSpeed(), Case.Speed);
		EXPECT_EQ(Movement->GetMaxBrakingDeceleration(), Case.Braking);
	}
	// The rotator holds pitch, yaw and roll: yaw turns 900 * 0.1 = 90 degrees in the step, while
	// the roll rate of -1 means no limit and gives 360.
	Movement->RotationRate = FRotator(0.0, 900.0, -1.0);
	const FRotator Step = Movement->GetDeltaRotation(0.1f);
	EXPECT_NEAR(Step.Yaw, 90.0, 1e-5);
	EXPECT_DOUBLE_EQ(Step.Roll, 360.0) << "a negative rate turns at once";
}

TEST_F(CharacterMovementTest, SwimmingNearTheSurfaceLimitsTheUpwardPush)
{
	// Below a depth of 0.65 the upward input pushes with at most 0.1.
	struct FCase
	{
		float Depth;
		bool bRises;
	};
	const FCase Cases[] = {{0.6f, false}, {0.7f, true}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Depth);
		AWaterTestCharacter* Swimmer = SpawnCharacter<AWaterTestCharacter>(FVector(0.0, 0.0, 2000.0));
		UWaterTestMovement* Movement = Swimmer->GetWaterMovement();
		// A fixed depth does not change as the swimmer rises or sinks, so the push stays on one
		// side of the 0.65 threshold for all ten frames.
		Movement->FixedDepth = Case.Depth;
		Movement->SetMovementMode(MOVE_Swimming);
		// Starts from rest, so the height after the loop shows the balance of push, buoyancy and
		// gravity alone.
		Movement->Velocity = FVector::ZeroVector;
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			Swimmer->AddMovementInput(FVector(0.0, 0.0, 1.0));
			World.Tick();
		}
		EXPECT_EQ(Movement->MovementMode, MOVE_Swimming);
		if (Case.bRises)
		{
			EXPECT_GT(Swimmer->GetActorLocation().Z, 2000.0);
		}
		else
		{
			EXPECT_LT(Swimmer->GetActorLocation().Z, 2000.0) << "partial buoyancy wins over the limited push";
		}
		// The next case spawns at the same place.
		Swimmer->Destroy();
	}
}

TEST_F(CharacterMovementTest, RisingOutOfTheWaterIsDampedToAThirdOfTheSwimSpeed)
{
	AWaterTestCharacter* Swimmer = SpawnCharacter<AWaterTestCharacter>(FVector(0.0, 0.0, 2000.0));
	UWaterTestMovement* Movement = Swimmer->GetWaterMovement();
	Movement->FixedDepth = 0.5f;
	Movement->SetMovementMode(MOVE_Swimming);
	Movement->Velocity = FVector(0.0, 0.0, 200.0);
	World.Tick();
	// 200 * 0.5^2 = 50 is raised to 0.33 * 300 = 99, then fluid friction (0.5 * 0.3 * 0.5) and half of
	// gravity (buoyancy 1 at depth 0.5) act for the frame.
	const double Dt = EngineTest::FrameSeconds;
	// In numbers: 99 less 0.25 for friction and 16.33 for gravity, about 82.4 cm/s.
	EXPECT_NEAR(Movement->Velocity.Z, 99.0 * (1.0 - 0.075 * Dt) - 980.0 * 0.5 * Dt, 0.5);
}

TEST_F(CharacterMovementTest, FallingIntoWaterSwimsAndSwimmersClimbOutOverALowEdge)
{
	// Water up to z = 1000; a quay whose top is 1 above the water, its face at x = 300.
	FTestSceneBuilder Scene(World.Get());
	// Centred at x = 800 with a half size of 500, so the face towards the swimmer is at x = 300.
	Scene.Step(FVector(800.0, 0.0, 0.0), FVector2D(500.0, 500.0), 1001.0);
	AWaterTestCharacter* Swimmer = SpawnCharacter<AWaterTestCharacter>(FVector(0.0, 0.0, 1500.0));
	UWaterTestMovement* Movement = Swimmer->GetWaterMovement();
	// The spawn at 1500 has its bottom at 1412, above the water, so the character falls before it
	// swims.
	Movement->WaterSurfaceZ = 1000.0;
	// Floats a third immersed; steps of up to 65 reach the quay from there (1 + 176 / 3 = 59.7).
	Movement->Buoyancy = 3.f;
	Movement->MaxStepHeight = 65.f;
	for (int32 Frame = 0; Frame < 90 && !Movement->IsSwimming(); ++Frame)
	{
		World.Tick();
	}
	ASSERT_TRUE(Movement->IsSwimming()) << "the fall ends in the water";
	// Three seconds let the bobbing after the plunge die down before the depth is measured.
	World.Tick(90);
	EXPECT_NEAR(Movement->ImmersionDepth(), 1.0 / 3.0, 0.05) << "buoyancy 3 floats at a third";

	bool bClimbedOut = false;
	for (int32 Frame = 0; Frame < 90 && !bClimbedOut; ++Frame)
	{
		Swimmer->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
		// Ends the loop on the first grounded frame, so the checks below see the moment of
		// climbing out.
		bClimbedOut = Movement->IsMovingOnGround();
	}
	EXPECT_TRUE(bClimbedOut) << "the step up at the edge leaves the water";
	EXPECT_NEAR(BottomAbove(Swimmer, 1001.0), 2.15, 0.5);
	EXPECT_GT(Swimmer->GetActorLocation().X, 300.0 - 34.0 - 1.0);
}

TEST_F(CharacterMovementTest, CrouchKeepsTheFeetAndCannotStandUpUnderACeiling)
{
	FTestSceneBuilder Scene(World.Get());
	// A ceiling 120 above the floor, from x = 300 to 700: room for a crouched capsule (80 + 2) only.
	Scene.Ceiling(FVector(500.0, 0.0, 120.0), FVector2D(200.0, 300.0));
	// Starts clear of the ceiling, so crouching itself is not affected by it.
	ACrouchTestCharacter* Character = SpawnCharacter<ACrouchTestCharacter>(FVector(150.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Character->Crouch();
	World.Tick();
	ASSERT_TRUE(Character->bIsCrouched);
	EXPECT_EQ(Character->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), Movement->GetCrouchedHalfHeight());
	EXPECT_EQ(Character->StartAdjusts, TArray<float>({48.f}));
	// The centre drops by 48, from 90.15 to 42.15, which is the crouched half height of 40 plus
	// the usual gap.
	EXPECT_NEAR(Character->GetActorLocation().Z - 40.0, 2.15, 0.3) << "the feet stay on the floor";
	EXPECT_EQ(Movement->GetMaxSpeed(), Movement->MaxWalkSpeedCrouched);

	// Under the ceiling.
	for (int32 Frame = 0; Frame < 30 && Character->GetActorLocation().X < 500.0; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
	}
	// With a radius of 34, a centre between 340 and 660 puts the whole capsule under the ceiling,
	// which spans 300 to 700.
	ASSERT_GT(Character->GetActorLocation().X, 340.0);
	ASSERT_LT(Character->GetActorLocation().X, 660.0);
	// The request is refused for now but stays pending; nothing calls UnCrouch again further down.
	Character->UnCrouch();
	World.Tick(5);
	EXPECT_TRUE(Character->bIsCrouched) << "no room to stand";
	EXPECT_TRUE(Character->EndAdjusts.IsEmpty());

	// Out from under it, the character stands up by itself.
	for (int32 Frame = 0; Frame < 60 && Character->bIsCrouched; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
	}
	EXPECT_FALSE(Character->bIsCrouched);
	// The capsule must be a full radius past the ceiling's end at x = 700 before there is room to
	// stand.
	EXPECT_GT(Character->GetActorLocation().X, 700.0 + 34.0 - 1.0);
	// One entry: the refused attempts under the ceiling did not run the hook.
	EXPECT_EQ(Character->EndAdjusts, TArray<float>({48.f}));
	EXPECT_NEAR(BottomAbove(Character, 0.0), 2.15, 0.5);
}

TEST_F(CharacterMovementTest, CrouchNeedsTheAbility)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	Character->Crouch();
	World.Tick();
	EXPECT_FALSE(Character->bIsCrouched);
	EXPECT_FALSE(Character->GetCharacterMovement()->CanCrouchInCurrentState());
}

TEST_F(CharacterMovementTest, ACharacterOnAMovingPlatformMovesWithIt)
{
	// The top of the platform is at z = 100, above the fixture's floor.
	AFrameworkTestBlock* Platform = AddBlock(FVector(0.0, 0.0, 50.0), FVector(150.0, 150.0, 50.0));
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 100.0 + 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	World.Tick();
	ASSERT_EQ(Movement->MovementMode, MOVE_Walking);
	// The base is the component stood on, not the actor that owns it.
	EXPECT_EQ(Character->GetMovementBase(), Platform->Box);
	// Taken after the first tick, so settling onto the platform is not counted as being carried.
	const FVector Start = Character->GetActorLocation();
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		// 5 cm along X and 1 cm up each frame, and a quarter turn in all.
		Platform->SetActorLocationAndRotation(
			Platform->GetActorLocation() + FVector(5.0, 0.0, 1.0), FRotator(0.0, 4.5 * double(Frame + 1), 0.0));
		World.Tick();
	}
	const FVector Carried = Character->GetActorLocation() - Start;
	// 20 frames of 5 cm give 100 along X, of 1 cm give 20 up, and 20 * 4.5 degrees give the
	// quarter turn.
	EXPECT_NEAR(Carried.X, 100.0, 0.5);
	EXPECT_NEAR(Carried.Z, 20.0, 0.5);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 0.5) << "turns with the platform";
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	// Rising and turning never made the character lose the platform and land on it again.
	EXPECT_EQ(Landings(), 0);
}

TEST_F(CharacterMovementTest, DirectMovesWithAndWithoutAcceleration)
{
	struct FCase
	{
		const char* Label;
		bool bUseAcceleration;
		double FirstFrameSpeed;
	};
	// The first frame reaches 2048 / 30 = 68.3 cm/s when accelerating, or the full requested 300
	// otherwise.
	const FCase Cases[] = {{"with acceleration", true, 2048.0 / 30.0}, {"at once", false, 300.0}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		const double Y = Case.bUseAcceleration ? -300.0 : 300.0;
		ACharacter* Character = SpawnCharacter(FVector(-800.0, Y, 88.0 + 2.15));
		UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
		Movement->bRequestedMoveUseAcceleration = Case.bUseAcceleration;
		Movement->RequestDirectMove(FVector(300.0, 0.0, 50.0), false);
		World.Tick();
		EXPECT_NEAR(Movement->Velocity.X, Case.FirstFrameSpeed, 0.5);
		EXPECT_DOUBLE_EQ(Movement->Velocity.Z, 0.0) << "on the ground the move stays level";
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			// Repeated before each tick, since a request does not carry over to the next frame.
			Movement->RequestDirectMove(FVector(300.0, 0.0, 0.0), false);
			World.Tick();
		}
		EXPECT_NEAR(Movement->Velocity.X, 300.0, 0.5);
		// Asks for just 10 cm/s, but the true flag forces full speed. Accelerating from 300 gives
		// 368.3 after one frame; without acceleration it is 600 at once.
		Movement->RequestDirectMove(FVector(10.0, 0.0, 0.0), true);
		World.Tick();
		EXPECT_NEAR(Movement->Velocity.Size(), Case.bUseAcceleration ? 300.0 + 2048.0 / 30.0 : 600.0, 0.5) << "forced to the maximum speed";
		World.Tick(30);
		EXPECT_NEAR(Movement->Velocity.Size(), 0.0, 1e-6) << "a direct move lasts one frame";
	}
	// Path moves are movement input of at most unit length; the feet are the bottom of the capsule.
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// The vertical part is dropped before the length is limited: (3, 0, 4) becomes (3, 0, 0) and
	// then (1, 0, 0). Limiting first would leave 0.6 along X.
	Movement->RequestPathMove(FVector(3.0, 0.0, 4.0));
	EXPECT_TRUE(Character->GetPendingMovementInputVector().Equals(FVector(1.0, 0.0, 0.0), 1e-9));
	EXPECT_NEAR(Movement->GetActorFeetLocation().Z, 2.15, 0.3);
	EXPECT_FALSE(Movement->UseAccelerationForPathFollowing());
}

TEST_F(CharacterMovementTest, RootMotionOverridesTheVelocity)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	FRootMotionSource Dash;
	Dash.InstanceName = FName(TEXT("Dash"));
	Dash.Velocity = FVector(0.0, 300.0, 0.0);
	Dash.Duration = 0.5f;
	Movement->ApplyRootMotionSource(Dash);
	EXPECT_TRUE(Movement->CurrentRootMotion.HasOverrideVelocity());
	// 15 frames last exactly the source's 0.5 s, so 300 cm/s covers 150 cm and the source has
	// ended when the loop does.
	for (int32 Frame = 0; Frame < 15; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
	}
	EXPECT_NEAR(Character->GetActorLocation().X, 0.0, 1e-3) << "the input does not move it";
	EXPECT_NEAR(Character->GetActorLocation().Y, 150.0, 1.0);
	EXPECT_FALSE(Movement->CurrentRootMotion.HasActiveRootMotionSources()) << "the source ended after its duration";
	// Lets any remaining speed brake away, so the push below is measured from rest.
	World.Tick(30);

	// Additive: added for the move, taken off again afterwards.
	FRootMotionSource Push;
	Push.InstanceName = FName(TEXT("Push"));
	Push.Velocity = FVector(0.0, 0.0 - 60.0, 0.0);
	// No duration is set, so the push acts for the whole second below until it is removed by name.
	Push.AccumulateMode = ERootMotionAccumulateMode::Additive;
	Movement->ApplyRootMotionSource(Push);
	const double Y = Character->GetActorLocation().Y;
	World.Tick(30);
	EXPECT_NEAR(Character->GetActorLocation().Y, Y - 60.0, 1.0);
	// The character moved 60 cm, yet its own velocity reads zero because the push is not left in
	// it.
	EXPECT_NEAR(Movement->Velocity.Size(), 0.0, 1e-6);
	Movement->RemoveRootMotionSource(Push.InstanceName);

	// Animation root motion: the velocity scripts set, constrained by the mode.
	Movement->SetAnimRootMotionVelocity(FVector(120.0, 0.0, 500.0));
	EXPECT_TRUE(Movement->HasAnimRootMotion());
	// Falling is set just to query the constraint. No tick runs before walking is restored, so the
	// character does not actually fall.
	Movement->SetMovementMode(MOVE_Falling);
	Movement->Velocity = FVector(0.0, 0.0, -50.0);
	// X and Y come from the animation and Z from the current velocity, so the 500 upwards is
	// replaced by -50.
	EXPECT_TRUE(Movement->ConstrainAnimRootMotionVelocity(FVector(120.0, 0.0, 500.0), Movement->Velocity).Equals(FVector(120.0, 0.0, -50.0)))
		<< "a fall keeps its vertical speed";
	Movement->SetMovementMode(MOVE_Walking);
	const double X = Character->GetActorLocation().X;
	// On the ground the upward 500 has no effect, and 120 cm/s for one second carries the
	// character 120 cm.
	World.Tick(30);
	EXPECT_NEAR(Character->GetActorLocation().X - X, 120.0, 1.0);
	Movement->ClearAnimRootMotion();
	World.Tick(30);
	EXPECT_NEAR(Movement->Velocity.Size(), 0.0, 1e-6);
}

TEST_F(CharacterMovementTest, FlyingMovesInThreeDimensionsWithoutGravity)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 1000.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// The character spawns in mid-air, so the mode and the velocity are set by hand before the
	// first tick.
	Movement->SetMovementMode(MOVE_Flying);
	Movement->Velocity = FVector::ZeroVector;
	World.Tick(10);
	// Compared exactly: any gravity in ten frames would change the height.
	EXPECT_DOUBLE_EQ(Character->GetActorLocation().Z, 1000.0) << "hovers";
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Character->AddMovementInput(FVector(0.0, 1.0, 1.0).GetSafeNormal());
		World.Tick();
	}
	// Two seconds at 600 cm/s on the diagonal would give up to 848 cm per axis, so these bounds
	// leave ample room for acceleration.
	EXPECT_GT(Character->GetActorLocation().Z, 1200.0);
	EXPECT_GT(Character->GetActorLocation().Y, 200.0);
	// The limit applies to the whole diagonal velocity, not to each axis on its own.
	EXPECT_LE(Movement->Velocity.Size(), Movement->MaxFlySpeed + 1e-3);
}
