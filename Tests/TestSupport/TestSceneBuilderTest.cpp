/*
 * Checks the scene builder by building pieces in fresh test worlds, shooting rays at them and
 * comparing the hits with heights and faces worked out from the builder's arguments. Vertical
 * probes go through GroundAt, while walls and undersides are traced directly. The recorded kinds,
 * components and bounds are checked as well. Box pieces are held to small fractions of a unit,
 * voxel pieces to about one voxel, and the seeded pieces are built more than once to show that
 * equal seeds repeat and different ones do not.
 */
#include "TestSupport/TestSceneBuilder.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/World/VoxelWorld.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// The height of the first surface a vertical ray meets coming down at (X, Y), if any.
	TOptional<double> GroundAt(UWorld* World, double X, double Y, double From = 5000.0, FHitResult* OutHit = nullptr)
	{
		FHitResult Hit;
		FCollisionQueryParams Params;
		Params.bReturnPhysicalMaterial = true;
		if (!World->LineTraceSingleByChannel(Hit, FVector(X, Y, From), FVector(X, Y, -5000.0), ECC_WorldStatic, Params))
		{
			// An unset result means no surface at all, which keeps it apart from ground at height
			// 0. OutHit is left as it was in that case.
			return TOptional<double>();
		}
		if (OutHit != nullptr)
		{
			*OutHit = Hit;
		}
		return TOptional<double>(Hit.ImpactPoint.Z);
	}

	// Chains three pieces on one floor with its top at 100, so the expected heights are that 100
	// plus the piece's own height.
	TEST(TestSceneBuilder, FloorStepAndStairsHaveTheirHeights)
	{
		FTestWorld World;
		FTestSceneBuilder Scene(World);
		Scene.Floor(FVector(0.0, 0.0, 100.0), FVector2D(1000.0, 1000.0))
			.Step(FVector(-500.0, 0.0, 100.0), FVector2D(50.0, 50.0), 35.0)
			.Stairs(FVector(200.0, 0.0, 100.0), 4, 20.0, 30.0, 100.0);
		ASSERT_EQ(Scene.GetPieces().Num(), 3);
		EXPECT_EQ(Scene.GetPieces()[0].Kind, FName(TEXT("Floor")));
		EXPECT_EQ(Scene.Last().Kind, FName(TEXT("Stairs")));
		// One actor for each step.
		EXPECT_EQ(Scene.Last().Actors.Num(), 4);

		struct FProbe
		{
			const char* Label;
			double X, Y, ExpectedZ;
		};
		// The stairs start at X 200 with a depth of 30, so the probes at 215, 275 and 305 fall on
		// steps 0, 2 and 3, with tops 20, 60 and 80 above the floor. The stairs end at 320, so 345
		// is back on the floor. The Y offsets of 40 stay within the half width of 50.
		const FProbe Probes[] = {
			{"floor", 700.0, 700.0, 100.0},
			{"step top", -500.0, 10.0, 135.0},
			{"first stair", 215.0, 0.0, 120.0},
			{"third stair", 275.0, 40.0, 160.0},
			{"last stair", 305.0, -40.0, 180.0},
			{"past the stairs", 345.0, 0.0, 100.0},
		};
		for (const FProbe& Probe : Probes)
		{
			const TOptional<double> Z = GroundAt(World, Probe.X, Probe.Y);
			// Stops the test on a miss, as the next line reads the value.
			ASSERT_TRUE(Z.IsSet()) << Probe.Label;
			EXPECT_NEAR(Z.GetValue(), Probe.ExpectedZ, 0.05) << Probe.Label;
		}
		EXPECT_FALSE(GroundAt(World, 1200.0, 0.0).IsSet()) << "nothing beyond the floor";
		// The default thickness of 20 hangs below the top face, so the slab runs from 80 to 100.
		EXPECT_NEAR(Scene.GetPieces()[0].Bounds.Max.Z, 100.0, 0.05);
		EXPECT_NEAR(Scene.GetPieces()[0].Bounds.Min.Z, 80.0, 0.05);
	}

	TEST(TestSceneBuilder, SlopesHaveTheirAngleAlongTheirYaw)
	{
		const double Angles[] = {10.0, 30.0, 45.0, 60.0};
		const double Yaws[] = {0.0, 90.0, 135.0};
		for (double Angle : Angles)
		{
			for (double Yaw : Yaws)
			{
				// A new world for each pair of angle and yaw, so that an earlier slope cannot
				// catch the rays.
				FTestWorld World;
				FTestSceneBuilder Scene(World);
				Scene.Slope(FVector(100.0, -50.0, 0.0), Angle, 400.0, 200.0, Yaw);
				const FVector Along = FRotator(0.0, Yaw, 0.0).RotateVector(FVector(1.0, 0.0, 0.0));
				FHitResult Hit;
				// Near the bottom, in the middle and near the top of the horizontal run of 400.
				for (const double Distance : {50.0, 200.0, 350.0})
				{
					const FVector P = FVector(100.0, -50.0, 0.0) + Along * Distance;
					const TOptional<double> Z = GroundAt(World, P.X, P.Y, 5000.0, &Hit);
					ASSERT_TRUE(Z.IsSet()) << Angle << " deg, yaw " << Yaw << " at " << Distance;
					// Start is at height 0, so the hit height is the rise itself: 200 along a 45
					// degree slope gives 200, and 350 along a 60 degree slope about 606.
					EXPECT_NEAR(Z.GetValue(), Distance * std::tan(FMath::DegreesToRadians(Angle)), 0.1) << Angle << " deg, yaw " << Yaw;
					// The Z of a unit normal is the cosine of its tilt from the vertical, which
					// equals the slope's angle.
					EXPECT_NEAR(FMath::RadiansToDegrees(std::acos(Hit.ImpactNormal.Z)), Angle, 0.01);
					// The normal leans back against the rise.
					EXPECT_LT(Hit.ImpactNormal | Along, 0.0);
				}
			}
		}
	}

	// The pieces stand far enough apart on one large floor that each ray meets only the piece it
	// is meant for.
	TEST(TestSceneBuilder, WallsOverhangsCeilingsAndHoles)
	{
		FTestWorld World;
		FTestSceneBuilder Scene(World);
		Scene.Floor(FVector::ZeroVector, FVector2D(3000.0, 3000.0))
			.Wall(FVector(0.0, 500.0, 0.0), 400.0, 250.0)
			.ClimbableWall(FVector(0.0, -500.0, 0.0), 400.0, 600.0, 20.0, 90.0)
			.Overhang(FVector(1000.0, 0.0, 0.0), 200.0, 150.0, 300.0)
			.Ceiling(FVector(-1000.0, 0.0, 220.0), FVector2D(200.0, 200.0))
			.Hole(FVector(0.0, 2000.0, 50.0), FVector2D(300.0, 300.0), FVector2D(60.0, 40.0));

		FCollisionQueryParams Params;
		// Needed for the checks on Hit.PhysMaterial below.
		Params.bReturnPhysicalMaterial = true;
		FHitResult Hit;
		// The wall stops a horizontal ray at its face, below its top and not above it.
		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 100.0), FVector(0.0, 1000.0, 100.0), ECC_WorldStatic, Params));
		// The wall is centred on Y 500 and 20 thick, so the near face is at 490. It is 250 high,
		// which lets the ray at 300 pass.
		EXPECT_NEAR(Hit.ImpactPoint.Y, 490.0, 0.05);
		EXPECT_EQ(Hit.PhysMaterial.Get(), Scene.GetDefaultMaterial());
		EXPECT_FALSE(World->LineTraceTestByChannel(FVector(0.0, 0.0, 300.0), FVector(0.0, 1000.0, 300.0), ECC_WorldStatic));

		// The climbable wall, turned to run along Y, carries the climbable surface type.
		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-300.0, -500.0, 400.0), FVector(300.0, -500.0, 400.0), ECC_WorldStatic, Params));
		// At yaw 90 the thickness lies along X, so the face towards the ray is at -10; without the
		// turn the ray would meet the wall's end at -200.
		EXPECT_NEAR(Hit.ImpactPoint.X, -10.0, 0.05);
		ASSERT_TRUE(Hit.PhysMaterial.IsValid());
		EXPECT_EQ(Hit.PhysMaterial->SurfaceType, FTestSceneBuilder::ClimbableSurfaceType);

		// Under the overhang's roof a ray upwards meets its underside; in front of the roof it meets nothing.
		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1100.0, 0.0, 10.0), FVector(1100.0, 0.0, 1000.0), ECC_WorldStatic));
		// The roof covers X 990 to 1160 and Z 200 to 220, so X 1100 is beneath it and 1200 is past
		// its edge. The upward rays start at 10 to be clear of the floor at 0.
		EXPECT_NEAR(Hit.ImpactPoint.Z, 200.0, 0.05);
		EXPECT_NEAR(GroundAt(World, 1100.0, 0.0).GetValue(), 220.0, 0.05);
		EXPECT_FALSE(World->LineTraceTestByChannel(FVector(1200.0, 0.0, 10.0), FVector(1200.0, 0.0, 1000.0), ECC_WorldStatic));

		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-1000.0, 100.0, 10.0), FVector(-1000.0, 100.0, 1000.0), ECC_WorldStatic));
		EXPECT_NEAR(Hit.ImpactPoint.Z, 220.0, 0.05);

		// The hole: a ray through it reaches the floor below; beside it the holed floor is hit.
		EXPECT_NEAR(GroundAt(World, 0.0, 2000.0).GetValue(), 0.0, 0.05);
		// The hole reaches 60 in X and 40 in Y from its centre at (0, 2000). This probe is 5
		// inside both edges, the next two are 5 outside one edge each, and the last checks a
		// corner, which the full-width strip has to cover.
		EXPECT_NEAR(GroundAt(World, 55.0, 2035.0).GetValue(), 0.0, 0.05);
		EXPECT_NEAR(GroundAt(World, 65.0, 2000.0).GetValue(), 50.0, 0.05);
		EXPECT_NEAR(GroundAt(World, 0.0, 2045.0).GetValue(), 50.0, 0.05);
		EXPECT_NEAR(GroundAt(World, 250.0, 1750.0).GetValue(), 50.0, 0.05);
	}

	TEST(TestSceneBuilder, BoxFieldsRepeatForTheirSeed)
	{
		FTestWorld World;
		FTestSceneBuilder Scene(World);
		// Two fields with seed 7 placed 5000 apart and one with seed 8; boxes are compared by
		// index, which follows the order in which they were drawn.
		Scene.BoxField(FVector(0.0, 0.0, 10.0), FVector2D(1000.0, 1000.0), 25, 7)
			.BoxField(FVector(5000.0, 0.0, 10.0), FVector2D(1000.0, 1000.0), 25, 7)
			.BoxField(FVector(10000.0, 0.0, 10.0), FVector2D(1000.0, 1000.0), 25, 8);
		const TArray<FTestScenePiece>& Pieces = Scene.GetPieces();
		ASSERT_EQ(Pieces[0].Components.Num(), 25);
		int32 SameAsOtherSeed = 0;
		for (int32 Index = 0; Index < 25; ++Index)
		{
			const FBox A = Pieces[0].Components[Index]->GetBodyBounds();
			const FBox B = Pieces[1].Components[Index]->GetBodyBounds();
			const FBox C = Pieces[2].Components[Index]->GetBodyBounds();
			// The positions are drawn relative to the centre, so an equal seed gives the same
			// field moved by 5000 in X and unchanged in Y.
			EXPECT_NEAR(B.Min.X - A.Min.X, 5000.0, 0.01);
			EXPECT_NEAR(B.Max.Y, A.Max.Y, 0.01);
			EXPECT_NEAR(A.Min.Z, 10.0, 0.01) << "every box stands on the plane";
			// The smallest half extent is 20, so a box is at least 40 high; 39 leaves room for
			// rounding.
			EXPECT_GT(A.Max.Z, 10.0 + 39.0);
			SameAsOtherSeed += std::fabs(C.Min.Y - A.Min.Y) < 0.01;
		}
		// Allows a few chance matches among the 25 boxes.
		EXPECT_LT(SameAsOtherSeed, 3);
	}

	TEST(TestSceneBuilder, GroundBoxFieldsSinkIntoWhatIsBelowThem)
	{
		FTestWorld World;
		FTestSceneBuilder Scene(World);
		// The field reaches past the floor's edge on +X: boxes over nothing are left out.
		Scene.Floor(FVector(0.0, 0.0, 100.0), FVector2D(1000.0, 1000.0)).GroundBoxField(FVector(500.0, 0.0, 3000.0), FVector2D(1000.0, 1000.0), 40, 7);
		const FTestScenePiece& Field = Scene.Last();
		EXPECT_EQ(Field.Kind, FName(TEXT("GroundBoxField")));
		// The field spans X -500 to 1500 and the floor ends at 1000, so about a quarter of the 40
		// boxes should miss. The limits are loose, but they show that some were kept and some
		// dropped.
		EXPECT_GT(Field.Components.Num(), 10);
		EXPECT_LT(Field.Components.Num(), 40);
		for (const UPrimitiveComponent* Box : Field.Components)
		{
			const FBox Bounds = Box->GetBodyBounds();
			// The boxes are only yawed, so the vertical size of the bounds is the true box height.
			const double HalfZ = 0.5 * (Bounds.Max.Z - Bounds.Min.Z);
			// A kept box had ground under its centre, so the centre cannot lie past the floor's
			// edge, though the box itself may overhang.
			EXPECT_LE(std::fabs(Box->GetComponentLocation().X), 1000.0);
			EXPECT_NEAR(Bounds.Min.Z, 100.0 - 0.5 * HalfZ, 0.01) << "a quarter of the box is below the floor's top";
			EXPECT_GE(HalfZ, 20.0 - 0.01);
			EXPECT_LE(HalfZ, 60.0 + 0.01);
		}

		// The same seed over the same ground gives the same boxes.
		FTestWorld Other;
		FTestSceneBuilder OtherScene(Other);
		OtherScene.Floor(FVector(0.0, 0.0, 100.0), FVector2D(1000.0, 1000.0)).GroundBoxField(FVector(500.0, 0.0, 3000.0), FVector2D(1000.0, 1000.0), 40, 7);
		// Equal counts are required first, since the loop indexes both arrays.
		ASSERT_EQ(OtherScene.Last().Components.Num(), Field.Components.Num());
		for (int32 Index = 0; Index < Field.Components.Num(); ++Index)
		{
			EXPECT_TRUE(OtherScene.Last().Components[Index]->GetComponentLocation().Equals(Field.Components[Index]->GetComponentLocation(), 1e-6));
		}
	}

	TEST(TestSceneBuilder, VoxelTerrainRepeatsForItsSeed)
	{
		const FVoxelChunkRegion Region(FIntVector(0, 0, 0), FIntVector(1, 1, 1));
		FTestWorld First;
		FTestWorld Second;
		FTestWorld Third;
		// The builder is a temporary, but the voxel world it spawned stays in First, where the
		// probes below find it.
		FTestSceneBuilder(First).VoxelTerrain(1234, Region, 600.0, 400.0);
		FTestSceneBuilder(Second).VoxelTerrain(1234, Region, 600.0, 400.0);
		FTestSceneBuilder SceneOfOtherSeed(Third);
		SceneOfOtherSeed.VoxelTerrain(99, Region, 600.0, 400.0);
		const FTestScenePiece& Terrain = SceneOfOtherSeed.Last();
		EXPECT_EQ(Terrain.Kind, FName(TEXT("VoxelTerrain")));
		ASSERT_NE(Terrain.VoxelWorld, nullptr);
		EXPECT_TRUE(Terrain.VoxelWorld->GetBuildStats().bSucceeded);
		int32 SameAsOtherSeed = 0;
		double Lowest = 1.e9;
		double Highest = -1.e9;
		// Five values per axis, 100 to 1300, so 25 probes, all inside the two chunks of 800 that
		// the region covers on each axis.
		for (double X = 100.0; X < 1600.0; X += 300.0)
		{
			for (double Y = 100.0; Y < 1600.0; Y += 300.0)
			{
				const TOptional<double> A = GroundAt(First, X, Y);
				const TOptional<double> B = GroundAt(Second, X, Y);
				const TOptional<double> C = GroundAt(Third, X, Y);
				ASSERT_TRUE(A.IsSet() && B.IsSet() && C.IsSet()) << X << ", " << Y;
				// The same seed has to give the same surface, so no voxel-sized tolerance is
				// allowed here.
				EXPECT_DOUBLE_EQ(A.GetValue(), B.GetValue());
				SameAsOtherSeed += std::fabs(A.GetValue() - C.GetValue()) < 1.0;
				Lowest = FMath::Min(Lowest, A.GetValue());
				Highest = FMath::Max(Highest, A.GetValue());
			}
		}
		EXPECT_LT(SameAsOtherSeed, 5);
		EXPECT_GT(Highest - Lowest, 50.0) << "seeded heights, not a flat ground";
		// Base height minus and plus the amplitude, widened by one voxel of 50 on either side.
		EXPECT_GE(Lowest, 600.0 - 400.0 - 50.0);
		EXPECT_LE(Highest, 600.0 + 400.0 + 50.0);
	}

	TEST(TestSceneBuilder, VoxelHillRisesToItsHeight)
	{
		for (EVoxelMeshingMode Mode : {EVoxelMeshingMode::Smooth, EVoxelMeshingMode::Blocky})
		{
			FTestWorld World;
			FTestSceneBuilder Scene(World);
			Scene.VoxelHill(FVector(300.0, -200.0, 40.0), 600.0, 250.0, Mode);
			const FTestScenePiece& Hill = Scene.Last();
			ASSERT_NE(Hill.VoxelWorld, nullptr);
			EXPECT_TRUE(Hill.VoxelWorld->GetBuildStats().bSucceeded);
			EXPECT_FALSE(Hill.Components.IsEmpty());
			// Within a voxel (the mesh follows the lattice) of the cap's top, rim and surrounding ground.
			EXPECT_NEAR(GroundAt(World, 300.0, -200.0).GetValue(), 290.0, 50.0);
			// 690 from the centre is 90 past the hill's rim, yet still inside the 700 that the
			// region is sure to cover.
			EXPECT_NEAR(GroundAt(World, 300.0 + 690.0, -200.0).GetValue(), 40.0, 50.0);
			// Halfway to the rim the cap is at about 235, so 100 tells a real hill from flat
			// ground at 40 even when the mesh is a voxel off.
			EXPECT_GT(GroundAt(World, 300.0 + 300.0, -200.0).GetValue(), 100.0);
		}
	}
}
