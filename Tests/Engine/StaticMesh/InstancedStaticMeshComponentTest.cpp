// Instanced meshes: one body per instance that answers traces at the instance's place, per-body
// collision settings, empty slots for instances scaled to nothing, the component's settings reaching
// every instance body, renumbering on removal; the hierarchical component's instance tree.
#include "Engine/EngineTestHelpers.h"
#include "Engine/StaticMesh/StaticMeshTestHelpers.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/StaticMesh/FoliageInstancedStaticMeshComponent.h"
#include "Engine/StaticMesh/HierarchicalInstancedStaticMeshComponent.h"
#include "Engine/StaticMesh/InstancedStaticMeshComponent.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
	using StaticMeshTest::MakeCubeMesh;
	using StaticMeshTest::Trace;

	// A trace along X through the instance spot at Y (instances stand 300 apart along Y).
	FHitResult TraceAtY(UWorld* World, double Y)
	{
		// The ray stays at height 0 and spans X from -500 to 500. An instance moved up by 1000, or
		// standing at X 1000, is therefore missed even when its Y matches.
		return Trace(World, FVector(-500.0, Y, 0.0), FVector(500.0, Y, 0.0), true);
	}

	template <class ComponentType>
	ComponentType* MakeInstanced(EngineTest::FTestWorld& World, AActor*& OutActor)
	{
		// The component is returned unregistered on purpose: the caller decides whether instances
		// are added before or after registration. It also becomes the actor's root, so moving the
		// actor moves the instances.
		OutActor = World->SpawnActor<AActor>();
		ComponentType* Component = NewObject<ComponentType>(OutActor, ComponentType::StaticClass());
		OutActor->SetRootComponent(Component);
		// 50 is half the cube's edge, so an unscaled instance reaches from -50 to 50 around its
		// place.
		Component->SetStaticMesh(MakeCubeMesh(World.Get(), 50.f));
		return Component;
	}

	TEST(InstancedStaticMeshComponent, EachInstanceHasABodyAtItsPlace)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = nullptr;
		UInstancedStaticMeshComponent* Component = MakeInstanced<UInstancedStaticMeshComponent>(World, Actor);
		Component->AddInstance(FTransform(FVector(0.0, 0.0, 0.0)));
		Component->AddInstance(FTransform(FVector(0.0, 300.0, 0.0)));
		// Scaled to nothing along Z: no body.
		Component->AddInstance(FTransform(FQuat::Identity, FVector(0.0, 600.0, 0.0), FVector(1.0, 1.0, 0.0)));
		// Adding instances only stores their transforms; the bodies are created on registration.
		EXPECT_EQ(Component->InstanceBodies.Num(), 0) << "no bodies before registration";

		Component->RegisterComponent();
		// The array keeps a slot for the flat instance too, so body index and instance index stay
		// equal. Slot 2 is simply null and must be tested before use.
		ASSERT_EQ(Component->InstanceBodies.Num(), 3);
		ASSERT_TRUE(Component->InstanceBodies[0] && Component->InstanceBodies[1]);
		EXPECT_FALSE(Component->InstanceBodies[2]);
		EXPECT_EQ(Component->InstanceBodies[1]->InstanceBodyIndex, 1);
		EXPECT_FALSE(Component->BodyInstance.IsValidBodyInstance()) << "the component's own settings have no body";

		for (const double Y : {0.0, 300.0})
		{
			const FHitResult Hit = TraceAtY(World.Get(), Y);
			ASSERT_TRUE(Hit.bBlockingHit) << Y;
			// The ray comes from negative X and meets the near face of the cube at 0 - 50 = -50.
			EXPECT_NEAR(Hit.ImpactPoint.X, -50.0, 1e-3);
			EXPECT_EQ(Hit.GetComponent(), Component);
		}
		EXPECT_FALSE(TraceAtY(World.Get(), 600.0).bBlockingHit);
		// The cubes cover Y from -50 to 50 and from 250 to 350, so 150 lies in the gap.
		EXPECT_FALSE(TraceAtY(World.Get(), 150.0).bBlockingHit) << "nothing between the instances";

		// Instances follow the component, and a new instance gets its body at once.
		Actor->SetActorLocation(FVector(0.0, 0.0, 1000.0));
		// The component now stands at height 1000 while this ray is still at 0, so the bodies must
		// have moved away with it.
		EXPECT_FALSE(TraceAtY(World.Get(), 0.0).bBlockingHit);
		EXPECT_TRUE(Trace(World.Get(), FVector(-500.0, 300.0, 1000.0), FVector(500.0, 300.0, 1000.0), true).bBlockingHit);
		Actor->SetActorLocation(FVector(0.0, 0.0, 0.0));
		// The return value is the new instance's index, 3 after the existing 0 to 2.
		EXPECT_EQ(Component->AddInstance(FTransform(FVector(0.0, 900.0, 0.0))), 3);
		EXPECT_TRUE(TraceAtY(World.Get(), 900.0).bBlockingHit);

		// Scaling the flat instance up gives it a body; moving an instance moves its body.
		EXPECT_TRUE(Component->UpdateInstanceTransform(2, FTransform(FVector(0.0, 600.0, 0.0))));
		// The empty slot is filled in place, so no other instance changes its number.
		ASSERT_TRUE(Component->InstanceBodies[2]);
		EXPECT_TRUE(TraceAtY(World.Get(), 600.0).bBlockingHit);
		EXPECT_TRUE(Component->UpdateInstanceTransform(0, FTransform(FVector(0.0, -300.0, 0.0))));
		// The old place must be free as well; a body created anew without removing the old one
		// would still block here.
		EXPECT_FALSE(TraceAtY(World.Get(), 0.0).bBlockingHit);
		EXPECT_TRUE(TraceAtY(World.Get(), -300.0).bBlockingHit);
		// Four instances exist at this point, so 7 is out of range and the call reports failure.
		EXPECT_FALSE(Component->UpdateInstanceTransform(7, FTransform()));

		Component->UnregisterComponent();
		// Unregistering empties the array altogether, so code that holds a body pointer must not
		// use it past this call.
		EXPECT_EQ(Component->InstanceBodies.Num(), 0);
		EXPECT_FALSE(TraceAtY(World.Get(), 300.0).bBlockingHit);
	}

	TEST(InstancedStaticMeshComponent, BodiesKeepTheirOwnCollisionUntilTheComponentChangesIts)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = nullptr;
		UInstancedStaticMeshComponent* Component = MakeInstanced<UInstancedStaticMeshComponent>(World, Actor);
		Component->AddInstance(FTransform(FVector(0.0, 0.0, 0.0)));
		Component->AddInstance(FTransform(FVector(0.0, 300.0, 0.0)));
		Component->RegisterComponent();

		// The last argument selects the body: a valid index gives that instance's body, INDEX_NONE
		// gives the component's own settings, and an index out of range gives null.
		FBodyInstance* Second = Component->GetBodyInstance(NAME_None, false, 1);
		ASSERT_NE(Second, nullptr);
		EXPECT_EQ(Component->GetBodyInstance(NAME_None, false, INDEX_NONE), &Component->BodyInstance);
		EXPECT_EQ(Component->GetBodyInstance(NAME_None, false, 5), nullptr);

		// The change is made on one body directly, so the first instance keeps blocking.
		Second->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		EXPECT_TRUE(TraceAtY(World.Get(), 0.0).bBlockingHit);
		EXPECT_FALSE(TraceAtY(World.Get(), 300.0).bBlockingHit);

		// The component's settings reach every instance body.
		Component->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
		// Changing one channel on the component passes its full settings on, so the second body
		// loses its own NoCollision and is back to QueryAndPhysics.
		EXPECT_EQ(Second->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
		EXPECT_EQ(Second->GetResponseToChannel(ECC_Visibility), ECR_Ignore);
		EXPECT_FALSE(TraceAtY(World.Get(), 0.0).bBlockingHit);
		Component->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
		// The second instance blocks again, which confirms that its earlier override has been
		// replaced and not just hidden.
		EXPECT_TRUE(TraceAtY(World.Get(), 300.0).bBlockingHit);
		Component->SetNotifyRigidBodyCollision(true);
		EXPECT_TRUE(Second->bNotifyRigidBodyCollision);

		// Removing the first instance renumbers the second, whose body stays where it was.
		EXPECT_TRUE(Component->RemoveInstance(0));
		ASSERT_EQ(Component->InstanceBodies.Num(), 1);
		// The body's stored index has to follow the array, or hits on it would point to an
		// instance that no longer exists.
		EXPECT_EQ(Component->InstanceBodies[0]->InstanceBodyIndex, 0);
		EXPECT_FALSE(TraceAtY(World.Get(), 0.0).bBlockingHit);
		// Only the number changed: the remaining body still answers at Y 300, not at the place of
		// the removed one.
		EXPECT_TRUE(TraceAtY(World.Get(), 300.0).bBlockingHit);
		EXPECT_FALSE(Component->RemoveInstance(3));
	}

	TEST(InstancedStaticMeshComponent, BoundsCoverEveryInstance)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = nullptr;
		UInstancedStaticMeshComponent* Component = MakeInstanced<UInstancedStaticMeshComponent>(World, Actor);
		Component->RegisterComponent();
		// Without instances the box has no size, although the mesh itself does.
		EXPECT_TRUE(Component->Bounds.BoxExtent.IsNearlyZero()) << "no instances";
		Component->AddInstance(FTransform(FVector(0.0, 0.0, 0.0)));
		Component->AddInstance(FTransform(FQuat::Identity, FVector(0.0, 300.0, 0.0), FVector(2.0, 2.0, 2.0)));
		// The first cube covers Y from -50 to 50. The second has twice the size, so it reaches 100
		// each way around Y 300, from 200 to 400. The union runs from -50 to 400 in Y and from
		// -100 to 100 in X and Z.
		EXPECT_TRUE(Component->Bounds.GetBox().Min.Equals(FVector(-100.0, -50.0, -100.0), 1e-6));
		EXPECT_TRUE(Component->Bounds.GetBox().Max.Equals(FVector(100.0, 400.0, 100.0), 1e-6));
	}

	TEST(HierarchicalInstancedStaticMeshComponent, TreeIsRebuiltWhenOutOfDate)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = nullptr;
		UHierarchicalInstancedStaticMeshComponent* Component = MakeInstanced<UHierarchicalInstancedStaticMeshComponent>(World, Actor);
		Component->RegisterComponent();
		constexpr int32 NumInstances = 70;
		for (int32 Index = 0; Index < NumInstances; ++Index)
		{
			// The instances form a grid of ten columns and seven rows, 200 apart. The last one,
			// index 69, stands at X 200 * 9 = 1800 and Y 200 * 6 = 1200.
			Component->AddInstance(FTransform(FVector(200.0 * (Index % 10), 200.0 * (Index / 10), 0.0)));
		}
		// Adding instances does not rebuild the tree; it stays out of date until a build is asked
		// for.
		EXPECT_FALSE(Component->IsTreeFullyBuilt());
		// The return value says whether a build was done, so the same call right afterwards gives
		// false.
		EXPECT_TRUE(Component->BuildTreeIfOutdated(false, false));
		EXPECT_TRUE(Component->IsTreeFullyBuilt());
		EXPECT_FALSE(Component->BuildTreeIfOutdated(false, false)) << "up to date";
		// With the last argument true the tree is built even though nothing has changed.
		EXPECT_TRUE(Component->BuildTreeIfOutdated(true, true)) << "forced";

		const TArray<FClusterNode>& Tree = Component->GetClusterTree();
		const TArray<int32>& Sorted = Component->GetSortedInstances();
		ASSERT_FALSE(Tree.IsEmpty());
		ASSERT_EQ(Sorted.Num(), NumInstances);
		// The set drops duplicates, so equal sizes mean that no instance appears twice in the
		// sorted list.
		EXPECT_EQ(std::set<int32>(Sorted.begin(), Sorted.end()).size(), static_cast<size_t>(NumInstances)) << "each instance once";
		// The root box joins all cubes: its lower corner is 0 - 50 = -50, and its upper corner is
		// 1800 + 50 = 1850 in X and 1200 + 50 = 1250 in Y.
		EXPECT_TRUE(Tree[0].BoundMin.Equals(FVector(-50.0, -50.0, -50.0), 1e-6));
		EXPECT_TRUE(Tree[0].BoundMax.Equals(FVector(1850.0, 1250.0, 50.0), 1e-6));
		EXPECT_EQ(Tree[0].FirstInstance, 0);
		// LastInstance is inclusive. The range refers to positions in the sorted list and not to
		// the component's instance indices.
		EXPECT_EQ(Tree[0].LastInstance, NumInstances - 1);

		for (int32 NodeIndex = 0; NodeIndex < Tree.Num(); ++NodeIndex)
		{
			const FClusterNode& Node = Tree[NodeIndex];
			// Every instance of a node lies inside its box.
			for (int32 Entry = Node.FirstInstance; Entry <= Node.LastInstance; ++Entry)
			{
				FTransform Transform;
				// The sorted list translates a tree position into the component's own index, which
				// the transform lookup needs.
				ASSERT_TRUE(Component->GetInstanceTransform(Sorted[Entry], Transform));
				const FVector Location = Transform.GetLocation();
				// The cube's half edge of 50 is counted in, so the whole instance has to lie
				// inside and not only its centre. The small tolerance absorbs rounding.
				EXPECT_TRUE(Location.X - 50.0 >= Node.BoundMin.X - 1e-6 && Location.X + 50.0 <= Node.BoundMax.X + 1e-6) << NodeIndex;
				EXPECT_TRUE(Location.Y - 50.0 >= Node.BoundMin.Y - 1e-6 && Location.Y + 50.0 <= Node.BoundMax.Y + 1e-6) << NodeIndex;
			}
			// A missing first child marks a leaf. The size limit applies to leaves only, since
			// inner nodes span the ranges of their children.
			if (Node.FirstChild == INDEX_NONE)
			{
				// The + 1 is needed because both ends of the range are included.
				EXPECT_LE(Node.LastInstance - Node.FirstInstance + 1, UHierarchicalInstancedStaticMeshComponent::MaxInstancesPerLeaf);
				continue;
			}
			// The children split the node's range between them.
			ASSERT_EQ(Node.LastChild, Node.FirstChild + 1);
			// The first child starts where the node starts, the second continues right after it,
			// and the second ends where the node ends. No instance of the node is lost or counted
			// twice.
			EXPECT_EQ(Tree[Node.FirstChild].FirstInstance, Node.FirstInstance);
			EXPECT_EQ(Tree[Node.FirstChild].LastInstance + 1, Tree[Node.LastChild].FirstInstance);
			EXPECT_EQ(Tree[Node.LastChild].LastInstance, Node.LastInstance);
		}

		// Another mesh or any change of the instances makes the tree out of date again.
		Component->SetStaticMesh(MakeCubeMesh(World.Get(), 10.f));
		// The node boxes depend on the mesh size, so a new mesh makes them stale even though no
		// instance has moved.
		EXPECT_FALSE(Component->IsTreeFullyBuilt());
		Component->BuildTreeIfOutdated(false, false);
		// The new cube has a half edge of 10, so the corner at the origin moves from -50 to -10.
		EXPECT_TRUE(Component->GetClusterTree()[0].BoundMin.Equals(FVector(-10.0, -10.0, -10.0), 1e-6));
		Component->RemoveInstance(0);
		EXPECT_FALSE(Component->IsTreeFullyBuilt());
		Component->BuildTreeIfOutdated(true, false);
		// The sorted list must shrink with the removal, from 70 to 69; an old entry could refer to
		// an index that is gone.
		EXPECT_EQ(Component->GetSortedInstances().Num(), NumInstances - 1);
		Component->ClearInstances();
		Component->BuildTreeIfOutdated(false, false);
		// With no instances there is not even a root node, so code that reads the first element
		// has to test for an empty tree.
		EXPECT_TRUE(Component->GetClusterTree().IsEmpty());
	}
}

