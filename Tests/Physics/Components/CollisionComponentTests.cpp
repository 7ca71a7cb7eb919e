// Collision components in a real world: bodies follow registration, transforms and settings.

#include <gtest/gtest.h>

#include "Engine/Collision/CollisionMeshComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/EngineTestHelpers.h"
#include "Engine/GameFramework/Actor.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "Physics/PhysicalMaterial.h"

#include <nlohmann/json.hpp>

namespace
{
// Checks collision components mainly by what world queries find. SpawnWithComponent puts a
// component on a new actor and registers it; traces then show whether its body kept up with moves,
// scaling, new settings and removal. Expected hit positions follow from simple geometry, mostly
// along the shared ray from RayStart to RayEnd or straight down. The debug drawing tests use the
// same kind of world: one ages recorded entries by passing world times to Tick, the other looks at
// what queries draw about themselves.
const FVector RayStart(0.0, 0.0, 0.0);
const FVector RayEnd(1000.0, 0.0, 0.0);

// The location is set before RegisterComponent, so registration already sees the final place and
// any later move is a separate step for the test. The component becomes the actor's root, so
// moving it moves the actor. OutActor is optional and is written only when a pointer is passed.
template <typename ComponentType>
ComponentType* SpawnWithComponent(UWorld* World, const FVector& Location, AActor** OutActor = nullptr)
{
	AActor* Actor = World->SpawnActor<AActor>();
	ComponentType* Component = NewObject<ComponentType>(Actor);
	Actor->SetRootComponent(Component);
	Component->SetWorldLocation(Location);
	Component->RegisterComponent();
	if (OutActor != nullptr)
	{
		*OutActor = Actor;
	}
	return Component;
}
} // namespace

// Takes one box through its life and traces along X after each change. The near face is the centre
// minus the scaled half extent: 200 - 10 = 190, then 400 - 10 = 390, then 400 - 2 * 10 = 380.
TEST(CollisionComponents, BoxBodyFollowsRegistrationMovesAndSettings)
{
	EngineTest::FTestWorld World;
	AActor* Actor = nullptr;
	UBoxComponent* Box = SpawnWithComponent<UBoxComponent>(World.Get(), FVector(200.0, 0.0, 0.0), &Actor);
	// The starting profile only overlaps, and a single trace reports blocking hits, so the switch
	// to BlockAllDynamic has to come before the first trace.
	EXPECT_EQ(Box->GetCollisionProfileName(), FName(TEXT("OverlapAllDynamic")));
	Box->SetCollisionProfileName(FName(TEXT("BlockAllDynamic")));
	Box->SetBoxExtent(FVector(10.0, 50.0, 50.0));
	ASSERT_TRUE(Box->HasValidPhysicsState());

	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, RayStart, RayEnd, ECC_Visibility));
	EXPECT_NEAR(Hit.Location.X, 190.0, 0.01);
	EXPECT_EQ(Hit.GetComponent(), Box);
	EXPECT_EQ(Hit.GetActor(), Actor);

	Box->SetWorldLocation(FVector(400.0, 0.0, 0.0));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, RayStart, RayEnd, ECC_Visibility));
	EXPECT_NEAR(Hit.Location.X, 390.0, 0.01) << "the body follows the component";

	Box->SetWorldScale3D(FVector(2.0, 1.0, 1.0));
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, RayStart, RayEnd, ECC_Visibility));
	EXPECT_NEAR(Hit.Location.X, 380.0, 0.01) << "scale is baked into the body";

	// One changed response no longer matches the named profile, so the name turns to Custom.
	// Camera still blocks, which shows that the other responses were kept.
	Box->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
	EXPECT_EQ(Box->GetCollisionProfileName(), FName(TEXT("Custom")));
	EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);
	EXPECT_FALSE(World->LineTraceTestByChannel(RayStart, RayEnd, ECC_Visibility));
	EXPECT_TRUE(World->LineTraceTestByChannel(RayStart, RayEnd, ECC_Camera));

	// Camera is used from here on because Visibility already misses. Ignoring the owner and
	// ignoring the component are separate routes to the same miss.
	FCollisionQueryParams IgnoreOwner(FName(TEXT("Test")), false, Actor);
	EXPECT_FALSE(World->LineTraceTestByChannel(RayStart, RayEnd, ECC_Camera, IgnoreOwner));
	FCollisionQueryParams IgnoreSelf;
	IgnoreSelf.AddIgnoredComponent(Box);
	EXPECT_FALSE(World->LineTraceTestByChannel(RayStart, RayEnd, ECC_Camera, IgnoreSelf));

	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	EXPECT_FALSE(World->LineTraceTestByChannel(RayStart, RayEnd, ECC_Camera));
	// QueryOnly brings the box back to traces without registering it again.
	Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	EXPECT_TRUE(World->LineTraceTestByChannel(RayStart, RayEnd, ECC_Camera));

	Box->UnregisterComponent();
	EXPECT_FALSE(Box->HasValidPhysicsState());
	EXPECT_FALSE(World->LineTraceTestByChannel(RayStart, RayEnd, ECC_Camera));
	// The count shows that the body has left the scene and is not just hidden from queries.
	EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), 0);
}

