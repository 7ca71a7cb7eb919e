// Engine hit semantics of line traces and sweeps against every kind of geometry.

#include <functional>

#include "Core/Math/MathUtility.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Scene/PhysicsTestScene.h"

using namespace PhysicsTest;

namespace
{
// In world units. Where it is applied to Time it has to be divided by the length of the trace.
constexpr double Tolerance = 0.01;

// A kind of geometry to be hit. Sharing one contact point and normal lets a single set of expected
// values serve for all targets.
struct FTargetCase
{
	const char* Name;
	/** Builds a target whose top surface is the plane z = 0 around the origin, so the first contact of a
	 *  downward trace through the origin is (0, 0, 0) with an upward normal. */
	std::function<void(FTestScene&)> Build;
};

// A query shape; a line is treated as a shape without size, so it goes through the same sweep call
// as the others.
struct FShapeCase
{
	const char* Name;
	// Has to match Bottom, from which the expected time, distance and location are calculated.
	FCollisionShape Shape;
	/** Distance from the shape's centre to its lowest point. */
	double Bottom;
};

// Each centre is lowered by the target's own half height: 50 for the boxes, 100 for the sphere and
// 150 for the capsule, whose half height includes its caps. Turning a box about Z leaves its top
// level.
const FTargetCase Targets[] = {
	{"box", [](FTestScene& S) { S.AddBox(FVector(0.0, 0.0, -50.0), FVector(100.0, 100.0, 50.0)); }},
	{"rotated box", [](FTestScene& S) { S.AddBox(FVector(0.0, 0.0, -50.0), FVector(100.0, 100.0, 50.0), BlockAllStatic(), FQuat(FVector(0.0, 0.0, 1.0), 0.7)); }},
	{"sphere", [](FTestScene& S) { S.AddSphere(FVector(0.0, 0.0, -100.0), 100.f); }},
	{"capsule", [](FTestScene& S) { S.AddCapsule(FVector(0.0, 0.0, -150.0), 50.f, 150.f); }},
	{"mesh", [](FTestScene& S) { S.AddMesh(FTestScene::MakeQuad(200.0, 0.0)); }},
	{"heightfield", [](FTestScene& S) {
		 // 3 x 3 heights at a spacing of 150, shifted by -150, put the middle vertex on the
		 // origin. The trace therefore comes down on a point shared by several triangles.
		 const TArray<float> Heights = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
		 S.AddMesh(FCollisionTriangleMesh::MakeHeightfield(3, 3, 150.f, Heights), FVector(-150.0, -150.0, 0.0));
	 }},
};

// The capsule's Bottom is 50 and not 70, because its half height already contains the radius of
// 20.
const FShapeCase Shapes[] = {
	{"line", FCollisionShape::LineShape(), 0.0},
	{"sphere", FCollisionShape::MakeSphere(20.f), 20.0},
	{"capsule", FCollisionShape::MakeCapsule(20.f, 50.f), 50.0},
	{"box", FCollisionShape::MakeBox(FVector(20.0, 20.0, 30.0)), 30.0},
};
} // namespace

