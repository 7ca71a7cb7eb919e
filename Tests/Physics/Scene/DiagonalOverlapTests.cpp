// Overlaps of boxes whose contact lies on a diagonal of the other shape (the shape centres lined up
// with a box corner), against boxes, triangle meshes and heightfields; touching and penetrating,
// rotated and not.

#include <functional>

#include "Core/Math/MathUtility.h"
#include "Physics/CollisionShape.h"
#include "Physics/OverlapResult.h"
#include "Physics/Scene/PhysicsTestScene.h"

using namespace PhysicsTest;

namespace
{
// Quaternions here are built from a unit axis and an angle in radians.
const FQuat Yaw45(FVector(0.0, 0.0, 1.0), UE_PI / 4.0);
// Tipping about a horizontal diagonal lowers one bottom corner below the rest, so a corner leads
// instead of a face.
const FQuat Tilted(FVector(1.0, 1.0, 0.0).GetSafeNormal(), 0.3);

// A query box, a target box and whether they should overlap. Extents are half sizes, so an extent
// of 200 is a box 400 wide.
struct FBoxPairCase
{
	const char* Name;
	FVector QueryCenter;
	FVector QueryExtent;
	FQuat QueryRotation;
	FVector TargetCenter;
	FVector TargetExtent;
	FQuat TargetRotation;
	// Touching counts as no overlap: the shapes must share some depth.
	bool bOverlaps;
};

// The slab spans -600 to 2200 on X and Y and 0 to 20 on Z. A query box of extent 200 centred at z
// = 200 has its bottom at 0, so it is 20 deep; at 219 it is 1 deep and at 220 it only touches. The
// tilted box reaches about 275 below its centre, so at 235 it digs into the slab although an
// upright box would clear it by 15. At 400 its lowest corner is still near 125.
const FBoxPairCase BoxPairs[] = {
	// A floor slab; the query box's centre lies on the slab's diagonal.
	{"on the slab diagonal, 20 deep", FVector(200.0, 200.0, 200.0), FVector(200.0), FQuat::Identity, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, true},
	{"on the slab diagonal, 1 deep", FVector(200.0, 200.0, 219.0), FVector(200.0), FQuat::Identity, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, true},
	{"on the slab diagonal, touching", FVector(200.0, 200.0, 220.0), FVector(200.0), FQuat::Identity, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, false},
	{"on the slab diagonal, 5 above", FVector(200.0, 200.0, 225.0), FVector(200.0), FQuat::Identity, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, false},
	{"off the slab diagonal, 20 deep", FVector(200.0, 900.0, 200.0), FVector(200.0), FQuat::Identity, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, true},
	{"centre exactly on the slab corner", FVector(-600.0, -600.0, 200.0), FVector(200.0), FQuat::Identity, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, true},
	{"corner to corner, penetrating", FVector(190.0, 190.0, 190.0), FVector(100.0), FQuat::Identity, FVector(0.0), FVector(100.0),
		FQuat::Identity, true},
	{"corner to corner, touching", FVector(200.0, 200.0, 200.0), FVector(100.0), FQuat::Identity, FVector(0.0), FVector(100.0),
		FQuat::Identity, false},
	{"corner to corner, apart", FVector(201.0, 201.0, 201.0), FVector(100.0), FQuat::Identity, FVector(0.0), FVector(100.0),
		FQuat::Identity, false},
	{"same centre", FVector(800.0, 800.0, 10.0), FVector(200.0), FQuat::Identity, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, true},
	{"yawed slab, on its diagonal", FVector(0.0, 0.0, 200.0), FVector(200.0), FQuat::Identity, FVector(0.0, 0.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), Yaw45, true},
	{"yawed query box on the slab diagonal", FVector(200.0, 200.0, 200.0), FVector(200.0), Yaw45, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, true},
	{"tilted query box corner into the slab", FVector(200.0, 200.0, 235.0), FVector(200.0), Tilted, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, true},
	{"tilted query box well above the slab", FVector(200.0, 200.0, 400.0), FVector(200.0), Tilted, FVector(800.0, 800.0, 10.0),
		FVector(1400.0, 1400.0, 10.0), FQuat::Identity, false},
};

// A way to build the floor, so that a solid box and two surfaces without thickness face the same
// queries.
struct FFloorCase
{
	const char* Name;
	std::function<void(FTestScene&)> Build;
};

/** Floors whose top is z = 20 over [-600, 2200] on X and Y (the slab of the table above). */
const FFloorCase Floors[] = {
	{"box", [](FTestScene& S) { S.AddBox(FVector(800.0, 800.0, 10.0), FVector(1400.0, 1400.0, 10.0)); }},
	{"mesh", [](FTestScene& S) { S.AddMesh(FTestScene::MakeQuad(1400.0, 20.0), FVector(800.0, 800.0, 0.0)); }},
	{"heightfield", [](FTestScene& S) {
		 TArray<float> Heights;
		 // The heights hold the 20 themselves, so the body needs no offset on Z. Five samples a
		 // side, 700 apart, span 2800, from -600 to 2200.
		 for (int32 Index = 0; Index < 5 * 5; ++Index)
		 {
			 Heights.Add(20.f);
		 }
		 S.AddMesh(FCollisionTriangleMesh::MakeHeightfield(5, 5, 700.f, Heights), FVector(-600.0, -600.0, 0.0));
	 }},
};
} // namespace

