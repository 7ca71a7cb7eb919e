// Characters walking and falling on the collision scene: landing on a floor, walking at the walk
// speed, stopping at walls, stepping up ledges, walking off an edge, and jumping.
#include "Engine/Framework/FrameworkTestTypes.h"

#include "Engine/GameFramework/CharacterMovementComponent.h"

namespace
{
	class CharacterMovementTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FrameworkTest::RegisterClasses();
			Listener = NewObject<UFrameworkTestListener>();
			Listener->AddToRoot();
			// The floor: its top at z = 0, from x = -1000 to 1000.
			AddBlock(FVector(0.0, 0.0, -50.0), FVector(1000.0, 1000.0, 50.0));
		}

		AFrameworkTestBlock* AddBlock(const FVector& Center, const FVector& Extent)
		{
			const FTransform Transform(FRotator(0.0, 0.0, 0.0), Center);
			AFrameworkTestBlock* Block = World->SpawnActor<AFrameworkTestBlock>(nullptr, Transform);
			Block->Box->SetBoxExtent(Extent);
			return Block;
		}

		ACharacter* SpawnCharacter(const FVector& Location)
		{
			const FTransform Transform(FRotator(0.0, 0.0, 0.0), Location);
			ACharacter* Character = World->SpawnActor<ACharacter>(nullptr, Transform);
			Character->LandedDelegate.AddDynamic(Listener, &UFrameworkTestListener::OnLanded);
			return Character;
		}

		// Height of the capsule's bottom above the floor top.
		static double BottomAbove(const ACharacter* Character, double FloorTop)
		{
			return Character->GetActorLocation().Z - 88.0 - FloorTop;
		}

		void TearDown() override { Listener->RemoveFromRoot(); }
		int32 Landings() const { return Listener->Landings; }

		EngineTest::FTestWorld World;
		UFrameworkTestListener* Listener = nullptr;
	};
}

TEST_F(CharacterMovementTest, FallsAndLandsOnTheFloor)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 400.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	EXPECT_EQ(Movement->MovementMode, MOVE_Falling) << "nothing under the capsule at the start";
	World.Tick(3);
	EXPECT_LT(Movement->Velocity.Z, 0.0);
	EXPECT_LT(Character->GetActorLocation().Z, 400.0);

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
	while (Character->GetCharacterMovement()->IsFalling() && Frames < 200)
	{
		World.Tick();
		++Frames;
	}
	EXPECT_NEAR(Frames * EngineTest::FrameSeconds, 0.80, 0.07);
}

TEST_F(CharacterMovementTest, WalksAtTheWalkSpeedAndStopsWithoutInput)
{
	ACharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	ASSERT_EQ(Movement->MovementMode, MOVE_Walking) << "standing on the floor at the start";
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
	}
	EXPECT_NEAR(Movement->Velocity.X, Movement->MaxWalkSpeed, 1.0);
	EXPECT_LE(Movement->Velocity.Size(), Movement->MaxWalkSpeed + 1e-3);
	// One second at up to 600 cm/s, after accelerating.
	EXPECT_GT(Character->GetActorLocation().X, 500.0);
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
	EXPECT_LE(Location.X, 300.0 - 34.0 + 1e-3) << "never inside the wall";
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
		const double Y = Case.bClimbs ? 0.0 : 500.0;
		AddBlock(FVector(800.0, Y, Case.LedgeHeight / 2.0), FVector(500.0, 100.0, Case.LedgeHeight / 2.0));
		ACharacter* Character = SpawnCharacter(FVector(200.0, Y, 88.0 + 2.15));
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
			World.Tick();
		}
		if (Case.bClimbs)
		{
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
	ACharacter* Character = SpawnCharacter(FVector(900.0, 0.0, 88.0 + 2.15));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	bool bFell = false;
	for (int32 Frame = 0; Frame < 90; ++Frame)
	{
		Character->AddMovementInput(FVector(1.0, 0.0, 0.0));
		World.Tick();
		bFell = bFell || Movement->IsFalling();
	}
	EXPECT_TRUE(bFell);
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_EQ(Landings(), 1);
	EXPECT_NEAR(BottomAbove(Character, -300.0), 2.15, 0.5);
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
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		World.Tick();
		Apex = FMath::Max(Apex, BottomAbove(Character, 0.0));
	}
	// v^2 / 2g = 420^2 / 1960 = 90 cm.
	EXPECT_NEAR(Apex, 90.0, 8.0);
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_EQ(Landings(), 1);
}

TEST_F(CharacterMovementTest, SimulatedProxiesDoNotMoveThemselves)
{
	ACharacter* Proxy = SpawnCharacter(FVector(0.0, 0.0, 400.0));
	Proxy->SetRole(ROLE_SimulatedProxy);
	ACharacter* Owned = SpawnCharacter(FVector(200.0, 0.0, 400.0));
	Owned->SetRole(ROLE_AutonomousProxy);
	World.Tick(30);
	EXPECT_DOUBLE_EQ(Proxy->GetActorLocation().Z, 400.0) << "replication places a simulated proxy";
	EXPECT_LT(Owned->GetActorLocation().Z, 400.0) << "the owning client moves its own character";
}
