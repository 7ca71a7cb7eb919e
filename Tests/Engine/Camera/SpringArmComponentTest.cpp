// The spring arm: pull-back and offsets, the collision probe, location and rotation lag (with and
// without sub-steps, the lag clamp and the physics delta-time clamp), and children at its end.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Camera/CameraComponent.h"
#include "Engine/Camera/SpringArmComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"

#include <gtest/gtest.h>

using EngineTest::FTestWorld;

namespace
{
	// A spring arm with a camera attached to its end socket, on a fresh actor or on one handed in.
	// Tests set the arm's fields, move or turn the owner, then call Tick and read End.
	class FArm
	{
	public:
		explicit FArm(UWorld* World, AActor* InOwner = nullptr)
		{
			Owner = InOwner ? InOwner : World->SpawnActor<AActor>();
			Arm = NewObject<USpringArmComponent>(Owner);
			// A fresh actor has no root, so the arm becomes the root and turning the owner turns
			// the arm itself. An owner that has a root, such as a wall or a pawn, keeps it and
			// carries the arm as a child.
			if (Owner->GetRootComponent())
			{
				Arm->SetupAttachment(Owner->GetRootComponent());
			}
			else
			{
				Owner->SetRootComponent(Arm);
			}
			Arm->RegisterComponent();
			Camera = NewObject<UCameraComponent>(Owner);
			Camera->SetupAttachment(Arm, USpringArmComponent::SocketName);
			Camera->RegisterComponent();
		}
		// Ticks the component directly, not through the world, so a test chooses the exact delta
		// time and knows how many updates have run.
		void Tick(float DeltaTime) { Arm->TickComponent(DeltaTime, LEVELTICK_All, nullptr); }
		FVector End() const { return Arm->GetSocketTransform(USpringArmComponent::SocketName).GetLocation(); }

		AActor* Owner = nullptr;
		USpringArmComponent* Arm = nullptr;
		UCameraComponent* Camera = nullptr;
	};

	// Extent is a half size, so the wall's face lies at its location plus or minus the extent. The
	// BlockAll profile is what lets the probe hit it.
	AActor* SpawnWall(UWorld* World, const FVector& Location, const FVector& Extent)
	{
		AActor* Wall = World->SpawnActor<AActor>();
		UBoxComponent* Box = NewObject<UBoxComponent>(Wall);
		Box->SetBoxExtent(Extent);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Wall->SetRootComponent(Box);
		Box->RegisterComponent();
		Wall->SetActorLocation(Location);
		return Wall;
	}
}

TEST(SpringArmComponentTest, TheEndSitsTheArmLengthBackWithItsOffsetsAndCarriesTheCamera)
{
	FTestWorld World;
	FArm Arm(World.Get());
	Arm.Arm->TargetArmLength = 300.f;
	Arm.Arm->SocketOffset = FVector(0.0, 50.0, 0.0);
	Arm.Arm->TargetOffset = FVector(0.0, 0.0, 100.0);
	Arm.Owner->SetActorRotation(FRotator(0.0, 90.0, 0.0));
	Arm.Tick(1.f / 30.f);
	// Facing +Y: pulled back along -Y, the socket offset turned to -X, the target offset in world space.
	EXPECT_TRUE(Arm.End().Equals(FVector(-50.0, -300.0, 100.0), 1e-3)) << *Arm.End().ToString();
	EXPECT_TRUE(Arm.Camera->GetComponentLocation().Equals(Arm.End(), 1e-3)) << "the camera at the end follows it";
	EXPECT_TRUE(Arm.Camera->GetComponentRotation().Equals(FRotator(0.0, 90.0, 0.0), 1e-3));
	// The collision test is on by default, but this world holds nothing to hit, so no fix is
	// reported.
	EXPECT_FALSE(Arm.Arm->IsCollisionFixApplied());
	EXPECT_TRUE(Arm.Arm->DoesSocketExist(USpringArmComponent::SocketName));
	EXPECT_FALSE(Arm.Arm->DoesSocketExist(FName(TEXT("Other"))));
}