// The component is not unregistered by hand: destroying the actor has to remove its body, and to
// do so within the call, as no tick runs before the count.
TEST(CollisionComponents, DestroyedActorsLeaveTheScene)
{
	EngineTest::FTestWorld World;
	AActor* Actor = nullptr;
	USphereComponent* Sphere = SpawnWithComponent<USphereComponent>(World.Get(), FVector(300.0, 0.0, 0.0), &Actor);
	Sphere->SetSphereRadius(25.f);
	EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), 1);
	Actor->Destroy();
	EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), 0);
}

// Covers the limit on the capsule's size, the shape it hands to queries and the parameters it
// prepares for a sweep.
TEST(CollisionComponents, ShapeSettersAndCollisionShapes)
{
	EngineTest::FTestWorld World;
	UCapsuleComponent* Capsule = SpawnWithComponent<UCapsuleComponent>(World.Get(), FVector(0.0, 0.0, 100.0));
	Capsule->SetCollisionProfileName(FName(TEXT("Pawn")));
	// The arguments are radius, then half height. With 30 and 20 the half height would be less
	// than the radius, so it is raised to 30; 25 and 60 are kept as given.
	Capsule->SetCapsuleSize(30.f, 20.f);
	EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 30.f) << "the half height is never below the radius";
	Capsule->SetCapsuleSize(25.f, 60.f);
	const FCollisionShape Shape = Capsule->GetCollisionShape();
	EXPECT_TRUE(Shape.IsCapsule());
	EXPECT_FLOAT_EQ(Shape.GetCapsuleRadius(), 25.f);
	EXPECT_FLOAT_EQ(Shape.GetCapsuleHalfHeight(), 60.f);
	EXPECT_EQ(Capsule->GetCollisionObjectType(), ECC_Pawn);

	FHitResult Hit;
	// The top of the capsule is its centre plus the half height: 100 + 60 = 160. WorldStatic is
	// traced because the Pawn profile blocks it.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0), ECC_WorldStatic));
	EXPECT_NEAR(Hit.Location.Z, 160.0, 0.01);
	EXPECT_FALSE(World->LineTraceTestByChannel(FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0), ECC_Visibility))
		<< "the Pawn profile ignores visibility";

	FCollisionQueryParams Params;
	FCollisionResponseParams Responses;
	// One actor put in the component's ignore list must come out as one ignored actor in Params,
	// while Responses carries the component's own channel settings.
	Capsule->MoveIgnoreActors.Add(Capsule->GetOwner());
	Capsule->InitSweepCollisionParams(Params, Responses);
	EXPECT_EQ(Responses.CollisionResponse.GetResponse(ECC_Visibility), ECR_Ignore);
	EXPECT_EQ(Params.GetIgnoredActors().Num(), 1);
	EXPECT_FALSE(Params.bTraceComplex);
}

