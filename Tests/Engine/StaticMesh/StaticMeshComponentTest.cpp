// Static meshes and their components: bodies made from the mesh answer traces (triangles for complex
// queries, simple elements for simple ones), follow moves and scale, and leave with the component;
// malformed geometry is refused; cached bounds and visibility; asset user data.
#include "Engine/EngineTestHelpers.h"
#include "Engine/StaticMesh/StaticMeshTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"

#include <cmath>
#include <gtest/gtest.h>

// The fixture puts a cube mesh of half size 50 on the root component of an actor but leaves the
// component unregistered, so each test can still change the mesh or its elements before a body is
// made. Most checks then shoot a visibility trace along X and compare where it stops with a
// position worked out from the shapes. Registering creates the body and unregistering removes it.
// The user data classes declared first serve only the last test, which needs a base class and a
// class derived from it.
class UStaticMeshTestUserData : public UAssetUserData
{
	KCLASS(UStaticMeshTestUserData, UAssetUserData)
};

// Adds nothing to its base; it exists so that lookup and removal by the base class can be tried on
// an entry of a derived class.
class UStaticMeshTestDerivedUserData : public UStaticMeshTestUserData
{
	KCLASS(UStaticMeshTestDerivedUserData, UStaticMeshTestUserData)
};

namespace
{
	using StaticMeshTest::MakeCubeMesh;
	using StaticMeshTest::Trace;

	class StaticMeshComponentTest : public ::testing::Test
	{
	protected:
		// RegisterComponent is left to the tests on purpose: one of them checks that nothing is
		// hit before it, and others prepare the mesh first.
		void SetUp() override
		{
			Actor = World->SpawnActor<AActor>();
			Mesh = MakeCubeMesh(World.Get(), 50.f);
			Component = NewObject<UStaticMeshComponent>(Actor, UStaticMeshComponent::StaticClass());
			Actor->SetRootComponent(Component);
			Component->SetStaticMesh(Mesh);
		}

		EngineTest::FTestWorld World;
		// These are plain pointers to objects made for the world above; the fixture does not
		// delete them.
		AActor* Actor = nullptr;
		UStaticMesh* Mesh = nullptr;
		UStaticMeshComponent* Component = nullptr;
	};

	TEST_F(StaticMeshComponentTest, TrianglesAnswerTracesWhileRegistered)
	{
		// The line runs through the cube's centre, so it enters by the face at X = -50.
		const FVector Start(-200.0, 0.0, 0.0);
		const FVector End(200.0, 0.0, 0.0);
		EXPECT_FALSE(Trace(World.Get(), Start, End, true).bBlockingHit) << "no body before registration";

		Component->RegisterComponent();
		ASSERT_TRUE(Component->IsPhysicsStateCreated());
		for (const bool bComplex : {true, false})
		{
			// Without simple elements both kinds of query use the triangles.
			const FHitResult Hit = Trace(World.Get(), Start, End, bComplex);
			ASSERT_TRUE(Hit.bBlockingHit) << (bComplex ? "complex" : "simple");
			EXPECT_NEAR(Hit.ImpactPoint.X, -50.0, 1e-3);
			EXPECT_EQ(Hit.GetComponent(), Component);
			EXPECT_EQ(Hit.GetActor(), Actor);
		}

		// Moves and scale changes reach the body.
		Actor->SetActorLocation(FVector(0.0, 0.0, 1000.0));
		// The cube now spans Z from 950 to 1050, so the old line at Z = 0 must find nothing; a hit
		// would mean the body stayed behind.
		EXPECT_FALSE(Trace(World.Get(), Start, End, true).bBlockingHit);
		const FHitResult Moved = Trace(World.Get(), Start + FVector(0.0, 0.0, 1000.0), End + FVector(0.0, 0.0, 1000.0), true);
		ASSERT_TRUE(Moved.bBlockingHit);
		Component->SetWorldScale3D(FVector(2.0, 2.0, 2.0));
		// At scale 2 the half size is 100. The line starts at -300, well outside the larger cube,
		// and enters at X = -100.
		const FHitResult Scaled = Trace(World.Get(), FVector(-300.0, 0.0, 1000.0), FVector(300.0, 0.0, 1000.0), true);
		ASSERT_TRUE(Scaled.bBlockingHit);
		EXPECT_NEAR(Scaled.ImpactPoint.X, -100.0, 1e-3);

		Component->UnregisterComponent();
		EXPECT_FALSE(Component->IsPhysicsStateCreated());
		// This line hit at X = -100 just before, so the miss comes from the body's removal and not
		// from a badly aimed trace.
		EXPECT_FALSE(Trace(World.Get(), FVector(-300.0, 0.0, 1000.0), FVector(300.0, 0.0, 1000.0), true).bBlockingHit);
	}