TEST(HitSemantics, DownwardTraceOfEveryShapeAgainstEveryTarget)
{
	// The path is 400 long and the surface lies in its middle, so the bare line hits at a time of
	// 0.5.
	const FVector Start(0.0, 0.0, 200.0);
	const FVector End(0.0, 0.0, -200.0);
	for (const FTargetCase& Target : Targets)
	{
		for (const FShapeCase& Shape : Shapes)
		{
			SCOPED_TRACE(testing::Message() << Shape.Name << " against " << Target.Name);
			FTestScene S;
			Target.Build(S);
			FHitResult Hit;
			ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, Start, End, FQuat::Identity, ECC_Visibility, Shape.Shape));
			EXPECT_TRUE(Hit.bBlockingHit);
			EXPECT_FALSE(Hit.bStartPenetrating);
			// For the capsule (200 - 50) / 400 = 0.375. The tolerance is the distance tolerance
			// turned into a fraction of the path, then doubled.
			EXPECT_NEAR(Hit.Time, (200.0 - Shape.Bottom) / 400.0, Tolerance / 400.0 * 2.0);
			EXPECT_NEAR(Hit.Distance, 200.0 - Shape.Bottom, Tolerance);
			// Location is where the shape's centre stops, Bottom above the surface, while
			// ImpactPoint lies on the surface. The two coincide only for the line.
			ExpectVectorNear(Hit.Location, FVector(0.0, 0.0, Shape.Bottom), Tolerance, "Location is the shape centre at the hit");
			if (Shape.Shape.IsBox())
			{
				// Face on face: any point of the contact patch under the box is a contact point.
				EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, Tolerance);
				// 20 is the half width of the query box, so the point has to lie under it.
				EXPECT_LE(FMath::Abs(Hit.ImpactPoint.X), 20.0 + Tolerance);
				EXPECT_LE(FMath::Abs(Hit.ImpactPoint.Y), 20.0 + Tolerance);
			}
			else
			{
				ExpectVectorNear(Hit.ImpactPoint, FVector(0.0, 0.0, 0.0), Tolerance, "ImpactPoint is on the surface");
			}
			ExpectVectorNear(Hit.Normal, FVector(0.0, 0.0, 1.0), 1.e-3, "Normal");
			ExpectVectorNear(Hit.ImpactNormal, FVector(0.0, 0.0, 1.0), 1.e-3, "ImpactNormal");
			// A tolerance of zero: the trace ends are handed back unchanged, not worked out again
			// from the hit.
			ExpectVectorNear(Hit.TraceStart, Start, 0.0, "TraceStart");
			ExpectVectorNear(Hit.TraceEnd, End, 0.0, "TraceEnd");
			EXPECT_FLOAT_EQ(Hit.PenetrationDepth, 0.f);
		}
	}
}

// Face contacts give both normals the same value. Meeting an edge off-centre is what tells them
// apart.
TEST(HitSemantics, SphereSweepOverABoxEdgeSeparatesNormalFromImpactNormal)
{
	FTestScene S;
	S.AddBox(FVector(0.0, 0.0, 0.0), FVector(50.0, 50.0, 50.0));
	FHitResult Hit;
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(-200.0, 0.0, 55.0), FVector(200.0, 0.0, 55.0), FQuat::Identity, ECC_Visibility,
		FCollisionShape::MakeSphere(10.f)));
	// The sphere's centre runs 5 above the box top. It touches the edge when its horizontal
	// distance is sqrt(10² - 5²) = 8.66, so the centre stops at x = -58.66.
	const double ContactX = -50.0 - std::sqrt(100.0 - 25.0);
	ExpectVectorNear(Hit.Location, FVector(ContactX, 0.0, 55.0), Tolerance, "Location");
	ExpectVectorNear(Hit.ImpactPoint, FVector(-50.0, 0.0, 50.0), Tolerance, "ImpactPoint on the edge");
	// The shape's normal points from the edge to the sphere centre; the surface normal is the face met head-on.
	ExpectVectorNear(Hit.Normal, FVector(ContactX + 50.0, 0.0, 5.0) / 10.0, 2.e-3, "Normal");
	// The edge belongs to both the top and the side face. The side is expected because the sweep
	// runs straight against it.
	ExpectVectorNear(Hit.ImpactNormal, FVector(-1.0, 0.0, 0.0), 1.e-3, "ImpactNormal");
	// (-58.66 + 200) / 400 = 0.353.
	EXPECT_NEAR(Hit.Time, (ContactX + 200.0) / 400.0, 1.e-4);
	EXPECT_NEAR(Hit.Distance, ContactX + 200.0, Tolerance);
}

TEST(HitSemantics, LineTraceReportsLocationAtImpactPointWithOneNormal)
{
	FTestScene S;
	// At a height of 30 the half chord of this sphere is sqrt(50² - 30²) = 40, which gives the
	// entry at x = 60.
	S.AddSphere(FVector(100.0, 0.0, 0.0), 50.f);
	FHitResult Hit;
	// A ray passing 30 above the centre enters the sphere at x = 100 - 40.
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 30.0), FVector(200.0, 0.0, 30.0), ECC_Visibility));
	ExpectVectorNear(Hit.ImpactPoint, FVector(60.0, 0.0, 30.0), Tolerance, "ImpactPoint");
	ExpectVectorNear(Hit.Location, Hit.ImpactPoint, 1.e-9, "Location equals ImpactPoint");
	// From the sphere's centre (100, 0, 0) to the entry point (60, 0, 30), divided by the radius.
	ExpectVectorNear(Hit.Normal, FVector(-40.0, 0.0, 30.0) / 50.0, 1.e-4, "Normal");
	ExpectVectorNear(Hit.ImpactNormal, Hit.Normal, 1.e-9, "ImpactNormal equals Normal");
	EXPECT_NEAR(Hit.Time, 0.3, 1.e-5);
	EXPECT_NEAR(Hit.Distance, 60.0, Tolerance);
}

