// Volumes: which points a brush encompasses and how far the others lie, for every kind of brush element,
// through the volume's rotation and scale; a brush without a shape; and the brush's body in the scene.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Components/BrushComponent.h"
#include "Engine/GameFramework/Volume.h"
#include "Engine/World/World.h"
#include "Physics/HitResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
	// Gives each test its own world and the means to put a brush of a given shape into it. The
	// world is a member, so it still exists while TearDown collects and goes only with the
	// fixture.
	class VolumeTest : public ::testing::Test
	{
	protected:
		void TearDown() override { CollectGarbage(); }

		// The volume spawns first and gets its shape afterwards. The geometry is in the volume's
		// local space; the transform's rotation, scale and location apply on top of it.
		AVolume* SpawnVolume(const FKAggregateGeom& Geometry, const FTransform& Transform)
		{
			AVolume* Volume = World->SpawnActor<AVolume>(AVolume::StaticClass(), Transform);
			Volume->GetBrushComponent()->SetBrushGeometry(Geometry);
			return Volume;
		}

		// Takes full edge lengths, not half extents: a size of 200 reaches 100 to either side of
		// the centre.
		static FKAggregateGeom Box(double SizeX, double SizeY, double SizeZ)
		{
			FKAggregateGeom Geometry;
			FKBoxElem& Elem = Geometry.BoxElems.AddDefaulted_GetRef();
			Elem.X = float(SizeX);
			Elem.Y = float(SizeY);
			Elem.Z = float(SizeZ);
			return Geometry;
		}

		EngineTest::FTestWorld World;
	};

	struct FPointRow
	{
		const char* Label;
		FVector Point;
		// Widens the accepted range but does not shorten the reported distance: at 30 units away a
		// radius of 30 is accepted, and the distance is still 30.
		float SphereRadius;
		bool bEncompassed;
		// World units from the point to the nearest surface, or 0 for a point inside or on the
		// surface.
		double Distance;
	};

	void ExpectRows(const AVolume* Volume, const std::vector<FPointRow>& Rows)
	{
		for (const FPointRow& Row : Rows)
		{
			// Neither a possible distance nor the -1 of a brush without a shape, so a call that
			// leaves the output unwritten fails the check below.
			float Distance = -2.f;
			EXPECT_EQ(Volume->EncompassesPoint(Row.Point, Row.SphereRadius, &Distance), Row.bEncompassed) << Row.Label;
			EXPECT_NEAR(Distance, Row.Distance, 1e-2) << Row.Label;
		}
	}
}

// Distances must come out in world units, not in the volume's scaled space. The point at y = 230
// is 115 along the box's own X, 15 past its half size, yet the expected distance is 30.
TEST_F(VolumeTest, ABoxBrushThroughTheVolumesRotationAndScale)
{
	// A 200 x 100 x 50 box, turned 90 degrees and stretched twice along its own X: 400 long along world Y.
	const FTransform Transform(FRotator(0.0, 90.0, 0.0), FVector(1000.0, 0.0, 0.0), FVector(2.0, 1.0, 1.0));
	const AVolume* Volume = SpawnVolume(Box(200.0, 100.0, 50.0), Transform);
	// In world space the box spans x 950 to 1050, y -200 to 200 and z -25 to 25. So x = 1060 is 10
	// away, z = 125 is 100 away, and the corner row is 3 and 4 off along two axes, giving 5. Faces
	// count as inside, and so does a distance equal to the radius.
	ExpectRows(Volume, {
		{"centre", FVector(1000.0, 0.0, 0.0), 0.f, true, 0.0},
		{"near the far end along world Y", FVector(1000.0, 199.0, 0.0), 0.f, true, 0.0},
		{"on the face", FVector(1000.0, 200.0, 0.0), 0.f, true, 0.0},
		{"past the end along world Y", FVector(1000.0, 230.0, 0.0), 0.f, false, 30.0},
		{"within the sphere radius", FVector(1000.0, 230.0, 0.0), 30.f, true, 30.0},
		{"just beyond the sphere radius", FVector(1000.0, 230.0, 0.0), 29.f, false, 30.0},
		{"beside, along world X (the box's narrow side)", FVector(1060.0, 0.0, 0.0), 0.f, false, 10.0},
		{"off a corner", FVector(1050.0 + 3.0, 200.0 + 4.0, 0.0), 0.f, false, 5.0},
		{"above", FVector(1000.0, 0.0, 125.0), 0.f, false, 100.0},
	});
}