TEST(DiagonalOverlap, BoxAgainstBoxOnAndOffDiagonals)
{
	// Each pair is asked in four ways: a blocking test, a list of overlaps, a short sweep, and the
	// blocking test with the roles exchanged. They must agree, since callers may use any of them
	// for the same question.
	for (const FBoxPairCase& Case : BoxPairs)
	{
		SCOPED_TRACE(Case.Name);
		// A new scene for each case keeps earlier targets out, which lets the overlap count below
		// be exactly 1 or 0.
		FTestScene S;
		S.AddBox(Case.TargetCenter, Case.TargetExtent, BlockAllStatic(), Case.TargetRotation);
		const FCollisionShape Query = FCollisionShape::MakeBox(Case.QueryExtent);
		EXPECT_EQ(S.World.OverlapBlockingTestByChannel(Case.QueryCenter, Case.QueryRotation, ECC_Visibility, Query), Case.bOverlaps);
		TArray<FOverlapResult> Overlaps;
		S.World.OverlapMultiByChannel(Overlaps, Case.QueryCenter, Case.QueryRotation, ECC_Visibility, Query);
		// Also catches a body that is reported more than once.
		EXPECT_EQ(Overlaps.Num(), Case.bOverlaps ? 1 : 0);

		// A short sweep from there starts penetrating exactly when the shapes overlap.
		FHitResult Hit;
		// The 10 units along X only give the sweep some length; the start pose is what is tested.
		const bool bHit = S.World.SweepSingleByChannel(Hit, Case.QueryCenter, Case.QueryCenter + FVector(10.0, 0.0, 0.0), Case.QueryRotation,
			ECC_Visibility, Query);
		// Both flags are needed, as a sweep may also hit something further along without starting
		// inside it.
		EXPECT_EQ(bHit && Hit.bStartPenetrating, Case.bOverlaps);

		// The same pair with the roles swapped gives the same answer.
		FTestScene Swapped;
		// A separate scene, so the former query box is the only body that the former target can
		// meet.
		Swapped.AddBox(Case.QueryCenter, Case.QueryExtent, BlockAllStatic(), Case.QueryRotation);
		EXPECT_EQ(Swapped.World.OverlapBlockingTestByChannel(Case.TargetCenter, Case.TargetRotation, ECC_Visibility,
					  FCollisionShape::MakeBox(Case.TargetExtent)),
			Case.bOverlaps);
	}
}

// The box bottom is at 0 and the slab top at 20, so up is the shortest exit. Down would take 400
// and the nearest side 1000.
TEST(DiagonalOverlap, StartPenetratingBoxSweepOnTheDiagonalPushesOutOfTheSlab)
{
	FTestScene S;
	S.AddBox(FVector(800.0, 800.0, 10.0), FVector(1400.0, 1400.0, 10.0));
	FHitResult Hit;
	// The movement is level and along the diagonal, so the expected +Z normal cannot be derived
	// from it.
	ASSERT_TRUE(S.World.SweepSingleByChannel(Hit, FVector(200.0, 200.0, 200.0), FVector(300.0, 300.0, 200.0), FQuat::Identity, ECC_Visibility,
		FCollisionShape::MakeBox(FVector(200.0))));
	EXPECT_TRUE(Hit.bStartPenetrating);
	EXPECT_NEAR(Hit.PenetrationDepth, 20.0, 0.05);
	ExpectVectorNear(Hit.Normal, FVector(0.0, 0.0, 1.0), 1.e-3, "Normal");
}

TEST(DiagonalOverlap, BoxAgainstFloorsAtEveryCornerTile)
{
	// The tile boxes of a square floor's grid, at its corners, middle and edges.
	const double Corners[] = {-400.0, 800.0, 2000.0};
	for (const FFloorCase& Floor : Floors)
	{
		// Names the floor in failures, and the tile position is added to it further down.
		SCOPED_TRACE(Floor.Name);
		FTestScene S;
		Floor.Build(S);
		for (double X : Corners)
		{
			// Nine tiles. With an extent of 200, the tile at -400 covers -600 to -200 and the one
			// at 2000 covers 1800 to 2200, so the outer tiles end flush with the floor's edges.
			for (double Y : Corners)
			{
				SCOPED_TRACE(testing::Message() << "tile at " << X << ", " << Y);
				const FCollisionShape Tile = FCollisionShape::MakeBox(FVector(200.0));
				// The tile bottom is at 0 and the floor surface at 20. On the two mesh floors the
				// surface passes through the inside of the tile.
				EXPECT_TRUE(S.World.OverlapBlockingTestByChannel(FVector(X, Y, 200.0), FQuat::Identity, ECC_Visibility, Tile)) << "20 deep";
				// Turned by 45 degrees the tile reaches 283 from its centre along X and Y, so an
				// outer tile hangs 83 over the edge and still has to be found.
				EXPECT_TRUE(S.World.OverlapBlockingTestByChannel(FVector(X, Y, 200.0), Yaw45, ECC_Visibility, Tile)) << "yawed, 20 deep";
				// The bottom is at 21, just clear of the surface at 20. This shows that the
				// overlaps above do not come from a padded bounding box.
				EXPECT_FALSE(S.World.OverlapBlockingTestByChannel(FVector(X, Y, 221.0), FQuat::Identity, ECC_Visibility, Tile)) << "1 above";
			}
		}
	}
}