TEST(HitSemantics, NothingHitLeavesAnEmptyResultWithTheTraceEnds)
{
	FTestScene S;
	// The top of this box is at -490 and the trace ends at -100, so it lies on the line of the
	// trace but beyond its end.
	S.AddBox(FVector(0.0, 0.0, -500.0), FVector(10.0, 10.0, 10.0));
	FHitResult Hit;
	// Left over on purpose, to show that a miss clears the flag in a result that is used again.
	Hit.bBlockingHit = true;
	EXPECT_FALSE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0), ECC_Visibility));
	EXPECT_FALSE(Hit.bBlockingHit);
	// A time of 1 stands for the whole path, so code that moves by Time goes the full way after a
	// miss.
	EXPECT_FLOAT_EQ(Hit.Time, 1.f);
	ExpectVectorNear(Hit.TraceEnd, FVector(0.0, 0.0, -100.0), 0.0, "TraceEnd");
}

TEST(HitSemantics, StartPenetratingSweepsReportDepthAndAPushOutNormal)
{
	// A solid and a surface without thickness: depth has to be found for both, though the mesh has
	// no inside.
	struct FCase
	{
		const char* Name;
		std::function<void(FTestScene&)> Build;
	};
	const FCase Cases[] = {
		{"box", [](FTestScene& S) { S.AddBox(FVector(0.0, 0.0, -50.0), FVector(100.0, 100.0, 50.0)); }},
		{"mesh", [](FTestScene& S) { S.AddMesh(FTestScene::MakeQuad(200.0, 0.0)); }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FTestScene S;
		Case.Build(S);
		// A sphere of radius 10 whose centre is 4 above the surface: 6 deep.
		const FVector Start(0.0, 0.0, 4.0);
		FHitResult Hit;
		// The sweep runs level, so the upward normal has to come from the overlap and not from the
		// movement.
		ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, Start, FVector(100.0, 0.0, 4.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10.f)));
		EXPECT_TRUE(Hit.bStartPenetrating);
		EXPECT_TRUE(Hit.bBlockingHit);
		// The hit blocks, yet it is not a valid blocking hit, because the shape was already inside
		// when the sweep began. Callers that need a usable surface contact can tell the two apart
		// this way.
		EXPECT_FALSE(Hit.IsValidBlockingHit());
		EXPECT_FLOAT_EQ(Hit.Time, 0.f);
		EXPECT_FLOAT_EQ(Hit.Distance, 0.f);
		// Radius 10 less the height of 4.
		EXPECT_NEAR(Hit.PenetrationDepth, 6.0, 0.05);
		ExpectVectorNear(Hit.Location, Start, 1.e-9, "Location stays at the start");
		ExpectVectorNear(Hit.Normal, FVector(0.0, 0.0, 1.0), 1.e-2, "Normal pushes out");

		// Without initial overlaps the penetrated geometry is skipped.
		FCollisionQueryParams Params;
		Params.bFindInitialOverlaps = false;
		// The sphere stays 6 deep for the whole level path, and still nothing is reported: the
		// body is passed over for the entire sweep and not just at its start.
		EXPECT_FALSE(S.World.SweepSingleByChannel(Hit, Start, FVector(100.0, 0.0, 4.0), FQuat::Identity, ECC_Visibility,
			FCollisionShape::MakeSphere(10.f), Params));
	}
}

// Resting contact must not stop a shape from sliding or lifting off, or anything standing on a
// floor would be stuck to it.
TEST(HitSemantics, TouchingAtTheStartBlocksOnlyWhenMovingIn)
{
	FTestScene S;
	// The top is at z = 0 and the sphere of radius 10 starts at z = 10, exactly touching. The box
	// reaches to 500, so the slide to x = 200 stays above it.
	S.AddBox(FVector(0.0, 0.0, -50.0), FVector(500.0, 500.0, 50.0));
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(10.f);
	FHitResult Hit;
	EXPECT_FALSE(S.World.SweepSingleByChannel(Hit, FVector(0.0, 0.0, 10.0), FVector(200.0, 0.0, 10.0), FQuat::Identity, ECC_Visibility, Sphere))
		<< "sliding along the surface it rests on";
	EXPECT_FALSE(S.World.SweepSingleByChannel(Hit, FVector(0.0, 0.0, 10.0), FVector(0.0, 0.0, 100.0), FQuat::Identity, ECC_Visibility, Sphere))
		<< "leaving the surface";
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(0.0, 0.0, 10.0), FVector(0.0, 0.0, -100.0), FQuat::Identity, ECC_Visibility, Sphere));
	// Time is 0 here as well, so a time of 0 alone does not mean that the sweep started in
	// penetration; the flag has to be read.
	EXPECT_FALSE(Hit.bStartPenetrating);
	EXPECT_FLOAT_EQ(Hit.Time, 0.f);
}

