// Teleports against the real collision scene: the pawn mixin's TryTeleportTo and the world library's
// FindTeleportSpot take a free spot as it is, push a slightly blocked one out to the nearest free
// spot, and refuse a spot wedged in geometry; the head offset of the pawn mixin.
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/ScriptMixinLibraries/GX_PawnScriptMixinLibrary.h"
#include "KestruneGame/World/GX_WorldFunctionLibrary.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// A floor with a block standing on it (X 200..400, Y -100..100, Z 0..300) and, around X = -500, a
	// shaft 50 wide between two walls 600 long and 600 high: too narrow for the capsule (radius 34).
	class FTeleportScene
	{
	public:
		FTeleportScene() : Scene(World)
		{
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(1000.0, 1000.0));
			Scene.Step(FVector(300.0, 0.0, 0.0), FVector2D(100.0, 100.0), 300.0);
			Scene.Wall(FVector(-500.0, -35.0, 0.0), 600.0, 600.0, 20.0);
			Scene.Wall(FVector(-500.0, 35.0, 0.0), 600.0, 600.0, 20.0);
			Character = World->SpawnActor<AGX_CharacterBase>(FVector(0.0, -400.0, 200.0), FRotator(0.0, 0.0, 0.0));
		}

		bool IsFree(const FVector& Location) const
		{
			return !World->EncroachingBlockingGeometry(Character, Location, FRotator(0.0, 0.0, 0.0));
		}

		FTestWorld World;
		FTestSceneBuilder Scene;
		AGX_CharacterBase* Character = nullptr;
	};
}

TEST(Teleport, AFreeSpotIsTakenAsItIs)
{
	FTeleportScene Scene;
	ASSERT_NE(Scene.Character, nullptr);
	const FVector Free(0.0, 150.0, 120.0);
	ASSERT_TRUE(Scene.IsFree(Free));
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::TryTeleportTo(Scene.Character, Free, FRotator(0.0, 90.0, 0.0), false, false));
	EXPECT_TRUE(Scene.Character->GetActorLocation().Equals(Free, 1e-6));
	EXPECT_NEAR(Scene.Character->GetActorRotation().Yaw, 90.0, 1e-4);
}

TEST(Teleport, ASlightlyBlockedSpotMovesToTheNearestFreeOne)
{
	FTeleportScene Scene;
	ASSERT_NE(Scene.Character, nullptr);
	// The capsule (radius 34) would reach 44 into the block's -X face.
	const FVector Blocked(210.0, 0.0, 150.0);
	ASSERT_FALSE(Scene.IsFree(Blocked));

	// A test run says yes but moves nothing.
	const FVector Before = Scene.Character->GetActorLocation();
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::TryTeleportTo(Scene.Character, Blocked, FRotator(0.0, 0.0, 0.0), true, false));
	EXPECT_TRUE(Scene.Character->GetActorLocation().Equals(Before, 1e-6));

	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::TryTeleportTo(Scene.Character, Blocked, FRotator(0.0, 0.0, 0.0), false, false));
	const FVector Landed = Scene.Character->GetActorLocation();
	EXPECT_TRUE(Scene.IsFree(Landed)) << *Landed.ToString();
	EXPECT_LT(FVector::Dist(Landed, Blocked), 2.0 * 88.0) << *Landed.ToString();
	EXPECT_LE(Landed.X, 200.0 - 34.0 + 1e-3) << "stays on the near side of the block: " << *Landed.ToString();

	// The world library gives the same spot without moving anything.
	FVector Spot = Blocked;
	EXPECT_TRUE(UGX_WorldFunctionLibrary::FindTeleportSpot(Scene.Character, Spot, FRotator(0.0, 0.0, 0.0), Scene.World.Get()));
	EXPECT_TRUE(Spot.Equals(Landed, 1e-6)) << *Spot.ToString();
}

TEST(Teleport, ASpotInsideABlockIsPushedOutOfIt)
{
	FTeleportScene Scene;
	ASSERT_NE(Scene.Character, nullptr);
	const FVector Inside(300.0, 40.0, 150.0);
	ASSERT_FALSE(Scene.IsFree(Inside));
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::TryTeleportTo(Scene.Character, Inside, FRotator(0.0, 0.0, 0.0), false, false));
	const FVector Landed = Scene.Character->GetActorLocation();
	EXPECT_TRUE(Scene.IsFree(Landed)) << *Landed.ToString();
	EXPECT_LT(FVector::Dist(Landed, Inside), 250.0) << *Landed.ToString();
}

TEST(Teleport, ASpotWedgedBetweenWallsIsRefusedUnlessUnchecked)
{
	FTeleportScene Scene;
	ASSERT_NE(Scene.Character, nullptr);
	const FVector Buried(-500.0, 0.0, 300.0);
	ASSERT_FALSE(Scene.IsFree(Buried));
	const FVector Before = Scene.Character->GetActorLocation();
	EXPECT_FALSE(UGX_PawnScriptMixinLibrary::TryTeleportTo(Scene.Character, Buried, FRotator(0.0, 0.0, 0.0), false, false));
	EXPECT_TRUE(Scene.Character->GetActorLocation().Equals(Before, 1e-6));
	FVector Spot = Buried;
	EXPECT_FALSE(UGX_WorldFunctionLibrary::FindTeleportSpot(Scene.Character, Spot, FRotator(0.0, 0.0, 0.0), Scene.Character));
	EXPECT_TRUE(Spot.Equals(Buried, 1e-9)) << "a failed search leaves the location alone";

	// Without the check the pawn goes where it is told.
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::TryTeleportTo(Scene.Character, Buried, FRotator(0.0, 0.0, 0.0), false, true));
	EXPECT_TRUE(Scene.Character->GetActorLocation().Equals(Buried, 1e-6));
}

TEST(Teleport, NeutralAnswersWithoutAPawnOrWorld)
{
	FTeleportScene Scene;
	FVector Spot(-500.0, 0.0, 300.0);
	EXPECT_FALSE(UGX_PawnScriptMixinLibrary::TryTeleportTo(nullptr, Spot, FRotator(0.0, 0.0, 0.0), false, true));
	EXPECT_FALSE(UGX_WorldFunctionLibrary::FindTeleportSpot(Scene.Character, Spot, FRotator(0.0, 0.0, 0.0), nullptr));
	EXPECT_TRUE(Spot.Equals(FVector(-500.0, 0.0, 300.0), 1e-9));
	// An actor without query collision encroaches nothing.
	Scene.Character->GetCapsuleComponent()->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	EXPECT_TRUE(UGX_WorldFunctionLibrary::FindTeleportSpot(Scene.Character, Spot, FRotator(0.0, 0.0, 0.0), Scene.World.Get()));
	EXPECT_TRUE(Spot.Equals(FVector(-500.0, 0.0, 300.0), 1e-9));
}

TEST(PawnMixin, HeadOffsetOfCharacterBasesOnly)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	ACharacter* Plain = World->SpawnActor<ACharacter>();
	ASSERT_TRUE(Character && Plain);
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::GetCharacterHeadOffset(Character).IsZero());
	Character->CharacterHeadOffset = FVector(0.0, 0.0, 72.0);
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::GetCharacterHeadOffset(Character).Equals(FVector(0.0, 0.0, 72.0), 1e-9));
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::GetCharacterHeadOffset(Plain).IsZero());
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::GetCharacterHeadOffset(nullptr).IsZero());
	Character->Destroy();
	EXPECT_TRUE(UGX_PawnScriptMixinLibrary::GetCharacterHeadOffset(Character).IsZero());
}