	TEST_F(StaticMeshComponentTest, SimpleElementsAnswerSimpleQueriesAndTrianglesComplexOnes)
	{
		// The setup is created and given its sphere before registration, so the first body already
		// has both the sphere and the triangles.
		Mesh->CreateBodySetup();
		UBodySetup* Setup = Mesh->GetBodySetup();
		ASSERT_NE(Setup, nullptr);
		FKSphereElem Sphere;
		Sphere.Radius = 30.f;
		Setup->AggGeom.SphereElems.Add(Sphere);
		Component->RegisterComponent();

		const FVector Start(-200.0, 0.0, 0.0);
		const FVector End(200.0, 0.0, 0.0);
		const FHitResult Simple = Trace(World.Get(), Start, End, false);
		const FHitResult Complex = Trace(World.Get(), Start, End, true);
		ASSERT_TRUE(Simple.bBlockingHit);
		ASSERT_TRUE(Complex.bBlockingHit);
		EXPECT_NEAR(Simple.ImpactPoint.X, -30.0, 1e-2) << "the sphere";
		EXPECT_NEAR(Complex.ImpactPoint.X, -50.0, 1e-3) << "the triangles";

		// The body setup's trace flag applies unless the component sets its own.
		Setup->CollisionTraceFlag = CTF_UseComplexAsSimple;
		// The flag above was written straight into the setup's field, so the body is rebuilt
		// before the next trace. The simple trace then stops at the triangles, at -50 instead of
		// -30.
		Component->RecreatePhysicsState();
		EXPECT_NEAR(Trace(World.Get(), Start, End, false).ImpactPoint.X, -50.0, 1e-3);
		// The setup still says complex as simple, so a complex trace that stops at the sphere
		// shows the component's flag winning. No rebuild is asked for here: the setter itself has
		// to bring the change to the body.
		Component->SetCollisionTraceFlag(CTF_UseSimpleAsComplex);
		EXPECT_NEAR(Trace(World.Get(), Start, End, true).ImpactPoint.X, -30.0, 1e-2);
	}