TEST(HitSemantics, CapsuleSweepIntoAWallStopsAtItsRadius)
{
	FTestScene S;
	// The near face is at 300 - 10 = 290, so a radius of 25 stops the centre at 265.
	S.AddBox(FVector(300.0, 0.0, 0.0), FVector(10.0, 200.0, 200.0));
	FHitResult Hit;
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(0.0, 0.0, 0.0), FVector(600.0, 0.0, 0.0), FQuat::Identity, ECC_Pawn,
		FCollisionShape::MakeCapsule(25.f, 50.f)));
	ExpectVectorNear(Hit.Location, FVector(265.0, 0.0, 0.0), Tolerance, "Location");
	// Only X is checked. The upright side of the capsule meets the wall along a line, so the
	// height of the contact point is not fixed.
	EXPECT_NEAR(Hit.ImpactPoint.X, 290.0, Tolerance);
	ExpectVectorNear(Hit.Normal, FVector(-1.0, 0.0, 0.0), 1.e-3, "Normal");
	ExpectVectorNear(Hit.ImpactNormal, FVector(-1.0, 0.0, 0.0), 1.e-3, "ImpactNormal");
}

// A ray has no volume from which to take a push-out direction. The result is a hit at the start
// point whose normal is the reversed trace direction.
TEST(HitSemantics, LineTraceStartingInsideASimpleShape)
{
	FTestScene S;
	S.AddBox(FVector(0.0, 0.0, 0.0), FVector(50.0, 50.0, 50.0));
	FHitResult Hit;
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 0.0), FVector(200.0, 0.0, 0.0), ECC_Visibility));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_FLOAT_EQ(Hit.Time, 0.f);
	ExpectVectorNear(Hit.ImpactPoint, FVector(0.0, 0.0, 0.0), 1.e-9, "ImpactPoint at the start");
	ExpectVectorNear(Hit.Normal, FVector(-1.0, 0.0, 0.0), 1.e-6, "Normal against the trace");

	FCollisionQueryParams Params;
	Params.bFindInitialOverlaps = false;
	// The ray crosses the face at x = 50 from within, and that exit does not count as a hit.
	EXPECT_FALSE(S.World.LineTraceTestByChannel(FVector(0.0, 0.0, 0.0), FVector(200.0, 0.0, 0.0), ECC_Visibility, Params))
		<< "without initial overlaps a ray leaving a shape finds nothing";
}

TEST(HitSemantics, ConvexHullsAndRotatedQueryBoxes)
{
	FTestScene S;
	// A hull of the eight corners of a 100 x 100 x 100 cube centred at (300, 0, 0), plus an apex on top.
	TArray<FVector> Points;
	// Makes the eight corners from each combination of the three coordinate pairs. Their order
	// carries no meaning, since the hull is built from the points alone.
	for (double X : {250.0, 350.0})
	{
		for (double Y : {-50.0, 50.0})
		{
			for (double Z : {-50.0, 50.0})
			{
				Points.Add(FVector(X, Y, Z));
			}
		}
	}
	// Lies 100 above the top of the cube, so the upper part becomes a pyramid with sloping sides.
	Points.Add(FVector(300.0, 0.0, 150.0));
	FCollisionBodyDesc Desc;
	// Without the blocking filter the description would not state how the body answers the query
	// channels used below.
	Desc.Filter = BlockAllStatic();
	Desc.SimpleElements.Add(FCollisionGeometryElement::MakeConvex(Points));
	S.Add(Desc);

	FHitResult Hit;
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), ECC_Visibility));
	EXPECT_NEAR(Hit.Location.X, 250.0, 0.01);
	ExpectVectorNear(Hit.ImpactNormal, FVector(-1.0, 0.0, 0.0), 1.e-3, "hull face normal");
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(300.0, 0.0, 500.0), FVector(300.0, 0.0, -500.0), ECC_Visibility));
	// Only the position is checked: several faces meet at the apex, so the normal there is not a
	// single one.
	EXPECT_NEAR(Hit.Location.Z, 150.0, 0.01) << "the apex";

	// A box turned 45 degrees about Z leads with its vertical edge: contact when the centre is half a diagonal away.
	const FQuat Turned(FVector(0.0, 0.0, 1.0), UE_PI / 4.0);
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), Turned, ECC_Visibility,
		FCollisionShape::MakeBox(FVector(20.0, 20.0, 20.0))));
	// Half the diagonal is 20 * sqrt(2) = 28.28, so the centre stops at x = 221.72.
	EXPECT_NEAR(Hit.Location.X, 250.0 - 20.0 * std::sqrt(2.0), 0.01);
	EXPECT_NEAR(Hit.ImpactPoint.X, 250.0, 0.01);
	EXPECT_NEAR(Hit.ImpactPoint.Y, 0.0, 0.01);

	// At z = 120 the pyramid is still 15 wide to each side of its axis, so this sphere is centred
	// inside it.
	EXPECT_TRUE(S.World.OverlapAnyTestByChannel(FVector(300.0, 0.0, 120.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10.f)));
	// This point lies within the hull's bounding box but outside the hull. Above x = 340 the
	// sloping face is at z = 70, and the sphere's centre is about 22 from its plane with a radius
	// of 10. A test on bounds alone would report an overlap.
	EXPECT_FALSE(S.World.OverlapAnyTestByChannel(FVector(340.0, 40.0, 120.0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(10.f)))
		<< "beside the apex, above the sloping face";
}

