// Scene components: world transforms through attachment, the attachment rules, and refused
// attachment cycles.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"

#include <gtest/gtest.h>

#include <vector>

// Checks transforms and attachment on a small tree: an actor whose root carries one child, set 100
// units out along X. Each test builds a world, spawns such actors, moves, attaches or destroys
// parts of them, and compares world and relative locations within a tolerance. The child counts
// the transform updates it hears, so propagation itself can be seen as well as its result. The
// last test listens to the TransformUpdated events of both components to check their order, flags
// and timing.
class UTransformProbeComponent : public USceneComponent
{
	KCLASS(UTransformProbeComponent, USceneComponent)

public:
	// Only ever grows, so a test reads it before a move and compares afterwards.
	int32 Updates = 0;

protected:
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport) override { ++Updates; }
};

class ASceneTestActor : public AActor
{
	KCLASS(ASceneTestActor, AActor)

public:
	// The root is in place before the child attaches to it. The child's offset is relative, so it
	// holds wherever the actor spawns: an unrotated actor at (0, 0, 10) has its child at (100, 0,
	// 10).
	ASceneTestActor()
	{
		Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
		SetRootComponent(Root);
		Child = CreateDefaultSubobject<UTransformProbeComponent>(TEXT("Child"));
		Child->SetupAttachment(Root);
		Child->SetRelativeLocation(FVector(100.0, 0.0, 0.0));
	}

	USceneComponent* Root = nullptr;
	UTransformProbeComponent* Child = nullptr;
};