	// The elements stand 200 apart along Y, at 0, 200, 400 and 600, so each trace along X can meet
	// only the one it is meant for.
	TEST_F(StaticMeshComponentTest, EveryKindOfSimpleElementCollides)
	{
		// A mesh without triangles: only its elements make the body.
		UStaticMesh* ElementMesh = NewObject<UStaticMesh>(World.Get(), UStaticMesh::StaticClass());
		ElementMesh->CreateBodySetup();
		FKAggregateGeom& Geometry = ElementMesh->GetBodySetup()->AggGeom;
		FKBoxElem Box;
		Box.Center = FVector(0.0, 0.0, 0.0);
		// X, Y and Z are full edge lengths: 40 puts the faces at 20 on either side of the centre.
		Box.X = 40.f;
		Box.Y = 40.f;
		Box.Z = 40.f;
		Geometry.BoxElems.Add(Box);
		FKSphylElem Capsule;
		Capsule.Center = FVector(0.0, 200.0, 0.0);
		Capsule.Radius = 10.f;
		// Length covers only the straight part between the cap centres. Half of 100 plus the
		// radius of 10 gives an end 60 from the centre.
		Capsule.Length = 100.f;
		Geometry.SphylElems.Add(Capsule);
		FKTaperedCapsuleElem Tapered;
		Tapered.Center = FVector(0.0, 400.0, 0.0);
		// Radius0 belongs to the end at +Z and Radius1 to the end at -Z; the cases below expect
		// about 10 at Z = 50 and 30 at Z = -50.
		Tapered.Radius0 = 10.f;
		Tapered.Radius1 = 30.f;
		Tapered.Length = 100.f;
		Geometry.TaperedCapsuleElems.Add(Tapered);
		FKConvexElem Convex;
		Convex.VertexData = {FVector(-10.0, 590.0, -10.0), FVector(10.0, 590.0, -10.0), FVector(0.0, 610.0, -10.0), FVector(0.0, 600.0, 20.0)};
		// The vertices were filled in by hand, so the hull's box has to be brought up to date by
		// hand as well, before the element is copied into the geometry.
		Convex.UpdateElemBox();
		Geometry.ConvexElems.Add(Convex);

		Component->SetStaticMesh(ElementMesh);
		Component->RegisterComponent();

		struct FCase
		{
			const char* Element;
			FVector Start;
			double ExpectedX;
			double Tolerance;
		};
		// The cap's sphere is centred at Z = 50, so a trace at 55 passes 5 off its centre and
		// meets it at sqrt(100 - 25), about 8.66. The tapered slope of 0.2 is (30 - 10) / 100. The
		// tetrahedron rises 30 from Z = -10, so Z = -5 is a sixth of the way up; at Y = 600 its
		// base is 5 wide to each side, and 5 * 5/6 gives 25/6, about 4.17.
		const FCase Cases[] = {
			{"box face", FVector(-100.0, 0.0, 0.0), -20.0, 1e-2},
			{"capsule side", FVector(-100.0, 200.0, 0.0), -10.0, 1e-2},
			// The capsule's cap ends 60 above its centre: a trace at 55 touches the cap's sphere.
			{"capsule cap", FVector(-100.0, 200.0, 55.0), -std::sqrt(100.0 - 25.0), 1e-2},
			// The hull of two sampled spheres lies within a few percent of the true surface.
			// At the small end's centre the hull is the tangent cone: 10 / cos(asin(0.2)) out.
			{"tapered top end", FVector(-100.0, 400.0, 50.0), -10.206, 0.5},
			{"tapered bottom end", FVector(-100.0, 400.0, -50.0), -30.0, 1.5},
			// A sixth of the way up the tetrahedron its section is the base shrunk by five sixths.
			{"convex hull", FVector(-100.0, 600.0, -5.0), -25.0 / 6.0, 0.05},
		};
		for (const FCase& Case : Cases)
		{
			// Each trace is 200 long, from X = -100 to 100, and is a simple one because this mesh
			// has no triangles for complex queries.
			const FHitResult Hit = Trace(World.Get(), Case.Start, Case.Start + FVector(200.0, 0.0, 0.0), false);
			ASSERT_TRUE(Hit.bBlockingHit) << Case.Element;
			EXPECT_NEAR(Hit.ImpactPoint.X, Case.ExpectedX, Case.Tolerance) << Case.Element;
		}
		// Above the capsule's cap there is nothing.
		EXPECT_FALSE(Trace(World.Get(), FVector(-100.0, 200.0, 61.0), FVector(100.0, 200.0, 61.0), false).bBlockingHit);
	}