TEST(HitSemantics, MeshesFarFromTheOriginKeepTheirPrecision)
{
	// World-space terrain vertices tens of kilometres out, as voxel chunks have them.
	for (const double Far : {20000.0, 150000.0})
	{
		SCOPED_TRACE(testing::Message() << "at " << Far);
		FTestScene S;
		TSharedPtr<FCollisionTriangleMesh> Mesh = MakeShared<FCollisionTriangleMesh>();
		// These coordinates are whole numbers that a float holds exactly, so the mesh itself has
		// no rounding. Around 150000 neighbouring floats are about 0.016 apart, which is more than
		// the 0.01 allowed below, so any error would come from calculations made in world space.
		const float F = static_cast<float>(Far);
		Mesh->Vertices = {FVector3f(F - 500.f, F - 500.f, 300.f), FVector3f(F + 500.f, F - 500.f, 300.f), FVector3f(F + 500.f, F + 500.f, 300.f),
			FVector3f(F - 500.f, F + 500.f, 300.f)};
		// Two triangles that share the diagonal from vertex 0 to vertex 2, both counter-clockwise
		// seen from above.
		Mesh->Indices = {0, 1, 2, 0, 2, 3};
		// No offset is passed, so the large coordinates stay in the vertices and are not moved
		// into the body's position.
		S.AddMesh(Mesh);
		FHitResult Hit;
		for (const FCollisionShape& Shape : {FCollisionShape::MakeSphere(25.f), FCollisionShape::MakeCapsule(25.f, 50.f), FCollisionShape::MakeBox(FVector(30.0, 30.0, 30.0))})
		{
			// The shifts of 13 and -7 keep the path off the shared diagonal, so it meets the
			// inside of one triangle.
			ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(Far + 13.0, Far - 7.0, 600.0), FVector(Far + 13.0, Far - 7.0, 0.0), FQuat::Identity,
				ECC_Visibility, Shape));
			// The Z extent is the distance from the centre to the lowest point, so the centres
			// should stop at 325 for the sphere, 350 for the capsule and 330 for the box.
			EXPECT_NEAR(Hit.Location.Z, 300.0 + Shape.GetExtent().Z, 0.01);
			EXPECT_NEAR(Hit.ImpactPoint.Z, 300.0, 0.01);
		}
		ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(Far + 13.0, Far - 7.0, 600.0), FVector(Far + 13.0, Far - 7.0, 0.0), ECC_Visibility));
		EXPECT_NEAR(Hit.Location.Z, 300.0, 0.01);
		// Half a unit clear of the surface, and half a unit into it on the next line. Both centres
		// lie right above the shared diagonal, where either triangle could be the one that
		// answers.
		EXPECT_FALSE(S.World.OverlapAnyTestByChannel(FVector(Far, Far, 325.5), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(25.f)));
		EXPECT_TRUE(S.World.OverlapAnyTestByChannel(FVector(Far, Far, 324.5), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(25.f)));
	}
}
