// The static-mesh mixin and the actor-component mixin's primitive, instanced and hierarchical functions,
// on real components whose bodies answer traces.
#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_StaticMeshMixinLibrary.h"

#include "CoreFramework/Meshes/MeshTestSupport.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/StaticMesh/HierarchicalInstancedStaticMeshComponent.h"
#include "Engine/StaticMesh/InstancedStaticMeshComponent.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	using MeshTest::AddMeshComponent;
	using MeshTest::MakeCubeMesh;
	using MeshTest::Trace;

	// A trace along X through the instance spot at Y.
	bool BlocksAtY(UWorld* World, double Y)
	{
		// Checks the mixin functions by their effect on live components: body slots, collision
		// flags, bounds and what a line trace hits. Most tests load the collision profiles, build
		// a component with three instances, call the mixin and then read the component or trace
		// through the world. The order inside a test matters, since later steps work on the state
		// earlier ones left behind. Results that depend on a changed mesh are checked before and
		// after the call that refreshes them.
		return Trace(World, FVector(-500.0, Y, 0.0), FVector(500.0, Y, 0.0)).bBlockingHit;
	}

	// An instanced component with instances at Y = 0, 300 and one scaled to nothing at Y = 600 (no body).
	template <class ComponentType>
	ComponentType* MakeInstanced(FTestWorld& World)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		ComponentType* Component = NewObject<ComponentType>(Actor, ComponentType::StaticClass());
		Actor->SetRootComponent(Component);
		// The mesh and the instances are in place before RegisterComponent, so the component has
		// its full content when it enters the world and the tests can read InstanceBodies straight
		// after.
		Component->SetStaticMesh(MakeCubeMesh(World.Get()));
		Component->AddInstance(FTransform(FVector(0.0, 0.0, 0.0)));
		Component->AddInstance(FTransform(FVector(0.0, 300.0, 0.0)));
		// Scale X is 0, so the cube collapses to a plane. This is index 2, the slot the tests
		// expect to be empty.
		Component->AddInstance(FTransform(FQuat::Identity, FVector(0.0, 600.0, 0.0), FVector(0.0, 1.0, 1.0)));
		Component->RegisterComponent();
		return Component;
	}

	TEST(StaticMeshMixin, CreateBodySetupMakesOneOnce)
	{
		// The test reads a profile by name, so it stops here if the project's profiles can't be
		// loaded.
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UStaticMesh* Mesh = MakeCubeMesh(World.Get());
		EXPECT_EQ(Mesh->GetBodySetup(), nullptr);
		UBodySetup* Created = UGX_StaticMeshMixinLibrary::CreateBodySetup(Mesh);
		ASSERT_NE(Created, nullptr);
		// The new setup is stored on the mesh as well as returned, which is why the second call
		// below can hand back the same pointer.
		EXPECT_EQ(Mesh->GetBodySetup(), Created);
		EXPECT_EQ(Created->DefaultInstance.GetCollisionProfileName(), FName(TEXT("BlockAll")));
		EXPECT_EQ(UGX_StaticMeshMixinLibrary::CreateBodySetup(Mesh), Created) << "the existing one";
		EXPECT_EQ(UGX_StaticMeshMixinLibrary::CreateBodySetup(nullptr), nullptr);
	}

	TEST(ActorComponentMixin, InstanceBodiesByIndex)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UInstancedStaticMeshComponent* Component = MakeInstanced<UInstancedStaticMeshComponent>(World);
		ASSERT_EQ(Component->InstanceBodies.Num(), 3);
		ASSERT_FALSE(Component->InstanceBodies[2]);

		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(Component, 1, NAME_None, false));
		// The flat instance has no body, and the fallback (the component's own settings) has none in the
		// scene either; nor has an index outside the instances.
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(Component, 2, NAME_None, false));
		// Valid indices are 0 to 2. Index 9 lies past the end and INDEX_NONE is -1, so both sides
		// of the range are covered.
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(Component, 9, NAME_None, false));
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(Component, INDEX_NONE, NAME_None, false));

		// Switching one instance's collision leaves the others answering traces.
		UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(Component, 1, ECollisionEnabled::NoCollision);
		// The cubes reach 50 to each side, so one covers Y -50 to 50 and the other 250 to 350.
		// Each trace can meet just one of them.
		EXPECT_TRUE(BlocksAtY(World.Get(), 0.0));
		EXPECT_FALSE(BlocksAtY(World.Get(), 300.0));
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::HasPhysicsBody(Component, 1, NAME_None, false));
		// Index 2 has an empty slot, so this call has no body to change and must cope with that.
		UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(Component, 2, ECollisionEnabled::NoCollision);
		// Query collision alone is enough for a trace to hit again; physics simulation is not
		// needed.
		UGX_ActorComponentScriptMixinLibrary::ForceSetCollision(Component, 1, ECollisionEnabled::QueryOnly);
		EXPECT_TRUE(BlocksAtY(World.Get(), 300.0));

		// A filled slot keeps its body.
		FBodyInstance* Filled = Component->InstanceBodies[0].Get();
		// Copied by value before the call, so a body rebuilt inside the same FBodyInstance would
		// show up as a different id.
		const FCollisionBodyId FilledId = Filled->BodyId;
		UGX_ActorComponentScriptMixinLibrary::InitInstanceBody(Component, 0);
		EXPECT_EQ(Component->InstanceBodies[0].Get(), Filled);
		EXPECT_TRUE(Component->InstanceBodies[0]->BodyId == FilledId);
		// An empty slot gets a body instance for its instance; the list keeps its length.
		UGX_ActorComponentScriptMixinLibrary::InitInstanceBody(Component, 2);
		ASSERT_EQ(Component->InstanceBodies.Num(), 3);
		ASSERT_TRUE(Component->InstanceBodies[2]);
		EXPECT_EQ(Component->InstanceBodies[2]->InstanceBodyIndex, 2);
		EXPECT_EQ(Component->InstanceBodies[2]->GetCollisionProfileName(), Component->GetCollisionProfileName());
		EXPECT_FALSE(Component->InstanceBodies[2]->IsValidBodyInstance()) << "an instance scaled to nothing gets no body in the scene";
		// Index 3 equals the number of slots, one past the last. Neither it nor INDEX_NONE may
		// grow the list.
		UGX_ActorComponentScriptMixinLibrary::InitInstanceBody(Component, 3);
		UGX_ActorComponentScriptMixinLibrary::InitInstanceBody(Component, INDEX_NONE);
		EXPECT_EQ(Component->InstanceBodies.Num(), 3);
	}

	TEST(ActorComponentMixin, ShouldCreatePhysicsStateOnlyAnswersForInstancedMeshes)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMeshComponent* Plain = AddMeshComponent(Actor, MakeCubeMesh(World.Get()));
		// The component itself says yes, so the false below comes from the mixin's narrower rule
		// and not from a component that lacks a mesh or registration.
		ASSERT_TRUE(Plain->ShouldCreatePhysicsState());
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::ShouldCreatePhysicsState(Plain));

		UInstancedStaticMeshComponent* Instanced = MakeInstanced<UInstancedStaticMeshComponent>(World);
		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::ShouldCreatePhysicsState(Instanced));
		Instanced->SetStaticMesh(nullptr);
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::ShouldCreatePhysicsState(Instanced)) << "no mesh";
		Instanced->UnregisterComponent();
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::ShouldCreatePhysicsState(Instanced));
	}

	TEST(ActorComponentMixin, TreeBoundsHitEventsAndPhysicsState)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UHierarchicalInstancedStaticMeshComponent* Hierarchical = MakeInstanced<UHierarchicalInstancedStaticMeshComponent>(World);
		// Adding instances and registering does not build the tree, so the next call has real work
		// to do.
		ASSERT_FALSE(Hierarchical->IsTreeFullyBuilt());
		UGX_ActorComponentScriptMixinLibrary::BuildTreeIfOutdated(Hierarchical);
		EXPECT_TRUE(Hierarchical->IsTreeFullyBuilt());
		EXPECT_EQ(Hierarchical->GetSortedInstances().Num(), 3);
		Hierarchical->AddInstance(FTransform(FVector(0.0, 900.0, 0.0)));
		// The instance just added makes the tree outdated again. With both flags false the call
		// still rebuilds it, and the sorted list goes from 3 to 4.
		UGX_ActorComponentScriptMixinLibrary::BuildTreeIfOutdated(Hierarchical, false, false);
		EXPECT_EQ(Hierarchical->GetSortedInstances().Num(), 4);

		UGX_ActorComponentScriptMixinLibrary::SetGenerateHitEvents(Hierarchical, true);
		// The flag has to reach the component's own body instance and the per-instance ones. Index
		// 3 is the instance added after registration.
		EXPECT_TRUE(Hierarchical->BodyInstance.bNotifyRigidBodyCollision);
		EXPECT_TRUE(Hierarchical->InstanceBodies[3]->bNotifyRigidBodyCollision);
		UGX_ActorComponentScriptMixinLibrary::SetGenerateHitEvents(Hierarchical, false);
		EXPECT_FALSE(Hierarchical->InstanceBodies[0]->bNotifyRigidBodyCollision);

		// The mesh changes underneath the component: bounds and bodies catch up on request.
		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMesh* Mesh = MakeCubeMesh(World.Get());
		// Placed at Y = 3000, well clear of the instances at Y 0 to 900, so the vertical traces
		// below meet this component alone.
		UStaticMeshComponent* Component = AddMeshComponent(Actor, Mesh, FVector(0.0, 3000.0, 0.0));
		// One triangle at Z = 100 replaces the cube. It spans X -10 to 10, which gives the extent
		// of 10 and the origin Z of 100 expected after UpdateBounds.
		ASSERT_TRUE(Mesh->SetGeometry({FVector3f(-10, -10, 100), FVector3f(10, -10, 100), FVector3f(0, 10, 100)}, {0, 1, 2}));
		EXPECT_NEAR(Component->Bounds.BoxExtent.X, 50.0, 1e-6);
		UGX_ActorComponentScriptMixinLibrary::UpdateBounds(Component);
		EXPECT_NEAR(Component->Bounds.BoxExtent.X, 10.0, 1e-6);
		EXPECT_NEAR(Component->Bounds.Origin.Z, 100.0, 1e-6);

		const FVector Down(0.0, 3000.0, 500.0);
		const FVector Bottom(0.0, 3000.0, -500.0);
		EXPECT_NEAR(Trace(World.Get(), Down, Bottom).ImpactPoint.Z, 50.0, 1e-3) << "the old cube's top until the body is rebuilt";
		// The trace line runs through the triangle's inside, so the impact height moves from the
		// cube's top at 50 to the triangle at 100 once the body is rebuilt.
		UGX_ActorComponentScriptMixinLibrary::RecreatePhysicsState(Component);
		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(Component));
		EXPECT_NEAR(Trace(World.Get(), Down, Bottom).ImpactPoint.Z, 100.0, 1e-3);

		// Unregistered, a component has no physics state and RecreatePhysicsState makes none.
		Component->UnregisterComponent();
		UGX_ActorComponentScriptMixinLibrary::RecreatePhysicsState(Component);
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(Component));
		EXPECT_FALSE(Trace(World.Get(), Down, Bottom).bBlockingHit);

		// Components that are no primitives never have one.
		UActorComponent* Plain = NewObject<UActorComponent>(Actor, UActorComponent::StaticClass());
		// Registered on purpose: it shows that registration and physics state are separate
		// answers.
		Plain->RegisterComponent();
		EXPECT_FALSE(UGX_ActorComponentScriptMixinLibrary::IsPhysicsStateCreated(Plain));
		EXPECT_TRUE(UGX_ActorComponentScriptMixinLibrary::IsRegistered(Plain));
	}
}