	TEST_F(StaticMeshComponentTest, CopiesOfABodyInstanceCarryItsSettingsButNotItsBody)
	{
		Component->RegisterComponent();
		// Counted after registration, so the number includes this component's own body and must
		// drop by exactly one at the end.
		const int32 BodiesBefore = World->GetCollisionScene().GetNumBodies();
		ASSERT_TRUE(Component->HasValidPhysicsState());

		// The copy takes over the settings while the body stays with the component alone; two
		// instances owning one body would both try to release it.
		const FBodyInstance Copy = Component->BodyInstance;
		EXPECT_FALSE(Copy.IsValidBodyInstance());
		EXPECT_EQ(Copy.GetCollisionProfileName(), Component->GetCollisionProfileName());

		// Settings assigned over the component's body instance reach its body, which stays its own.
		FBodyInstance IgnoresVisibility;
		IgnoresVisibility.SetCollisionProfileName(FName(TEXT("BlockAll")));
		// Visibility is the channel that Trace uses, so ignoring it turns the earlier kind of hit
		// into a miss and shows that the assigned settings reached the live body.
		IgnoresVisibility.SetResponseToChannel(ECC_Visibility, ECR_Ignore);
		Component->BodyInstance = IgnoresVisibility;
		EXPECT_TRUE(Component->HasValidPhysicsState());
		EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);
		EXPECT_FALSE(Trace(World.Get(), FVector(-200.0, 0.0, 0.0), FVector(200.0, 0.0, 0.0), true).bBlockingHit);