TEST(SpringArmComponentTest, TheProbeStopsTheEndAtAWallButNotAtTheOwnersOwnGeometry)
{
	FTestWorld World;
	FArm Arm(World.Get());
	Arm.Arm->TargetArmLength = 300.f;
	Arm.Arm->ProbeSize = 12.f;
	// Face at x = -190: the probe sphere's centre stops 12 units in front of it.
	SpawnWall(World.Get(), FVector(-200.0, 0.0, 0.0), FVector(10.0, 500.0, 500.0));
	Arm.Tick(1.f / 30.f);
	// The tolerance is looser than for the unobstructed arm, because this position comes from a
	// sweep and not from plain arithmetic.
	EXPECT_NEAR(Arm.End().X, -178.0, 0.05) << *Arm.End().ToString();
	EXPECT_TRUE(Arm.Arm->IsCollisionFixApplied());
	// The unfixed position still reports where the end would be with no wall in the way, the full
	// 300 units back.
	EXPECT_TRUE(Arm.Arm->GetUnfixedCameraPosition().Equals(FVector(-300.0, 0.0, 0.0), 1e-3));
	EXPECT_NEAR(Arm.Camera->GetComponentLocation().X, -178.0, 0.05);

	// The change takes effect with the next tick, which works out the end afresh.
	Arm.Arm->bDoCollisionTest = false;
	Arm.Tick(1.f / 30.f);
	EXPECT_TRUE(Arm.End().Equals(FVector(-300.0, 0.0, 0.0), 1e-3)) << "without the test the wall is ignored";

	// The owner's own box is ignored by the probe.
	FTestWorld Other;
	// A second world keeps the first wall out of the way. The box reaches 200 units around the
	// arm's origin, so a 300 unit arm has to pass through the owner's own geometry to get out.
	AActor* Owner = SpawnWall(Other.Get(), FVector(0.0, 0.0, 0.0), FVector(200.0, 200.0, 200.0));
	FArm Inside(Other.Get(), Owner);
	Inside.Arm->TargetArmLength = 300.f;
	Inside.Tick(1.f / 30.f);
	EXPECT_TRUE(Inside.End().Equals(FVector(-300.0, 0.0, 0.0), 1e-3)) << *Inside.End().ToString();
	EXPECT_FALSE(Inside.Arm->IsCollisionFixApplied());
}

TEST(SpringArmComponentTest, LocationLagFollowsInSubStepsAndIsClamped)
{
	struct FRow
	{
		const char* Label;
		bool bSubstepping;
		// Zero means no limit: the rows that leave it at 0 may lag by any distance.
		float MaxDistance;
		bool bClampToPhysics;
		double Move;
		float DeltaTime;
		double ExpectedX;
	};
	// One step covers delta time times speed of the remaining way: 10 / 30 is a third, so a move
	// of 100 gives 33.33. Two steps towards a target that itself moves halfway each time give only
	// 23.61.
	const FRow Rows[] = {
		// Two sub-steps of 1/60 s at speed 10: the target at 50 then 100; 50/6, then 8.33 + (100 - 8.33)/6.
		{"sub-stepped", true, 0.f, false, 100.0, 1.f / 30.f, 50.0 / 6.0 + (100.0 - 50.0 / 6.0) / 6.0},
		{"one step", false, 0.f, false, 100.0, 1.f / 30.f, 100.0 / 3.0},
		// Lagging 133 behind the origin is cut to 50.
		{"lag clamp", false, 50.f, false, 200.0, 1.f / 30.f, 150.0},
		// A 0.1 s frame at speed 10 would jump all the way; clamped to 1/30 s it covers a third.
		{"unclamped long frame", false, 0.f, false, 90.0, 0.1f, 90.0},
		{"physics delta clamp", false, 0.f, true, 90.0, 0.1f, 30.0},
	};
	for (const FRow& Row : Rows)
	{
		FTestWorld World;
		FArm Arm(World.Get());
		// With no arm length the end coincides with the lagged origin, so its X shows the lag
		// directly.
		Arm.Arm->TargetArmLength = 0.f;
		Arm.Arm->bDoCollisionTest = false;
		Arm.Arm->bEnableCameraLag = true;
		Arm.Arm->CameraLagSpeed = 10.f;
		Arm.Arm->bUseCameraLagSubstepping = Row.bSubstepping;
		Arm.Arm->CameraLagMaxDistance = Row.MaxDistance;
		Arm.Arm->bClampToMaxPhysicsDeltaTime = Row.bClampToPhysics;
		// The first tick settles the lagged location at the origin. The measured tick then starts
		// from a known place, which the assertion confirms before the owner moves.
		Arm.Tick(1.f / 30.f);
		ASSERT_TRUE(Arm.End().Equals(FVector::ZeroVector, 1e-6)) << Row.Label;
		Arm.Owner->SetActorLocation(FVector(Row.Move, 0.0, 0.0));
		Arm.Tick(Row.DeltaTime);
		EXPECT_NEAR(Arm.End().X, Row.ExpectedX, 1e-3) << Row.Label;
	}
}

