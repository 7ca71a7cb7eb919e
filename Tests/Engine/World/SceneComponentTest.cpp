// Scene components: world transforms through attachment, the attachment rules, and refused
// attachment cycles.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"

#include <gtest/gtest.h>

class UTransformProbeComponent : public USceneComponent
{
	KCLASS(UTransformProbeComponent, USceneComponent)

public:
	int32 Updates = 0;

protected:
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport) override { ++Updates; }
};

class ASceneTestActor : public AActor
{
	KCLASS(ASceneTestActor, AActor)

public:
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
	void ExpectVector(const FVector& Actual, const FVector& Expected, const char* What)
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-6) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-6) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-6) << What;
	}

	class SceneComponentTest : public ::testing::Test
	{
	protected:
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

		const int32 UpdatesBefore = Actor->Child->Updates;
		Actor->SetActorLocation(FVector(0.0, 0.0, 0.0));
		ExpectVector(Actor->Child->GetComponentLocation(), FVector(0.0, 100.0, 0.0), "child after move");
		EXPECT_GT(Actor->Child->Updates, UpdatesBefore) << "children hear about their parent's move";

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
		const FCase Cases[] = {
			{"keep world", FAttachmentTransformRules::KeepWorldTransform, FVector(5.0, 0.0, 0.0), FVector(-95.0, 0.0, 0.0)},
			{"keep relative", FAttachmentTransformRules::KeepRelativeTransform, FVector(105.0, 0.0, 0.0), FVector(5.0, 0.0, 0.0)},
			{"snap to target", FAttachmentTransformRules::SnapToTargetIncludingScale, FVector(100.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0)},
		};
		for (const FCase& Case : Cases)
		{
			EngineTest::FTestWorld World;
			ASceneTestActor* Parent = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FTransform(FVector(100.0, 0.0, 0.0)));
			ASceneTestActor* Other = World->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FTransform(FVector(5.0, 0.0, 0.0)));
			Other->AttachToActor(Parent, Case.Rules);
			ExpectVector(Other->GetActorLocation(), Case.ExpectedWorld, Case.Name);
			ExpectVector(Other->GetRootComponent()->GetRelativeLocation(), Case.ExpectedRelative, Case.Name);
			EXPECT_EQ(Other->GetAttachParentActor(), Parent) << Case.Name;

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
		EXPECT_FALSE(Actor->Root->AttachToComponent(Actor->Child, FAttachmentTransformRules::KeepWorldTransform));
		EXPECT_FALSE(Actor->Root->AttachToComponent(Actor->Root, FAttachmentTransformRules::KeepWorldTransform));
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
		Actor->Child->MarkAsGarbage();
		CollectGarbage();
		EXPECT_TRUE(Root->GetAttachChildren().IsEmpty());
		Actor->SetActorLocation(FVector(1.0, 2.0, 3.0)); // walks the children: must not reach the freed one
		ExpectVector(Actor->GetActorLocation(), FVector(1.0, 2.0, 3.0), "root still moves");
	}
}
