// Sweeps of spheres and capsules that start inside a triangle mesh, and sweeps that pass a triangle just
// within or just beyond the contact tolerance. A sweep from a start inside the mesh reports the deepest
// penetration there whatever its way; the scene answers a repeated start from what it saw before, which
// must be exactly what the same sweep reports when it is the first from that start.

#include <cmath>

#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"
#include "Physics/Scene/PhysicsTestScene.h"

using namespace PhysicsTest;

namespace
{
/** Rolling ground: a heightfield of 12 x 12 samples, 50 units apart, heights from a fixed formula. */
TSharedPtr<FCollisionTriangleMesh> MakeRollingGround()
{
	constexpr int32 Samples = 12;
	TArray<float> Heights;
	for (int32 Y = 0; Y < Samples; ++Y)
	{
		for (int32 X = 0; X < Samples; ++X)
		{
			Heights.Add(static_cast<float>(30.0 * std::sin(0.9 * X) + 20.0 * std::cos(0.7 * Y) + 5.0 * ((X * 7 + Y * 3) % 5)));
		}
	}
	return FCollisionTriangleMesh::MakeHeightfield(Samples, Samples, 50.f, Heights);
}

/** Two overlapping pieces of ground, so that a sweep can start inside both. */
void BuildGround(FTestScene& Scene)
{
	Scene.AddMesh(MakeRollingGround(), FVector(-275.0, -275.0, 0.0));
	Scene.AddMesh(MakeRollingGround(), FVector(-100.0, -200.0, 15.0));
}

/** Any change gives the scene a new version, so that nothing it remembers applies any more. */
void ChangeScene(FTestScene& Scene)
{
	const FCollisionBodyId Far = Scene.AddBox(FVector(0.0, 0.0, -100000.0), FVector(1.0, 1.0, 1.0));
	Scene.Scene().RemoveBody(Far);
}

void ExpectSameHits(const TArray<FHitResult>& Actual, const TArray<FHitResult>& Expected, const char* What)
{
	ASSERT_EQ(Actual.Num(), Expected.Num()) << What;
	for (int32 Index = 0; Index < Actual.Num(); ++Index)
	{
		const FHitResult& A = Actual[Index];
		const FHitResult& E = Expected[Index];
		EXPECT_EQ(A.bBlockingHit, E.bBlockingHit) << What;
		EXPECT_EQ(A.bStartPenetrating, E.bStartPenetrating) << What;
		EXPECT_EQ(A.Time, E.Time) << What;
		EXPECT_EQ(A.Distance, E.Distance) << What;
		EXPECT_EQ(A.PenetrationDepth, E.PenetrationDepth) << What;
		EXPECT_EQ(A.Location, E.Location) << What;
		EXPECT_EQ(A.ImpactPoint, E.ImpactPoint) << What;
		EXPECT_EQ(A.Normal, E.Normal) << What;
		EXPECT_EQ(A.ImpactNormal, E.ImpactNormal) << What;
		EXPECT_EQ(A.TraceStart, E.TraceStart) << What;
		EXPECT_EQ(A.TraceEnd, E.TraceEnd) << What;
		EXPECT_EQ(A.Component, E.Component) << What;
		EXPECT_EQ(A.Item, E.Item) << What;
	}
}

struct FShapeCase
{
	const char* Name;
	FCollisionShape Shape;
};

const FShapeCase RoundShapes[] = {
	{"sphere", FCollisionShape::MakeSphere(25.f)},
	{"capsule", FCollisionShape::MakeCapsule(25.05f, 50.05f)},
};

/** Ways out of a start: the eight neighbours of a 100-unit grid, some rising, some falling. */
TArray<FVector> WaysOut()
{
	TArray<FVector> Ways;
	for (int32 X = -1; X <= 1; ++X)
	{
		for (int32 Y = -1; Y <= 1; ++Y)
		{
			if (X != 0 || Y != 0)
			{
				Ways.Add(FVector(100.0 * X, 100.0 * Y, 12.0 * (X - Y)));
			}
		}
	}
	return Ways;
}
} // namespace