namespace
{
	TEST(InstancedStaticMeshComponent, AddInstancesAddsInOrderWithOrWithoutIndicesAndInWorldSpace)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = nullptr;
		UFoliageInstancedStaticMeshComponent* Component = MakeInstanced<UFoliageInstancedStaticMeshComponent>(World, Actor);
		Component->RegisterComponent();
		// Moving the actor makes component space and world space differ by 1000 in X; at the
		// origin a mix-up of the two would go unnoticed.
		Actor->SetActorLocation(FVector(1000.0, 0.0, 0.0));
		Component->AddInstance(FTransform(FVector(0.0, 0.0, 0.0)));
		const TArray<FTransform> Transforms = {FTransform(FVector(0.0, 300.0, 0.0)), FTransform(FVector(0.0, 600.0, 0.0))};

		// The counter is read after the single add above, so that the difference reflects the
		// batch alone.
		const int32 DirtyBefore = Component->GetRenderStateDirtyCount();
		const TArray<int32> Indices = Component->AddInstances(Transforms, true);
		EXPECT_EQ(Indices, (TArray<int32>{1, 2}));
		// Two instances are added but one mark is made, which is the gain over calling AddInstance
		// in a loop.
		EXPECT_EQ(Component->GetRenderStateDirtyCount(), DirtyBefore + 1) << "one mark for the batch";
		FTransform Read;
		ASSERT_TRUE(Component->GetInstanceTransform(2, Read, true));
		// Stored at X 0 in component space, the instance reads as 0 + 1000 = 1000 in world space.
		EXPECT_TRUE(Read.GetLocation().Equals(FVector(1000.0, 600.0, 0.0))) << "component space by default";

