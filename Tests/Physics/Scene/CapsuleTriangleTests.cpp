// The exact sphere/capsule-triangle contact: hand-worked cases, agreement with Bullet's GJK/EPA on random
// poses, and the sweeps that start inside the ground as a walk test makes them.

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#pragma GCC diagnostic pop

#include "Core/Math/RandomStream.h"
#include "Physics/Queries/CapsuleTriangle.h"
#include "Physics/Scene/PhysicsTestScene.h"

using namespace PhysicsTest;
using KestrunePhysics::ComputeCapsuleTriangleContact;
using KestrunePhysics::FCapsuleTriangleContact;

namespace
{
// Narrows to single precision, so the reference distances come from rounded coordinates. The
// random-pose tolerances have to be wide enough for that.
btVector3 ToBtVector(const FVector& V) { return btVector3(float(V.X), float(V.Y), float(V.Z)); }

// A right triangle in the plane z = 0 with its right angle at A and the hypotenuse on x + y = 100.
// In the order A, B, C it winds counter-clockwise seen from above, so (B - A) x (C - A) points
// along +Z.
const FVector TriA(0.0, 0.0, 0.0);
const FVector TriB(100.0, 0.0, 0.0);
const FVector TriC(0.0, 100.0, 0.0);

// One pose against the triangle A, B, C with its expected contact. S0 and S1 are the ends of the
// capsule's axis, not of its surface; giving the same point twice makes a sphere.
struct FContactCase
{
	const char* Name;
	FVector S0;
	FVector S1;
	double Radius;
	// Signed gap between the surfaces: the axis distance minus the radius when apart, and minus
	// the push-out length when overlapping.
	double Distance;
	// Unit direction that takes the capsule away from the triangle. It is the way out when
	// Distance is negative.
	FVector Normal;
	// Where several points are equally near, the expected value fixes which one is reported. For
	// the capsule parallel to AB, x = 10 to 90 all tie and the S0 end, (10, 0, 0), is expected.
	FVector PointOnTriangle;
};

// The numbers follow from plane geometry. The point (80, 80) lies 60 / sqrt(2) = 42.43 from x + y
// = 100, less the radius 10 gives 32.43. The vertex case is sqrt(30² + 40²) - 5 = 45. A capsule
// through the face has a choice of exits and the shortest wins: with the axis from z = -3 to 47
// and radius 5, up costs 3 + 5 = 8 and down costs 47 + 5 = 52.
const FContactCase ContactCases[] = {
	{"sphere above the face", FVector(20.0, 20.0, 30.0), FVector(20.0, 20.0, 30.0), 10.0, 20.0, FVector(0.0, 0.0, 1.0), FVector(20.0, 20.0, 0.0)},
	{"sphere below the face", FVector(20.0, 20.0, -30.0), FVector(20.0, 20.0, -30.0), 10.0, 20.0, FVector(0.0, 0.0, -1.0), FVector(20.0, 20.0, 0.0)},
	{"sphere 4 into the face", FVector(20.0, 20.0, 6.0), FVector(20.0, 20.0, 6.0), 10.0, -4.0, FVector(0.0, 0.0, 1.0), FVector(20.0, 20.0, 0.0)},
	{"sphere beside the hypotenuse", FVector(80.0, 80.0, 0.0), FVector(80.0, 80.0, 0.0), 10.0, 60.0 * std::sqrt(0.5) - 10.0,
		FVector(std::sqrt(0.5), std::sqrt(0.5), 0.0), FVector(50.0, 50.0, 0.0)},
	{"sphere off a vertex", FVector(-30.0, -40.0, 0.0), FVector(-30.0, -40.0, 0.0), 5.0, 45.0, FVector(-0.6, -0.8, 0.0), FVector(0.0, 0.0, 0.0)},
	{"capsule standing on the face", FVector(20.0, 20.0, 30.0), FVector(20.0, 20.0, 80.0), 25.0, 5.0, FVector(0.0, 0.0, 1.0), FVector(20.0, 20.0, 0.0)},
	// Through the face: pushed out along the normal the short way (8 up rather than 52 down).
	{"capsule through the face", FVector(20.0, 20.0, -3.0), FVector(20.0, 20.0, 47.0), 5.0, -8.0, FVector(0.0, 0.0, 1.0), FVector(20.0, 20.0, 0.0)},
	{"capsule through the face, deeper above", FVector(20.0, 20.0, -47.0), FVector(20.0, 20.0, 3.0), 5.0, -8.0, FVector(0.0, 0.0, -1.0),
		FVector(20.0, 20.0, 0.0)},
	// Through the face near an edge: out sideways past the edge (30) is shorter than along the normal (48).
	{"capsule through the face near an edge", FVector(20.0, 5.0, -23.0), FVector(20.0, 5.0, 27.0), 25.0, -30.0, FVector(0.0, -1.0, 0.0),
		FVector(20.0, 0.0, 0.0)},
	// Lying across the corner at B, 2 above the plane: the triangle's normal is the shortest way out.
	{"capsule lying across a corner", FVector(90.0, -20.0, 2.0), FVector(90.0, 20.0, 2.0), 5.0, -3.0, FVector(0.0, 0.0, 1.0), FVector(90.0, 0.0, 0.0)},
	{"capsule parallel to an edge", FVector(10.0, -30.0, 0.0), FVector(90.0, -30.0, 0.0), 10.0, 20.0, FVector(0.0, -1.0, 0.0), FVector(10.0, 0.0, 0.0)},
	{"sphere centred on the face", FVector(20.0, 20.0, 0.0), FVector(20.0, 20.0, 0.0), 10.0, -10.0, FVector(0.0, 0.0, 1.0), FVector(20.0, 20.0, 0.0)},
};

/** Bullet's GJK/EPA signed distance of a Z capsule (or sphere) and the triangle. */
double ReferenceDistance(const FVector& Center, double AxisHalf, double Radius, const FVector* Triangle)
{
	// Bullet takes the distance between the cap centres as the height, without the caps, hence
	// twice the half axis. An AxisHalf of 0 leaves a sphere. The capsule is not rotated below, so
	// this reference holds only for vertical axes.
	btCapsuleShapeZ Capsule(float(Radius), float(2.0 * AxisHalf));
	btTriangleShape Shape(ToBtVector(Triangle[0]), ToBtVector(Triangle[1]), ToBtVector(Triangle[2]));
	// Bullet counts a shape's margin as part of its size. Leaving the default would thicken the
	// triangle and shrink each reported distance by that amount.
	Shape.setMargin(0.f);
	btVoronoiSimplexSolver Simplex;
	// GJK alone measures separated shapes. The detector turns to this solver for the depth once
	// they overlap, which is what makes negative distances available.
	btGjkEpaPenetrationDepthSolver Epa;
	btGjkPairDetector Gjk(&Capsule, &Shape, &Simplex, &Epa);
	btGjkPairDetector::ClosestPointInput Input;
	// The triangle's vertices are already in world space, so only the capsule needs a placement
	// and the triangle keeps the identity.
	Input.m_transformA = btTransform(btQuaternion::getIdentity(), ToBtVector(Center));
	Input.m_transformB = btTransform::getIdentity();
	btPointCollector Collector;
	Gjk.getClosestPoints(Input, Collector, nullptr);
	// An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
	// and the caller still goes on to compare the returned distance.
	EXPECT_TRUE(Collector.m_hasResult);
	return Collector.m_distance;
}
} // namespace