TEST(SweepFromInside, RepeatedStartsGiveWhatTheFirstSweepFromThereGives)
{
	FTestScene Scene;
	BuildGround(Scene);
	const TArray<FVector> Ways = WaysOut();
	int32 Penetrating = 0;
	for (const FShapeCase& Shape : RoundShapes)
	{
		for (int32 StartIndex = 0; StartIndex < 12; ++StartIndex)
		{
			// Starts on and just under the ground (inside it), and some well above it.
			const double X = -180.0 + 31.0 * StartIndex;
			const double Y = -150.0 + 23.0 * StartIndex;
			TArray<FHitResult> Down;
			Scene.World.LineTraceMultiByChannel(Down, FVector(X, Y, 500.0), FVector(X, Y, -500.0), ECC_WorldStatic);
			ASSERT_FALSE(Down.IsEmpty());
			const FVector Start(X, Y, Down.Last().ImpactPoint.Z + (StartIndex % 3 == 2 ? 80.0 : 2.0));

			// Every sweep from this start, each as the later of sweeps from the same start ...
			TArray<TArray<FHitResult>> Repeated;
			for (const FVector& Way : Ways)
			{
				TArray<FHitResult>& Hits = Repeated.AddDefaulted_GetRef();
				Scene.World.SweepMultiByChannel(Hits, Start, Start + Way, FQuat::Identity, ECC_WorldStatic, Shape.Shape);
				Penetrating += !Hits.IsEmpty() && Hits.Last().bStartPenetrating;
			}
			// ... and each as the first sweep from there.
			for (int32 WayIndex = Ways.Num() - 1; WayIndex >= 0; --WayIndex)
			{
				ChangeScene(Scene);
				TArray<FHitResult> First;
				Scene.World.SweepMultiByChannel(First, Start, Start + Ways[WayIndex], FQuat::Identity, ECC_WorldStatic, Shape.Shape);
				ExpectSameHits(Repeated[WayIndex], First, Shape.Name);
			}
			// A single query from a remembered start gives the multi query's block.
			FHitResult Single;
			const bool bSingle = Scene.World.SweepSingleByChannel(Single, Start, Start + Ways[0], FQuat::Identity, ECC_WorldStatic, Shape.Shape);
			ASSERT_EQ(bSingle, !Repeated[0].IsEmpty()) << Shape.Name;
			if (bSingle)
			{
				ExpectSameHits({Single}, {Repeated[0].Last()}, Shape.Name);
			}
		}
	}
	// The starts 2 units above the ground lie inside it for both shapes.
	EXPECT_GE(Penetrating, 2 * 8 * 8);
}

TEST(SweepFromInside, MovedMeshIsSweptWhereItIsNow)
{
	FTestScene Scene;
	const FCollisionBodyId Ground = Scene.AddMesh(FTestScene::MakeQuad(200.0, 0.0));
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(25.f, 50.f);
	const FVector Start(0.0, 0.0, 10.0);

	TArray<FHitResult> Inside;
	Scene.World.SweepMultiByChannel(Inside, Start, Start + FVector(100.0, 0.0, 0.0), FQuat::Identity, ECC_WorldStatic, Capsule);
	ASSERT_EQ(Inside.Num(), 1);
	EXPECT_TRUE(Inside[0].bStartPenetrating);
	EXPECT_GT(Inside[0].PenetrationDepth, 1.f);
	EXPECT_NEAR(Inside[0].ImpactPoint.Z, 0.0, 0.01);

	// The same start once the ground has moved 100 units down: clear of it, nothing in the way.
	ASSERT_TRUE(Scene.Scene().SetBodyTransform(Ground, FVector(0.0, 0.0, -100.0), FQuat::Identity));
	TArray<FHitResult> Clear;
	Scene.World.SweepMultiByChannel(Clear, Start, Start + FVector(100.0, 0.0, 0.0), FQuat::Identity, ECC_WorldStatic, Capsule);
	EXPECT_TRUE(Clear.IsEmpty());

	// And back, by a new body in place of the old one: inside again, from the new body.
	Scene.Scene().RemoveBody(Ground);
	Scene.AddMesh(FTestScene::MakeQuad(200.0, 5.0));
	TArray<FHitResult> Again;
	Scene.World.SweepMultiByChannel(Again, Start, Start + FVector(100.0, 0.0, 0.0), FQuat::Identity, ECC_WorldStatic, Capsule);
	ASSERT_EQ(Again.Num(), 1);
	EXPECT_TRUE(Again[0].bStartPenetrating);
	EXPECT_GT(Again[0].PenetrationDepth, 1.f);
	EXPECT_NEAR(Again[0].ImpactPoint.Z, 5.0, 0.01);
}

// The narrow phase skips triangles the swept shape stays clear of; those within the contact tolerance are
// never skipped: a sphere resting 0.004 above the ground touches it and is hit at once when it moves into it.
TEST(SweepFromInside, GrazingSweepsNearTheContactTolerance)
{
	FTestScene Scene;
	Scene.AddMesh(FTestScene::MakeQuad(200.0, 0.0));
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(20.f);

	struct FCase
	{
		const char* Name;
		double Gap;
		FVector Way;
		bool bHit;
	};
	const FCase Cases[] = {
		{"touching, moving into it", 0.004, FVector(100.0, 0.0, -0.5), true},
		{"touching, moving along it", 0.004, FVector(100.0, 0.0, 0.0), false},
		{"touching, moving away", 0.004, FVector(100.0, 0.0, 1.0), false},
		{"clear, moving along it", 0.03, FVector(100.0, 0.0, 0.0), false},
		{"clear, reaching it at the end", 0.03, FVector(100.0, 0.0, -0.03), true},
		{"clear, stopping short", 0.5, FVector(100.0, 0.0, -0.45), false},
	};
	for (const FCase& Case : Cases)
	{
		const FVector Start(-50.0, 10.0, 20.0 + Case.Gap);
		TArray<FHitResult> Hits;
		Scene.World.SweepMultiByChannel(Hits, Start, Start + Case.Way, FQuat::Identity, ECC_WorldStatic, Sphere);
		EXPECT_EQ(!Hits.IsEmpty(), Case.bHit) << Case.Name;
		if (!Hits.IsEmpty())
		{
			EXPECT_FALSE(Hits[0].bStartPenetrating) << Case.Name;
			EXPECT_NEAR(Hits[0].ImpactPoint.Z, 0.0, 0.001) << Case.Name;
			EXPECT_NEAR(Hits[0].ImpactNormal.Z, 1.0, 1e-6) << Case.Name;
		}
	}
}