TEST_F(VolumeTest, SpheresCapsulesAndConvexHullsAreMeasuredLikeBoxes)
{
	FKAggregateGeom Geometry;
	FKSphereElem& Sphere = Geometry.SphereElems.AddDefaulted_GetRef();
	Sphere.Center = FVector(-500.0, 0.0, 0.0);
	Sphere.Radius = 100.f;
	// A capsule lying along X: its segment runs from x = 300 to x = 500.
	FKSphylElem& Capsule = Geometry.SphylElems.AddDefaulted_GetRef();
	Capsule.Center = FVector(400.0, 0.0, 0.0);
	// A pitch of 90 lays the capsule's long axis along X. Length covers only the segment, so the
	// end caps add 50 at each end and the whole reaches from x = 250 to 550.
	Capsule.Rotation = FRotator(90.0, 0.0, 0.0);
	Capsule.Radius = 50.f;
	Capsule.Length = 200.f;
	// A square pyramid: base 200 x 200 at z = 1000, apex at z = 1100.
	FKConvexElem& Pyramid = Geometry.ConvexElems.AddDefaulted_GetRef();
	for (const FVector& Vertex : {FVector(-100.0, -100.0, 1000.0), FVector(100.0, -100.0, 1000.0), FVector(100.0, 100.0, 1000.0),
			 FVector(-100.0, 100.0, 1000.0), FVector(0.0, 0.0, 1100.0)})
	{
		Pyramid.VertexData.Add(Vertex);
	}
	const AVolume* Volume = SpawnVolume(Geometry, FTransform(FVector(0.0, 0.0, 0.0)));
	// Beside the pyramid the nearest part is the base edge at x = 100, hence 30; the distance to
	// the sloping face's plane would be only about 21. From the origin the sphere is 400 away, the
	// pyramid 1000 and the capsule 250, so 250 is reported.
	ExpectRows(Volume, {
		{"inside the sphere", FVector(-450.0, 20.0, 0.0), 0.f, true, 0.0},
		{"outside the sphere", FVector(-500.0, 0.0, 160.0), 0.f, false, 60.0},
		{"inside the capsule's cylinder", FVector(350.0, 0.0, 40.0), 0.f, true, 0.0},
		{"inside the capsule's end cap", FVector(540.0, 0.0, 0.0), 0.f, true, 0.0},
		{"beyond the capsule's end", FVector(600.0, 0.0, 0.0), 0.f, false, 50.0},
		{"beside the capsule", FVector(400.0, 0.0, 80.0), 0.f, false, 30.0},
		{"inside the pyramid", FVector(0.0, 0.0, 1040.0), 0.f, true, 0.0},
		{"below the pyramid's base", FVector(0.0, 0.0, 975.0), 0.f, false, 25.0},
		{"beside the pyramid", FVector(130.0, 0.0, 1000.0), 0.f, false, 30.0},
		{"nearest element wins", FVector(0.0, 0.0, 0.0), 0.f, false, 250.0},
	});
}

TEST_F(VolumeTest, ABrushWithoutAShapeEncompassesNothing)
{
	AVolume* Volume = World->SpawnActor<AVolume>(AVolume::StaticClass(), FTransform(FVector(0.0, 0.0, 0.0)));
	ASSERT_NE(Volume->GetBrushComponent(), nullptr);
	EXPECT_EQ(Volume->GetRootComponent(), Volume->GetBrushComponent());
	// Starts at 0 so that the -1 checked below must have been written by the call.
	float Distance = 0.f;
	// The point is the volume's own location and the radius is large, so only the lack of a shape
	// can make this false.
	EXPECT_FALSE(Volume->EncompassesPoint(FVector(0.0, 0.0, 0.0), 1000.f, &Distance));
	EXPECT_EQ(Distance, -1.f);
	EXPECT_FALSE(Volume->GetBrushComponent()->HasValidPhysicsState());
}

TEST_F(VolumeTest, TheBrushHasABodyThatFollowsTheVolume)
{
	AVolume* Volume = SpawnVolume(Box(200.0, 200.0, 200.0), FTransform(FVector(0.0, 0.0, 0.0)));
	ASSERT_TRUE(Volume->GetBrushComponent()->HasValidPhysicsState());
	FHitResult Hit;
	// The trace runs straight down through the box and meets its top face first, at half of 200.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0), ECC_Visibility));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 100.0, 1e-2);
	EXPECT_EQ(Hit.GetActor(), Volume);

	Volume->SetActorLocation(FVector(5000.0, 0.0, 0.0));
	// The same trace now finds nothing, which shows that the body moved along and left nothing
	// behind.
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0), ECC_Visibility));
	// The box now spans x 4900 to 5100. The second point, x = 50, was inside before the move.
	EXPECT_TRUE(Volume->EncompassesPoint(FVector(5050.0, 0.0, 0.0)));
	EXPECT_FALSE(Volume->EncompassesPoint(FVector(50.0, 0.0, 0.0)));
}