TEST(SpringArmComponentTest, RotationLagTurnsTheArmBehindItsTarget)
{
	struct FRow
	{
		const char* Label;
		bool bSubstepping;
		// The sub-stepped row comes to 21.25 degrees, less than the 30 of a single step, since the
		// first sub-step aims only at 45.
		double ExpectedYaw;
	};
	// Speed 10 over 1/30 s: a third of the turn at once, or 45/6 then 7.5 + (90 - 7.5)/6 in two sub-steps.
	const FRow Rows[] = {{"one step", false, 30.0}, {"sub-stepped", true, 7.5 + 82.5 / 6.0}};
	for (const FRow& Row : Rows)
	{
		FTestWorld World;
		FArm Arm(World.Get());
		// A length is needed here, unlike in the location test, so that the lagged rotation also
		// shows in where the end is.
		Arm.Arm->TargetArmLength = 100.f;
		Arm.Arm->bDoCollisionTest = false;
		Arm.Arm->bEnableCameraRotationLag = true;
		Arm.Arm->CameraRotationLagSpeed = 10.f;
		Arm.Arm->bUseCameraLagSubstepping = Row.bSubstepping;
		Arm.Tick(1.f / 30.f);
		Arm.Owner->SetActorRotation(FRotator(0.0, 90.0, 0.0));
		Arm.Tick(1.f / 30.f);
		const FRotator EndRotation = Arm.Arm->GetSocketTransform(USpringArmComponent::SocketName).Rotator();
		EXPECT_NEAR(EndRotation.Yaw, Row.ExpectedYaw, 1e-3) << Row.Label;
		// The arm is pulled back along the lagged rotation and not along the owner's: at 30
		// degrees the end is near (-86.6, -50, 0), although the owner already faces 90.
		const FVector Expected = -FRotator(0.0, Row.ExpectedYaw, 0.0).Vector() * 100.0;
		EXPECT_TRUE(Arm.End().Equals(Expected, 1e-3)) << Row.Label << ": " << *Arm.End().ToString();
	}
}

TEST(SpringArmComponentTest, WithPawnControlRotationTheArmLooksAlongTheViewAndKeepsAxesItDoesNotInherit)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	APawn* Pawn = World->SpawnActor<APawn>();
	USceneComponent* Root = NewObject<USceneComponent>(Pawn);
	// The pawn gets its root before the arm is made, so the arm attaches to it and does not become
	// the root itself.
	Pawn->SetRootComponent(Root);
	Root->RegisterComponent();
	Controller->Possess(Pawn);
	Controller->SetControlRotation(FRotator(-30.0, 45.0, 0.0));
	FArm Arm(World.Get(), Pawn);
	Arm.Arm->bUsePawnControlRotation = true;
	// No tick is needed: the target rotation is worked out when asked for, from the control
	// rotation of the possessing controller.
	EXPECT_TRUE(Arm.Arm->GetTargetRotation().Equals(FRotator(-30.0, 45.0, 0.0)));
	Arm.Arm->bInheritPitch = false;
	Arm.Arm->SetRelativeRotation(FRotator(-10.0, 0.0, 0.0));
	// Pitch now comes from the arm's own relative rotation, while yaw still follows the
	// controller. The pawn's root is not turned, so relative and world pitch agree.
	EXPECT_TRUE(Arm.Arm->GetTargetRotation().Equals(FRotator(-10.0, 45.0, 0.0)));
}