// A query with bTraceComplex meets the triangles, and one without it meets the simple shapes set
// beside them. Both components answer malformed geometry with false.
TEST(CollisionComponents, MeshAndHeightfieldComponentsCarryMaterialsAndSimpleCollision)
{
	EngineTest::FTestWorld World;
	UPhysicalMaterial* Sand = NewObject<UPhysicalMaterial>();
	Sand->SurfaceType = SurfaceType4;
	// Three samples 100 apart span 200 units, so starting at -100 puts the middle one, index 4 of
	// the nine heights, at the origin. There the trace comes down on its height of 50. The four
	// zeros match the 2 by 2 cells and pick entry 0 of the materials, Sand.
	UHeightfieldComponent* Field = SpawnWithComponent<UHeightfieldComponent>(World.Get(), FVector(-100.0, -100.0, 0.0));
	ASSERT_TRUE(Field->SetHeightfield(3, 3, 100.f, {0.f, 0.f, 0.f, 0.f, 50.f, 0.f, 0.f, 0.f, 0.f}, {0, 0, 0, 0}, {Sand}));
	EXPECT_EQ(Field->GetMobility(), EComponentMobility::Static);
	// One height cannot fill a 3 by 3 grid. The trace below still meets the earlier heights, so a
	// refused call leaves the old geometry in place.
	EXPECT_FALSE(Field->SetHeightfield(3, 3, 100.f, {0.f}));

	FCollisionQueryParams Params;
	Params.bReturnPhysicalMaterial = true;
	Params.bTraceComplex = true;
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, -200.0), ECC_Visibility, Params));
	EXPECT_NEAR(Hit.Location.Z, 50.0, 0.01) << "the raised centre sample";
	EXPECT_EQ(Hit.PhysMaterial.Get(), Sand);
	EXPECT_EQ(Hit.GetComponent(), Field);

	UCollisionMeshComponent* Mesh = SpawnWithComponent<UCollisionMeshComponent>(World.Get(), FVector(1000.0, 0.0, 0.0));
	const TArray<FVector3f> Vertices = {FVector3f(-50.f, -50.f, 0.f), FVector3f(50.f, -50.f, 0.f), FVector3f(50.f, 50.f, 0.f), FVector3f(-50.f, 50.f, 0.f)};
	// Index 7 is out of range for four vertices. The accepted list makes the square from two
	// triangles that share the diagonal from vertex 0 to vertex 2.
	EXPECT_FALSE(Mesh->SetCollisionMesh(Vertices, {0, 1, 7}));
	ASSERT_TRUE(Mesh->SetCollisionMesh(Vertices, {0, 1, 2, 0, 2, 3}));
	// The box is centred at z = 10 with a half height of 20, so its top is at 30 while the
	// triangles lie at 0. The hit height therefore tells which geometry a trace used.
	Mesh->SetSimpleCollision({FCollisionGeometryElement::MakeBox(FVector(50.0, 50.0, 20.0), FVector(0.0, 0.0, 10.0))});
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1000.0, 0.0, 200.0), FVector(1000.0, 0.0, -200.0), ECC_Visibility, Params));
	EXPECT_NEAR(Hit.Location.Z, 0.0, 0.01);
	FCollisionQueryParams Simple;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1000.0, 0.0, 200.0), FVector(1000.0, 0.0, -200.0), ECC_Visibility, Simple));
	EXPECT_NEAR(Hit.Location.Z, 30.0, 0.01);
	// With this flag a simple query uses the triangles too, so the same trace drops from 30 to 0.
	Mesh->SetCollisionTraceFlag(CTF_UseComplexAsSimple);
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1000.0, 0.0, 200.0), FVector(1000.0, 0.0, -200.0), ECC_Visibility, Simple));
	EXPECT_NEAR(Hit.Location.Z, 0.0, 0.01);
}