TEST(CapsuleTriangle, HandWorkedContacts)
{
	for (const FContactCase& Case : ContactCases)
	{
		// Adds the case name to any failure inside this pass of the loop, since the checks
		// themselves are the same lines for each row.
		SCOPED_TRACE(Case.Name);
		FCapsuleTriangleContact Contact;
		// Fatal on failure, because the fields of Contact mean nothing when no contact was
		// computed.
		ASSERT_TRUE(ComputeCapsuleTriangleContact(Case.S0, Case.S1, Case.Radius, TriA, TriB, TriC, Contact));
		EXPECT_NEAR(Contact.Distance, Case.Distance, 1.e-6);
		ExpectVectorNear(Contact.Normal, Case.Normal, 1.e-6, "Normal");
		ExpectVectorNear(Contact.PointOnTriangle, Case.PointOnTriangle, 1.e-6, "PointOnTriangle");
	}
	// The winding of the triangle does not matter.
	FCapsuleTriangleContact Forward, Backward;
	// This pose pierces the face, so the result has to choose a side. Swapping B and C flips the
	// cross product of the edges, and a normal taken straight from it would turn from 8 up to 52
	// down.
	ASSERT_TRUE(ComputeCapsuleTriangleContact(FVector(20.0, 20.0, -3.0), FVector(20.0, 20.0, 47.0), 5.0, TriA, TriB, TriC, Forward));
	ASSERT_TRUE(ComputeCapsuleTriangleContact(FVector(20.0, 20.0, -3.0), FVector(20.0, 20.0, 47.0), 5.0, TriA, TriC, TriB, Backward));
	EXPECT_DOUBLE_EQ(Forward.Distance, Backward.Distance);
	ExpectVectorNear(Forward.Normal, Backward.Normal, 1.e-12, "Normal");
}