namespace
{
	// The tolerance absorbs rounding from the rotation maths, where a quarter turn need not give
	// an exact zero. EXPECT rather than ASSERT lets all three axes report in one run.
	void ExpectVector(const FVector& Actual, const FVector& Expected, const char* What)
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-6) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-6) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-6) << What;
	}

	class SceneComponentTest : public ::testing::Test
	{
	protected:
		// Runs after the test body has returned, so the body's local world is already gone when
		// the collection starts.
		void TearDown() override { CollectGarbage(); }
	};

	TEST_F(SceneComponentTest, ChildFollowsTheActorTransform)
	{
		EngineTest::FTestWorld World;
		const FTransform Spawn(FRotator(0.0, 90.0, 0.0), FVector(10.0, 20.0, 30.0));
		ASceneTestActor* Actor = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), Spawn);
		ExpectVector(Actor->GetActorLocation(), FVector(10.0, 20.0, 30.0), "spawn location");
		// Yaw 90 turns the child's +X offset into +Y.
		ExpectVector(Actor->Child->GetComponentLocation(), FVector(10.0, 120.0, 30.0), "child after spawn");

		// Spawning may already have raised updates, so only growth from here is checked, not an
		// exact count.
		const int32 UpdatesBefore = Actor->Child->Updates;
		// Only the location changes. The yaw stays, so the child's offset still points along +Y
		// and it lands at (0, 100, 0).
		Actor->SetActorLocation(FVector(0.0, 0.0, 0.0));
		ExpectVector(Actor->Child->GetComponentLocation(), FVector(0.0, 100.0, 0.0), "child after move");
		EXPECT_GT(Actor->Child->Updates, UpdatesBefore) << "children hear about their parent's move";

		// The parent stands at the origin and the target lies on its yaw axis, so undoing the
		// parent's rotation leaves (0, 0, 50) unchanged.
		Actor->Child->SetWorldLocation(FVector(0.0, 0.0, 50.0));
		ExpectVector(Actor->Child->GetRelativeLocation(), FVector(0.0, 0.0, 50.0), "world location back to relative");
		ExpectVector(Actor->GetActorForwardVector(), FVector(0.0, 1.0, 0.0), "forward after yaw 90");
	}

	TEST_F(SceneComponentTest, AttachmentRulesTable)
	{
		struct FCase
		{
			const char* Name;
			FAttachmentTransformRules Rules;
			FVector ExpectedWorld;
			FVector ExpectedRelative;
		};
		// The parent stands at x = 100 and the other actor at x = 5. Keeping the world location
		// gives a relative 5 - 100 = -95, keeping the relative one gives 100 + 5 = 105, and
		// snapping drops the offset altogether.
		const FCase Cases[] = {
			{"keep world", FAttachmentTransformRules::KeepWorldTransform, FVector(5.0, 0.0, 0.0), FVector(-95.0, 0.0, 0.0)},
			{"keep relative", FAttachmentTransformRules::KeepRelativeTransform, FVector(105.0, 0.0, 0.0), FVector(5.0, 0.0, 0.0)},
			{"snap to target", FAttachmentTransformRules::SnapToTargetIncludingScale, FVector(100.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0)},
		};
		for (const FCase& Case : Cases)
		{
			// A fresh world for each case, so no actor of an earlier case is present.
			EngineTest::FTestWorld World;
			ASceneTestActor* Parent = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FTransform(FVector(100.0, 0.0, 0.0)));
			ASceneTestActor* Other = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FTransform(FVector(5.0, 0.0, 0.0)));
			Other->AttachToActor(Parent, Case.Rules);
			ExpectVector(Other->GetActorLocation(), Case.ExpectedWorld, Case.Name);
			// Before attaching, the root has no parent and its relative location equals its world
			// location. That is where the 5 in the "keep relative" case comes from.
			ExpectVector(Other->GetRootComponent()->GetRelativeLocation(), Case.ExpectedRelative, Case.Name);
			EXPECT_EQ(Other->GetAttachParentActor(), Parent) << Case.Name;

			// Detaching does not bring back the old place: after "snap to target" the actor stays
			// at x = 100 and does not return to 5.
			Other->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
			ExpectVector(Other->GetActorLocation(), Case.ExpectedWorld, Case.Name);
			EXPECT_EQ(Other->GetAttachParentActor(), nullptr) << Case.Name;
		}
	}

	TEST_F(SceneComponentTest, AttachmentCyclesAreRefused)
	{
		EngineTest::FTestWorld World;
		ASceneTestActor* Actor = World->SpawnActor<ASceneTestActor>();
		FScopedLogCapture Capture(false);
		// The child already hangs below the root, so this link would close a loop in which a walk
		// up the parents never ends.
		EXPECT_FALSE(Actor->Root->AttachToComponent(Actor->Child, FAttachmentTransformRules::KeepWorldTransform));
		// The shortest possible cycle: a component as its own parent.
		EXPECT_FALSE(Actor->Root->AttachToComponent(Actor->Root, FAttachmentTransformRules::KeepWorldTransform));
		// A refused call must leave the existing links as they were, with the root on top and the
		// child still below it.
		EXPECT_EQ(Actor->Root->GetAttachParent(), nullptr);
		EXPECT_EQ(Actor->Child->GetAttachParent(), Actor->Root);
		EXPECT_TRUE(Actor->Child->IsAttachedTo(Actor->Root));
		EXPECT_TRUE(Capture.Contains(TEXT("cycle")));
	}

	TEST_F(SceneComponentTest, DestroyingAParentKeepsChildrenWhereTheyAre)
	{
		EngineTest::FTestWorld World;
		ASceneTestActor* Actor = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FTransform(FVector(0.0, 0.0, 10.0)));
		UTransformProbeComponent* Child = Actor->Child;
		// The root goes but the actor stays. The child loses its parent, so its relative offset of
		// (100, 0, 0) has to be turned into the full world location (100, 0, 10).
		Actor->Root->DestroyComponent();
		EXPECT_EQ(Child->GetAttachParent(), nullptr);
		ExpectVector(Child->GetComponentLocation(), FVector(100.0, 0.0, 10.0), "child keeps its world location");
		EXPECT_EQ(Actor->GetRootComponent(), nullptr);
		EXPECT_FALSE(Actor->SetActorLocation(FVector::ZeroVector)) << "no root: the actor cannot move";
	}

	TEST_F(SceneComponentTest, CollectedComponentLeavesTheAttachmentTree)
	{
		EngineTest::FTestWorld World;
		ASceneTestActor* Actor = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FTransform(FVector(0.0, 0.0, 10.0)));
		USceneComponent* Root = Actor->Root;
		// Marking alone frees nothing; the collection below does. This path never calls
		// DestroyComponent, so the parent's child list has to be cleared without it.
		Actor->Child->MarkAsGarbage();
		CollectGarbage();
		EXPECT_TRUE(Root->GetAttachChildren().IsEmpty());
		Actor->SetActorLocation(FVector(1.0, 2.0, 3.0)); // walks the children: must not reach the freed one
		ExpectVector(Actor->GetActorLocation(), FVector(1.0, 2.0, 3.0), "root still moves");
	}

	// One heard transform update: who, how, and where the child stood at that moment.
	struct FHeardUpdate
	{
		USceneComponent* Component = nullptr;
		EUpdateTransformFlags Flags = EUpdateTransformFlags::None;
		ETeleportType Teleport = ETeleportType::None;
		// Read from the child when the event fires, whichever component raised it. A value from
		// before the move would show that the event came too early.
		FVector ChildLocation;
	};

	TEST_F(SceneComponentTest, TransformUpdatedIsRaisedForTheMovedComponentAndEachDescendantAfterTheyAllMoved)
	{
		EngineTest::FTestWorld World;
		ASceneTestActor* Actor = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FTransform(FVector(0.0, 0.0, 10.0)));
		std::vector<FHeardUpdate> Heard;
		const auto Listen = [&](USceneComponent* UpdatedComponent, EUpdateTransformFlags Flags, ETeleportType Teleport)
		{ Heard.push_back({UpdatedComponent, Flags, Teleport, Actor->Child->GetComponentLocation()}); };
		Actor->Root->TransformUpdated.AddLambda(Listen);
		Actor->Child->TransformUpdated.AddLambda(Listen);

		// A teleport type other than the default, so the checks below can tell that it was handed
		// down to the child and not just left at None.
		Actor->SetActorLocation(FVector(0.0, 0.0, 50.0), false, nullptr, ETeleportType::TeleportPhysics);
		// Fatal on a mismatch, because both entries are indexed below.
		ASSERT_EQ(Heard.size(), 2u);
		// The child first (its parent moved it), then the root; both see the child already moved.
		EXPECT_EQ(Heard[0].Component, Actor->Child);
		EXPECT_EQ(Heard[0].Flags, EUpdateTransformFlags::PropagateFromParent);
		EXPECT_EQ(Heard[1].Component, Actor->Root);
		EXPECT_EQ(Heard[1].Flags, EUpdateTransformFlags::None);
		for (const FHeardUpdate& Update : Heard)
		{
			EXPECT_EQ(Update.Teleport, ETeleportType::TeleportPhysics);
			ExpectVector(Update.ChildLocation, FVector(100.0, 0.0, 50.0), "child location heard");
		}

		// Moving only the child raises only the child's event.
		Heard.clear();
		// The root stands at (0, 0, 50), so the new offset puts the child at (0, 30, 50).
		Actor->Child->SetRelativeLocation(FVector(0.0, 30.0, 0.0));
		ASSERT_EQ(Heard.size(), 1u);
		EXPECT_EQ(Heard[0].Component, Actor->Child);
		EXPECT_EQ(Heard[0].Teleport, ETeleportType::None);
		ExpectVector(Heard[0].ChildLocation, FVector(0.0, 30.0, 50.0), "child's own move");

		// A listener that detaches the child while hearing about it leaves the tree consistent.
		Heard.clear();
		// Removes the recording listener, so the child's event now only detaches it. The root's
		// listener stays.
		Actor->Child->TransformUpdated.Clear();
		Actor->Child->TransformUpdated.AddLambda([&](USceneComponent* UpdatedComponent, EUpdateTransformFlags, ETeleportType)
			{ UpdatedComponent->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform); });
		// The child is carried from z = 50 to z = 0 before its event fires, so detaching with its
		// world transform kept leaves it at (0, 30, 0).
		Actor->SetActorLocation(FVector(0.0, 0.0, 0.0));
		EXPECT_EQ(Actor->Child->GetAttachParent(), nullptr);
		ExpectVector(Actor->Child->GetComponentLocation(), FVector(0.0, 30.0, 0.0), "detached where it was moved to");
		Actor->SetActorLocation(FVector(500.0, 0.0, 0.0));
		ExpectVector(Actor->Child->GetComponentLocation(), FVector(0.0, 30.0, 0.0), "no longer follows");
	}
}