TEST(DebugDraw, EntriesAgeByWorldTimeAndExport)
{
	EngineTest::FTestWorld World;
	UWorld* W = World.Get();
	FDebugDrawRecorder& Recorder = W->GetDebugDrawRecorder();
	// Sets the world time before anything is drawn, since lifetimes count from it: the sphere's 2
	// seconds end at 12, the string's 3 at 13.
	Recorder.Tick(10.0);
	DrawDebugLine(W, FVector(0.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0), FColor(255, 0, 0, 255));
	DrawDebugSphere(W, FVector(0.0, 0.0, 50.0), 20.f, 12, FColor(0, 255, 0, 255), false, 2.f);
	DrawDebugBox(W, FVector(10.0, 0.0, 0.0), FVector(5.0, 5.0, 5.0), FColor(0, 0, 255, 255), true);
	DrawDebugCapsule(W, FVector(0.0, 0.0, 0.0), 50.f, 20.f, FQuat::Identity, FColor(1, 2, 3, 255), false, 5.f, 0, 2.f);
	DrawDebugPoint(W, FVector(1.0, 2.0, 3.0), 8.f, FColor(9, 9, 9, 255));
	DrawDebugDirectionalArrow(W, FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 10.0), 5.f, FColor(7, 7, 7, 255), false, 1.f);
	DrawDebugString(W, FVector(0.0, 0.0, 100.0), FString(TEXT("hello")), nullptr, FColor(255, 255, 255, 255), 3.f);
	// A null world is accepted and records nothing, so eight calls leave seven entries.
	DrawDebugLine(nullptr, FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FColor(255, 0, 0, 255));
	EXPECT_EQ(Recorder.Num(), 7);

	const nlohmann::json Exported = nlohmann::json::parse(std::string(*Recorder.ExportJson()));
	// Entries are grouped by kind, with one array per attribute and the vectors flattened into
	// numbers. One line thus gives four colour numbers, and end[0] is the X of its end point. A
	// kind that was not drawn, such as circles, is present with empty arrays.
	ASSERT_EQ(Exported.size(), 8u) << "one member per kind";
	EXPECT_EQ(Exported["lines"]["color"].size(), 4u) << "one line";
	EXPECT_EQ(Exported["lines"]["end"][0], 100.0);
	EXPECT_EQ(Exported["capsules"]["thickness"][0], 2.0);
	EXPECT_EQ(Exported["strings"]["text"][0], "hello");
	EXPECT_TRUE(Exported["circles"]["color"].empty());

	Recorder.Tick(10.5);
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Line), 0) << "one-frame entries are gone after the next tick";
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Point), 0);
	// Only the line and the point have gone, 7 - 2 = 5; the arrow lasts until 10 + 1 = 11.
	EXPECT_EQ(Recorder.Num(), 5);
	Recorder.Tick(12.5);
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Sphere), 0) << "a 2 second lifetime ends at world time 12";
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::String), 1);
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Box), 1);
	FlushDebugStrings(W);
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::String), 0);
	// The capsule ended at 10 + 5 = 15, so the box is all that remains for the last flush.
	Recorder.Tick(100.0);
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Box), 1) << "persistent entries stay until flushed";
	FlushPersistentDebugLines(W);
	EXPECT_EQ(Recorder.Num(), 0);
}

// Drawing can be asked for by a single query through bDebugQuery, or for the whole world through
// SetDrawDebugQueries.
TEST(DebugDraw, DebugQueriesDrawTheirTraceAndHits)
{
	EngineTest::FTestWorld World;
	UBoxComponent* Box = SpawnWithComponent<UBoxComponent>(World.Get(), FVector(200.0, 0.0, 0.0));
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
	Recorder.Clear();
	FHitResult Hit;
	World->LineTraceSingleByChannel(Hit, RayStart, RayEnd, ECC_Visibility);
	EXPECT_EQ(Recorder.Num(), 0) << "queries draw only when asked";
	FCollisionQueryParams Params;
	Params.bDebugQuery = true;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, RayStart, RayEnd, ECC_Visibility, Params));
	const TArray<FDebugDrawEntry> Entries = Recorder.GetEntries();
	ASSERT_EQ(Recorder.CountShape(EDebugDrawShape::Line), 2) << "up to the hit and after it";
	EXPECT_EQ(Recorder.CountShape(EDebugDrawShape::Point), 1);
	// The part up to the hit is recorded first, so the end of entry 0 is the hit location.
	EXPECT_NEAR(Entries[0].End.X, Hit.Location.X, 1.e-9);
	World->SetDrawDebugQueries(true);
	// No parameters are passed, so the spheres can only come from the switch on the world.
	World->SweepTestByChannel(RayStart, RayEnd, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5.f));
	EXPECT_GT(Recorder.CountShape(EDebugDrawShape::Sphere), 0);
}