// A false return means that no contact was computed, not that the shapes are apart, so a caller
// must treat it as undecided and use another method.
TEST(CapsuleTriangle, DegenerateTrianglesAreLeftToTheGeneralSolver)
{
	FCapsuleTriangleContact Contact;
	// The third point is the middle of AB, so the edges are parallel, their cross product is zero
	// and there is no face normal. The sphere itself would be a plain case, 10 above A with radius
	// 5.
	EXPECT_FALSE(ComputeCapsuleTriangleContact(FVector(0.0, 0.0, 10.0), FVector(0.0, 0.0, 10.0), 5.0, TriA, TriB, FVector(50.0, 0.0, 0.0), Contact))
		<< "three points on a line";
	EXPECT_FALSE(ComputeCapsuleTriangleContact(FVector(0.0, 0.0, 10.0), FVector(0.0, 0.0, 10.0), 5.0, TriA, TriA, TriA, Contact)) << "one point";
}

TEST(CapsuleTriangle, AgreesWithGjkEpaOnRandomPoses)
{
	// The fixed seed repeats the same poses from run to run, so a failing pose index can be looked
	// at again.
	FRandomStream Random(77);
	// These counts guard against a run that compares nothing. Poses within 0.5 of touching go into
	// neither, as the two methods may disagree there about the sign.
	int32 Penetrating = 0;
	int32 Separated = 0;
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		const FVector Triangle[3] = {FVector(Random.FRandRange(-100.f, 100.f), Random.FRandRange(-100.f, 100.f), Random.FRandRange(-30.f, 30.f)),
			FVector(Random.FRandRange(-100.f, 100.f), Random.FRandRange(-100.f, 100.f), Random.FRandRange(-30.f, 30.f)),
			FVector(Random.FRandRange(-100.f, 100.f), Random.FRandRange(-100.f, 100.f), Random.FRandRange(-30.f, 30.f))};
		const FVector Center(Random.FRandRange(-120.f, 120.f), Random.FRandRange(-120.f, 120.f), Random.FRandRange(-80.f, 80.f));
		const double Radius = Random.FRandRange(5.f, 30.f);
		// Every third pose is a sphere, which covers the zero-length axis. No random number is
		// drawn for it, so changing this condition shifts all later poses.
		const double AxisHalf = Index % 3 == 0 ? 0.0 : Random.FRandRange(0.f, 40.f);
		FCapsuleTriangleContact Contact;
		if (!ComputeCapsuleTriangleContact(Center - FVector(0.0, 0.0, AxisHalf), Center + FVector(0.0, 0.0, AxisHalf), Radius, Triangle[0],
				Triangle[1], Triangle[2], Contact))
		{
			// Slivers that the exact routine declines have nothing to compare. The counts at the
			// end make sure that enough poses get past this point.
			continue;
		}
		SCOPED_TRACE(testing::Message() << "pose " << Index);
		const double Reference = ReferenceDistance(Center, AxisHalf, Radius, Triangle);
		// EPA only approximates the depth from above; the exact depth is never larger.
		if (Reference < -0.5)
		{
			++Penetrating;
			EXPECT_LT(Contact.Distance, 0.0);
			// One-sided bound: the exact result may be shallower than EPA's but hardly deeper. For
			// a reference of -10 this and the next check together accept -10.05 to -9.75.
			EXPECT_GE(Contact.Distance, Reference - 0.05);
			EXPECT_NEAR(Contact.Distance, Reference, 0.02 * std::fabs(Reference) + 0.05);
		}
		else if (Reference > 0.5)
		{
			++Separated;
			// GJK converges closely on separated shapes, so a small fixed tolerance is enough
			// here, without the share that grows with depth.
			EXPECT_NEAR(Contact.Distance, Reference, 0.02);
		}
		// Checked for near-touching poses as well, where the direction between the closest points
		// is hardest to normalise.
		EXPECT_NEAR(Contact.Normal.Size(), 1.0, 1.e-9);
		// Moving the capsule out along the normal by the (negative) distance leaves it just touching.
		const FVector Out = Contact.Normal * (0.01 - Contact.Distance);
		// A check that needs no reference: distance and normal have to agree with each other. A
		// depth of 4 moves the capsule 4.01 out, and a gap of 20 moves it 19.99 in; both should
		// end 0.01 apart. Aiming at 0.01 instead of 0 keeps the result on the separated side.
		FCapsuleTriangleContact Moved;
		ASSERT_TRUE(ComputeCapsuleTriangleContact(Center - FVector(0.0, 0.0, AxisHalf) + Out, Center + FVector(0.0, 0.0, AxisHalf) + Out, Radius,
			Triangle[0], Triangle[1], Triangle[2], Moved));
		EXPECT_NEAR(Moved.Distance, 0.01, 1.e-6);
	}
	EXPECT_GT(Penetrating, 100);
	EXPECT_GT(Separated, 100);
}