		EXPECT_TRUE(Component->AddInstances(Transforms, false, true).IsEmpty()) << "no indices asked for";
		// One single instance and two batches of two make five, so the last world-space instance
		// has index 4.
		ASSERT_EQ(Component->GetInstanceCount(), 5);
		ASSERT_TRUE(Component->GetInstanceTransform(4, Read, false));
		// World X 0 becomes 0 - 1000 = -1000 relative to the component.
		EXPECT_TRUE(Read.GetLocation().Equals(FVector(-1000.0, 600.0, 0.0))) << "world space converted to the component's";
		ASSERT_TRUE(Component->GetInstanceTransform(4, Read, true));
		EXPECT_TRUE(Read.GetLocation().Equals(FVector(0.0, 600.0, 0.0)));
		// The first batch also has an instance at Y 600, but it stands at X 1000, beyond the ray's
		// end at 500. Only the world-space instance can be hit.
		EXPECT_TRUE(TraceAtY(World.Get(), 600.0).bBlockingHit) << "the world-space instance has its body where it was asked";
		EXPECT_TRUE(Component->Bounds.GetBox().IsInside(FVector(0.0, 600.0, 0.0))) << "bounds cover the batch";
		EXPECT_TRUE(Component->AddInstances(TArray<FTransform>(), true).IsEmpty());
		EXPECT_TRUE(Component->IsA<UHierarchicalInstancedStaticMeshComponent>());
	}

	TEST(InstancedStaticMeshComponent, AnIndexOutsideTheInstancesChangesNothingAndRenderMarksAreCounted)
	{
		EngineTest::FTestWorld World;
		AActor* Actor = nullptr;
		UInstancedStaticMeshComponent* Component = MakeInstanced<UInstancedStaticMeshComponent>(World, Actor);
		Component->RegisterComponent();
		Component->AddInstance(FTransform(FVector(0.0, 0.0, 0.0)));
		const int32 Dirty = Component->GetRenderStateDirtyCount();
		// With one instance, index 1 is the first invalid one, just past the end; -1 and 99 cover
		// below the range and far beyond it.
		for (const int32 Bad : {-1, 1, 99})
		{
			// The last argument asks for a render mark, so a failed call that still marked would
			// show in the counter below.
			EXPECT_FALSE(Component->UpdateInstanceTransform(Bad, FTransform(FVector(5.0, 5.0, 5.0)), false, true)) << Bad;
			EXPECT_FALSE(Component->RemoveInstance(Bad)) << Bad;
			// The location is set to a recognisable value so that a write on failure would be
			// noticed.
			FTransform Out(FVector(7.0, 7.0, 7.0));
			EXPECT_FALSE(Component->GetInstanceTransform(Bad, Out)) << Bad;
			EXPECT_TRUE(Out.GetLocation().Equals(FVector(7.0, 7.0, 7.0))) << "the output is left alone";
		}
		EXPECT_EQ(Component->GetInstanceCount(), 1);
		EXPECT_EQ(Component->GetRenderStateDirtyCount(), Dirty);

		EXPECT_TRUE(Component->UpdateInstanceTransform(0, FTransform(FVector(0.0, 300.0, 0.0))));
		EXPECT_EQ(Component->GetRenderStateDirtyCount(), Dirty) << "not marked unless asked";
		// The transform is the same as before, and the mark is made all the same: the request
		// decides, not a change of position.
		EXPECT_TRUE(Component->UpdateInstanceTransform(0, FTransform(FVector(0.0, 300.0, 0.0)), false, true));
		EXPECT_EQ(Component->GetRenderStateDirtyCount(), Dirty + 1);
		// Marks for the instances have a counter of their own, which the render-state marks above
		// leave at 0.
		EXPECT_EQ(Component->GetRenderInstancesDirtyCount(), 0);
		Component->MarkRenderInstancesDirty();
		EXPECT_EQ(Component->GetRenderInstancesDirtyCount(), 1);
	}
}