		Component->UnregisterComponent();
		EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), BodiesBefore - 1) << "the body left with its component";
	}

	TEST_F(StaticMeshComponentTest, MalformedGeometryIsRefusedAndTheMeshKept)
	{
		// SetGeometry is all or nothing: a refused call must leave the cube's 12 triangles and its
		// box as they were, so both are noted first.
		const int32 TrianglesBefore = Mesh->GetNumTriangles();
		const FBox BoxBefore = Mesh->GetBoundingBox();
		const float NaN = std::nanf("");
		struct FCase
		{
			const char* Label;
			TArray<FVector3f> Vertices;
			TArray<int32> Indices;
		};
		// Each case breaks one rule and keeps the others. With three vertices the valid indices
		// are 0 to 2, so 3 is the first one past the end; the last case has good indices and a
		// single bad coordinate.
		const FCase Cases[] = {
			{"index count not a multiple of three", {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0)}, {0, 1}},
			{"index out of range", {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0)}, {0, 1, 3}},
			{"negative index", {FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0)}, {0, -1, 2}},
			{"vertex not finite", {FVector3f(0, 0, 0), FVector3f(NaN, 0, 0), FVector3f(0, 1, 0)}, {0, 1, 2}},
		};
		for (const FCase& Case : Cases)
		{
			// A new capture for each case keeps the count at exactly one error per refusal.
			FScopedLogCapture Capture(false);
			EXPECT_FALSE(Mesh->SetGeometry(Case.Vertices, Case.Indices)) << Case.Label;
			EXPECT_EQ(Capture.Count(FName(TEXT("LogPhysics")), ELogVerbosity::Error, TEXT("mesh geometry rejected")), 1) << Case.Label;
			EXPECT_EQ(Mesh->GetNumTriangles(), TrianglesBefore) << Case.Label;
			EXPECT_EQ(Mesh->GetBoundingBox().Max, BoxBefore.Max) << Case.Label;
		}
	}

	TEST_F(StaticMeshComponentTest, BoundsFollowTheComponentAndAreRecomputedOnRequest)
	{
		// The location is set before registration, so the first bounds checked are already around
		// X = 100: 100 - 50 to 100 + 50.
		Component->SetWorldLocation(FVector(100.0, 0.0, 0.0));
		Component->RegisterComponent();
		EXPECT_TRUE(Component->Bounds.GetBox().Min.Equals(FVector(50.0, -50.0, -50.0), 1e-6));
		EXPECT_TRUE(Component->Bounds.GetBox().Max.Equals(FVector(150.0, 50.0, 50.0), 1e-6));
		// The sphere goes through the cube's corners: half the diagonal, about 86.6.
		EXPECT_NEAR(Component->Bounds.SphereRadius, std::sqrt(3.0) * 50.0, 1e-6);

		// Turned by 45 degrees about Z the box around the cube grows in X and Y.
		Component->SetWorldRotation(FRotator(0.0, 45.0, 0.0));
		// The corners now point along X and Y, 50 * sqrt(2) or about 70.7 from the centre, while Z
		// is unchanged by a turn about Z.
		EXPECT_NEAR(Component->Bounds.BoxExtent.X, 50.0 * std::sqrt(2.0), 1e-4);
		EXPECT_NEAR(Component->Bounds.BoxExtent.Z, 50.0, 1e-4);
		// Turned back so that the boxes expected below line up with the axes again.
		Component->SetWorldRotation(FRotator(0.0, 0.0, 0.0));

		// The mesh changes underneath: the cached bounds stay until they are recomputed.
		const TArray<FVector3f> Vertices = {FVector3f(0, 0, 0), FVector3f(10, 0, 0), FVector3f(0, 10, 0)};
		// The new triangle reaches from 0 to 10 in X and Y and is flat in Z. SetGeometry changes
		// only the mesh; the component goes on reporting an extent of 50 until UpdateBounds, and
		// then 100 to 110 in X.
		ASSERT_TRUE(Mesh->SetGeometry(Vertices, {0, 1, 2}));
		EXPECT_NEAR(Component->Bounds.BoxExtent.X, 50.0, 1e-6);
		Component->UpdateBounds();
		EXPECT_TRUE(Component->Bounds.GetBox().Min.Equals(FVector(100.0, 0.0, 0.0), 1e-6));
		EXPECT_TRUE(Component->Bounds.GetBox().Max.Equals(FVector(110.0, 10.0, 0.0), 1e-6));

		// Without a mesh the bounds shrink to the component's location.
		Component->SetStaticMesh(nullptr);
		// No UpdateBounds is needed here: unlike a change inside the mesh, setting another mesh on
		// the component refreshes its bounds.
		EXPECT_TRUE(Component->Bounds.Origin.Equals(FVector(100.0, 0.0, 0.0), 1e-6));
		EXPECT_TRUE(Component->Bounds.BoxExtent.IsNearlyZero());
	}

	TEST_F(StaticMeshComponentTest, ShapeComponentsBoundTheirShapes)
	{
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
		Box->SetBoxExtent(FVector(10.0, 20.0, 30.0));
		USphereComponent* Sphere = NewObject<USphereComponent>(Actor, USphereComponent::StaticClass());
		Sphere->SetSphereRadius(15.f);
		UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Actor, UCapsuleComponent::StaticClass());
		// The second value is the half height with the cap included, so the extent in Z is 40 and
		// not 50. This differs from the Length of a capsule element in a body setup.
		Capsule->SetCapsuleSize(10.f, 40.f);
		// The casts give the three pointers one common type, which the braced list needs.
		for (USceneComponent* Shape : {static_cast<USceneComponent*>(Box), static_cast<USceneComponent*>(Sphere), static_cast<USceneComponent*>(Capsule)})
		{
			Shape->SetupAttachment(Component);
			Shape->RegisterComponent();
		}
		// Only the actor's root is moved; the shapes follow because they are attached to it, and
		// their bounds must follow with them.
		Actor->SetActorLocation(FVector(0.0, 0.0, 500.0));
		EXPECT_TRUE(Box->Bounds.BoxExtent.Equals(FVector(10.0, 20.0, 30.0), 1e-4));
		EXPECT_TRUE(Box->Bounds.Origin.Equals(FVector(0.0, 0.0, 500.0), 1e-6)) << "bounds follow the move";
		EXPECT_TRUE(Sphere->Bounds.BoxExtent.Equals(FVector(15.0, 15.0, 15.0), 1e-4));
		EXPECT_TRUE(Capsule->Bounds.BoxExtent.Equals(FVector(10.0, 10.0, 40.0), 1e-4));

		// Lying on its side the capsule is long along X; a scaled box grows with its scale.
		Capsule->SetWorldRotation(FRotator(90.0, 0.0, 0.0));
		// A pitch of 90 degrees lays the capsule's Z axis along X, so the extents 10 and 40 change
		// places.
		EXPECT_TRUE(Capsule->Bounds.BoxExtent.Equals(FVector(40.0, 10.0, 10.0), 1e-4));
		Box->SetWorldScale3D(FVector(2.0, 1.0, 1.0));
		EXPECT_TRUE(Box->Bounds.BoxExtent.Equals(FVector(20.0, 20.0, 30.0), 1e-4));
	}

	TEST_F(StaticMeshComponentTest, VisibilityPropagatesToChildrenOnRequest)
	{
		UStaticMeshComponent* Child = NewObject<UStaticMeshComponent>(Actor, UStaticMeshComponent::StaticClass());
		Child->SetupAttachment(Component);
		Component->RegisterComponent();
		Child->RegisterComponent();

		Component->SetVisibility(false);
		EXPECT_FALSE(Component->IsVisible());
		EXPECT_TRUE(Child->IsVisible());
		// The parent is already hidden at this point, so the call must reach the child even though
		// it changes nothing on the parent.
		Component->SetVisibility(false, true);
		EXPECT_FALSE(Child->IsVisible());
		Component->SetVisibility(true, true);
		EXPECT_TRUE(Child->IsVisible());
	}

	TEST_F(StaticMeshComponentTest, AssetUserDataHoldsOneEntryPerClass)
	{
		UStaticMeshTestUserData* First = NewObject<UStaticMeshTestUserData>(Mesh, UStaticMeshTestUserData::StaticClass());
		UStaticMeshTestUserData* Second = NewObject<UStaticMeshTestUserData>(Mesh, UStaticMeshTestUserData::StaticClass());
		UStaticMeshTestDerivedUserData* Derived = NewObject<UStaticMeshTestDerivedUserData>(Mesh, UStaticMeshTestDerivedUserData::StaticClass());

		// Having the mesh as outer does not make an object its user data; only AddAssetUserData
		// does.
		EXPECT_EQ(Mesh->GetAssetUserData<UStaticMeshTestUserData>(), nullptr);
		Mesh->AddAssetUserData(First);
		Mesh->AddAssetUserData(Second);
		ASSERT_EQ(Mesh->GetAssetUserDataArray()->Num(), 1) << "the second of a class replaces the first";
		EXPECT_EQ(Mesh->GetAssetUserData<UStaticMeshTestUserData>(), Second);
		Mesh->AddAssetUserData(nullptr);
		EXPECT_EQ(Mesh->GetAssetUserDataArray()->Num(), 1);

		// A derived class is found by its base class; removal by the base class removes it too.
		Mesh->RemoveUserDataOfClass(UStaticMeshTestUserData::StaticClass());
		Mesh->AddAssetUserData(Derived);
		EXPECT_EQ(Mesh->GetAssetUserData<UStaticMeshTestUserData>(), Derived);
		EXPECT_EQ(Mesh->GetAssetUserData<UStaticMeshTestDerivedUserData>(), Derived);
		Mesh->RemoveUserDataOfClass(UStaticMeshTestUserData::StaticClass());
		EXPECT_EQ(Mesh->GetAssetUserDataArray()->Num(), 0);

		// A destroyed entry is no longer answered.
		Component->AddAssetUserData(First);
		// The entry is not taken out of the component; the lookup itself has to pass over an
		// object marked as garbage.
		First->MarkAsGarbage();
		EXPECT_EQ(Component->GetAssetUserData<UStaticMeshTestUserData>(), nullptr);
	}
}