TEST(CapsuleTriangle, WalkSweepsStartingInsideTheGround)
{
	// The same flat ground at z = 0 over -400 to 400, built two ways, so both mesh sources must
	// give the same answers.
	struct FGroundCase
	{
		const char* Name;
		std::function<void(FTestScene&)> Build;
	};
	const FGroundCase Grounds[] = {
		{"mesh", [](FTestScene& S) { S.AddMesh(FTestScene::MakeQuad(400.0, 0.0)); }},
		{"heightfield", [](FTestScene& S) {
			 // 9 x 9 heights make 8 x 8 cells of 100, which is 800 across. The offset of -400
			 // centres them on the origin and puts cell corners on multiples of 100.
			 TArray<float> Heights;
			 Heights.SetNumZeroed(9 * 9);
			 S.AddMesh(FCollisionTriangleMesh::MakeHeightfield(9, 9, 100.f, Heights), FVector(-400.0, -400.0, 0.0));
		 }},
	};
	// The half height of 50 includes the caps, so the axis reaches only 25 either side of the
	// centre and the lowest point is 50 below it.
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(25.f, 50.f);
	for (const FGroundCase& Ground : Grounds)
	{
		SCOPED_TRACE(Ground.Name);
		FTestScene S;
		Ground.Build(S);
		// Bottom 5 under the ground, on a cell corner where several triangles meet: 5 deep, pushed up (each
		// triangle's way out past its edges is longer).
		const FVector Start(100.0, 100.0, 45.0);
		FHitResult Hit;
		// The sweep runs sideways, so an upward normal can only come from the push-out and not
		// from the direction of travel.
		ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, Start, Start + FVector(50.0, 0.0, 0.0), FQuat::Identity, ECC_Visibility, Capsule));
		EXPECT_TRUE(Hit.bStartPenetrating);
		EXPECT_FLOAT_EQ(Hit.Time, 0.f);
		// The bottom is at 45 - 50 = -5. Leaving downwards would take 95.
		EXPECT_NEAR(Hit.PenetrationDepth, 5.0, 0.01);
		ExpectVectorNear(Hit.Normal, FVector(0.0, 0.0, 1.0), 1.e-4, "Normal");
		ExpectVectorNear(Hit.ImpactNormal, FVector(0.0, 0.0, 1.0), 1.e-4, "ImpactNormal");
		EXPECT_NEAR(Hit.ImpactPoint.Z, 0.0, 0.01);

		// Bottom 2 above the ground, sweeping 10 down: stops after 2 with the face normal.
		const FVector Above(130.0, 170.0, 52.0);
		// The point is away from the cell corners. Hit is reused, so the query has to overwrite
		// the penetrating result left from the sweep before.
		ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, Above, Above - FVector(0.0, 0.0, 10.0), FQuat::Identity, ECC_Visibility, Capsule));
		EXPECT_FALSE(Hit.bStartPenetrating);
		// Time is the fraction of the path covered, 2 of 10.
		EXPECT_NEAR(Hit.Time, 0.2, 1.e-3);
		ExpectVectorNear(Hit.ImpactPoint, FVector(130.0, 170.0, 0.0), 0.01, "ImpactPoint");
		ExpectVectorNear(Hit.ImpactNormal, FVector(0.0, 0.0, 1.0), 1.e-4, "ImpactNormal");

		// A tilted capsule dipping into the ground overlaps it; one lifted clear does not.
		const FQuat Tilt(FVector(1.0, 0.0, 0.0), 1.0);
		// A tilt of 1 radian puts the lowest point 25 * cos(1) + 25 = 38.5 below the centre. At
		// height 30 that is 8.5 under the ground, and at 60 it is 21.5 above.
		EXPECT_TRUE(S.World.OverlapAnyTestByChannel(FVector(0.0, 0.0, 30.0), Tilt, ECC_Visibility, Capsule));
		EXPECT_FALSE(S.World.OverlapAnyTestByChannel(FVector(0.0, 0.0, 60.0), Tilt, ECC_Visibility, Capsule));

		// Many threads at once give the single-thread answers bit for bit.
		std::vector<FHitResult> Expected(64);
		// The answers are gathered on one thread before any other starts, so Expected is only read
		// while the threads run.
		for (int32 Index = 0; Index < 64; ++Index)
		{
			// The centres lie between z = 2 and 33.5, less than the half height of 50, so each of
			// these sweeps starts inside the ground. The threads must repeat this expression
			// exactly, because the results are compared without a tolerance.
			const FVector From(-300.0 + 9.0 * Index, 200.0 - 5.0 * Index, 2.0 + 0.5 * Index);
			S.World.SweepSingleByChannel(Expected[Index], From, From + FVector(30.0, 20.0, -8.0), FQuat::Identity, ECC_Visibility, Capsule);
		}
		std::vector<std::thread> Threads;
		// One slot per thread, sized beforehand, so the counters need no lock.
		std::vector<int32> Mismatches(8, 0);
		for (int32 Thread = 0; Thread < 8; ++Thread)
		{
			// Thread is captured by value because the loop changes it while earlier threads are
			// running. The rest is captured by reference and stays alive until the joins below.
			Threads.emplace_back([&, Thread] {
				for (int32 Index = 0; Index < 64; ++Index)
				{
					const FVector From(-300.0 + 9.0 * Index, 200.0 - 5.0 * Index, 2.0 + 0.5 * Index);
					// Each query needs a result of its own; the outer Hit would be shared by all
					// the threads.
					FHitResult Hit;
					S.World.SweepSingleByChannel(Hit, From, From + FVector(30.0, 20.0, -8.0), FQuat::Identity, ECC_Visibility, Capsule);
					const FHitResult& Want = Expected[Index];
					if (Hit.bStartPenetrating != Want.bStartPenetrating || Hit.Time != Want.Time || Hit.PenetrationDepth != Want.PenetrationDepth
						|| !(Hit.Normal == Want.Normal) || !(Hit.ImpactPoint == Want.ImpactPoint))
					{
						++Mismatches[Thread];
					}
				}
			});
		}
		for (std::thread& Thread : Threads)
		{
			// Joining has to come before the counters are read and before the scene goes out of
			// scope.
			Thread.join();
		}
		for (int32 Thread = 0; Thread < 8; ++Thread)
		{
			EXPECT_EQ(Mismatches[Thread], 0) << "thread " << Thread;
		}
	}
}
