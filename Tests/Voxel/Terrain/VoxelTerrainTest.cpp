/*
 * Tests the terrain field by itself, with no world or actor. Apart from the validation test, the
 * tests build a terrain from a seed and settings, then compare its answers with numbers worked out
 * by hand or with a second way of asking. One sign convention runs through them: density is
 * negative in the ground, zero on the surface and positive in air. Stamps change that field in
 * list order, and material follows from depth, slope, surface height and stamps.
 */
#include "Voxel/Terrain/VoxelTerrain.h"

#include <gtest/gtest.h>

namespace
{
	// Zero amplitude takes the noise out of the height, so the surface is a level plane at Height
	// whatever the seed, and exact densities can be expected. The material rules keep their
	// defaults.
	FVoxelTerrainSettings FlatGround(double Height)
	{
		FVoxelTerrainSettings Settings;
		Settings.Height.BaseHeight = Height;
		Settings.Height.Amplitude = 0.0;
		return Settings;
	}

	TEST(VoxelTerrain, FlatGroundDensityIsHeightAboveTheSurface)
	{
		const FVoxelTerrain Terrain(1, FlatGround(-30.0));
		EXPECT_DOUBLE_EQ(Terrain.GetDensity(FVector(123.0, -456.0, -30.0)), 0.0);
		EXPECT_DOUBLE_EQ(Terrain.GetDensity(FVector(0.0, 0.0, 70.0)), 100.0);
		EXPECT_DOUBLE_EQ(Terrain.GetDensity(FVector(5000.0, 9.0, -530.0)), -500.0);
	}

	TEST(VoxelTerrain, MaterialFollowsDepthAndSurfaceHeight)
	{
		struct FCase
		{
			const char* Label;
			double SurfaceHeight;
			double Depth;
			EVoxelMaterial Expected;
		};
		// Default rules: topsoil 150 deep, dirt to 450, sand where the surface is below -600.
		const FCase Cases[] = {
			{"topsoil is grass", 0.0, 10.0, EVoxelMaterial::Grass},
			{"just above the dirt line", 0.0, 149.0, EVoxelMaterial::Grass},
			{"below the topsoil", 0.0, 151.0, EVoxelMaterial::Dirt},
			{"deep ground is rock", 0.0, 451.0, EVoxelMaterial::Rock},
			{"low ground has sand on top", -700.0, 10.0, EVoxelMaterial::Sand},
			{"under low sand is dirt", -700.0, 200.0, EVoxelMaterial::Dirt},
		};
		for (const FCase& Case : Cases)
		{
			const FVoxelTerrain Terrain(3, FlatGround(Case.SurfaceHeight));
			// Depth counts down from the surface, so the last case asks at -700 - 200 = -900. No
			// case sits exactly on a limit, which leaves open which material applies there.
			EXPECT_EQ(Terrain.GetMaterial(FVector(40.0, 40.0, Case.SurfaceHeight - Case.Depth)), Case.Expected) << Case.Label;
		}
	}

	TEST(VoxelTerrain, SteepGroundIsRock)
	{
		FVoxelTerrainSettings Settings;
		Settings.Height.Amplitude = 4000.0;
		Settings.Height.FeatureSize = 2000.0;
		const FVoxelTerrain Terrain(17, Settings);
		int32 Steep = 0, Flat = 0;
		for (int32 I = 0; I < 400; ++I)
		{
			const double X = I * 37.0;
			const double Y = I * -11.0;
			// Central difference over 100 units, giving rise over run; the squared sum in Slope2
			// is 1.0 for a 45 degree slope.
			const double DX = (Terrain.GetBaseHeight(X + 50.0, Y) - Terrain.GetBaseHeight(X - 50.0, Y)) / 100.0;
			const double DY = (Terrain.GetBaseHeight(X, Y + 50.0) - Terrain.GetBaseHeight(X, Y - 50.0)) / 100.0;
			const double Slope2 = DX * DX + DY * DY;
			// Points close to the limit of 1.0 are skipped, since a slight difference in how the
			// slope is measured could turn the expected material there.
			if (Slope2 > 1.05 || Slope2 < 0.95)
			{
				const double Surface = Terrain.GetBaseHeight(X, Y);
				const FVector JustBelow(X, Y, Surface - 5.0);
				const EVoxelMaterial Gentle = Surface < -600.0 ? EVoxelMaterial::Sand : EVoxelMaterial::Grass;
				// Steepness wins over sand as well as grass. Five units down is still inside the
				// 150 deep topsoil, so dirt can't be the answer.
				const EVoxelMaterial Expected = Slope2 > 1.0 ? EVoxelMaterial::Rock : Gentle;
				EXPECT_EQ(Terrain.GetMaterial(JustBelow), Expected) << "slope^2 " << Slope2 << " at " << X << "," << Y;
				(Slope2 > 1.0 ? Steep : Flat) += 1;
			}
		}
		// The sample set must really contain both kinds for the test to mean anything.
		EXPECT_GT(Steep, 10);
		EXPECT_GT(Flat, 10);
	}

	TEST(VoxelTerrain, StampsAddAndRemoveVolumeInOrder)
	{
		FVoxelTerrainSettings Settings = FlatGround(0.0);
		FVoxelStampLayer Hill;
		Hill.Shape = EVoxelStampShape::Sphere;
		Hill.Center = FVector(0.0, 0.0, 0.0);
		Hill.Extent = FVector(500.0, 0.0, 0.0);
		Hill.Material = EVoxelMaterial::Sand;
		FVoxelStampLayer Pit;
		Pit.Shape = EVoxelStampShape::Box;
		Pit.Operation = EVoxelStampOperation::Remove;
		Pit.Center = FVector(2000.0, 0.0, 0.0);
		// Half sizes: the pit runs from 1800 to 2200 in X and from -400 to 400 in Z. At Z -100 on
		// its axis the nearest walls are the X ones, hence the density of 200.
		Pit.Extent = FVector(200.0, 300.0, 400.0);
		Pit.Material = EVoxelMaterial::Sand; // ignored by removal
		Settings.Stamps = {Hill, Pit};
		const FVoxelTerrain Terrain(5, Settings);

		// Above the plane, inside the sphere: solid, the stamp's material, distance to the sphere.
		EXPECT_DOUBLE_EQ(Terrain.GetDensity(FVector(0.0, 0.0, 400.0)), -100.0);
		EXPECT_EQ(Terrain.GetMaterial(FVector(0.0, 0.0, 400.0)), EVoxelMaterial::Sand);
		// Outside both: the plane's own value.
		EXPECT_DOUBLE_EQ(Terrain.GetDensity(FVector(0.0, 0.0, 700.0)), 200.0);
		// The box is carved out of the ground: air inside, and its walls keep the ground's material.
		EXPECT_DOUBLE_EQ(Terrain.GetDensity(FVector(2000.0, 0.0, -100.0)), 200.0);
		EXPECT_GT(Terrain.GetDensity(FVector(2150.0, 250.0, -350.0)), 0.0);
		EXPECT_LT(Terrain.GetDensity(FVector(2000.0, 0.0, -450.0)), 0.0);
		// Ten units under the pit floor but 410 under the old ground. Dirt shows that depth is
		// still counted from the uncarved surface; counted from the floor, it would be grass.
		EXPECT_EQ(Terrain.GetMaterial(FVector(2000.0, 0.0, -410.0)), EVoxelMaterial::Dirt);

		// A later stamp wins: the same sphere removed again after the pit leaves air where the hill was.
		FVoxelStampLayer Undo = Hill;
		Undo.Operation = EVoxelStampOperation::Remove;
		Settings.Stamps.Add(Undo);
		const FVoxelTerrain Carved(5, Settings);
		EXPECT_GT(Carved.GetDensity(FVector(0.0, 0.0, 400.0)), 0.0);
		// This point was ground before the hill was added, so removal takes everything inside the
		// sphere and not just what the first stamp put there.
		EXPECT_GT(Carved.GetDensity(FVector(0.0, 0.0, -400.0)), 0.0);
	}

	TEST(VoxelTerrain, BlockSamplesEqualPointQueriesBitForBit)
	{
		FVoxelTerrainSettings Settings;
		FVoxelStampLayer Boulder;
		Boulder.Center = FVector(300.0, 200.0, 100.0);
		Boulder.Extent = FVector(350.0, 0.0, 0.0);
		Settings.Stamps.Add(Boulder);
		const FVoxelTerrain Terrain(0xABCDEF0123456789ull, Settings);

		FVoxelSampleBlock Block;
		// Starting below zero makes the block cross the origin on all three axes: Z indices run
		// from -4 to 6, which is -300 to 450 at this voxel size.
		const FIntVector First(-3, -2, -4);
		const double VoxelSize = 75.0;
		Terrain.SampleBlock(First, FIntVector(9, 7, 11), VoxelSize, Block);
		ASSERT_EQ(Block.Density.Num(), 9 * 7 * 11);
		int32 Solid = 0;
		for (int32 K = 0; K < 11; ++K)
		{
			for (int32 J = 0; J < 7; ++J)
			{
				for (int32 I = 0; I < 9; ++I)
				{
					const FVector P((First.X + I) * VoxelSize, (First.Y + J) * VoxelSize, (First.Z + K) * VoxelSize);
					const int32 Index = Block.Index(I, J, K);
					ASSERT_EQ(Block.Density[Index], Terrain.GetDensity(P)) << I << "," << J << "," << K;
					ASSERT_EQ(Block.Material[Index], uint8(Terrain.GetMaterial(P))) << I << "," << J << "," << K;
					Solid += Block.Density[Index] < 0.0;
				}
			}
		}
		// Both kinds must occur, or matching samples would prove little about the surface.
		EXPECT_GT(Solid, 0);
		EXPECT_LT(Solid, 9 * 7 * 11);
	}

	TEST(VoxelTerrain, SameSeedSameTerrainOtherSeedOtherTerrain)
	{
		const FVoxelTerrainSettings Settings;
		const FVoxelTerrain A(77, Settings), B(77, Settings), C(78, Settings);
		int32 Differ = 0;
		for (int32 I = 0; I < 100; ++I)
		{
			const double X = I * 173.0, Y = I * -91.0;
			EXPECT_EQ(A.GetBaseHeight(X, Y), B.GetBaseHeight(X, Y));
			Differ += A.GetBaseHeight(X, Y) != C.GetBaseHeight(X, Y);
		}
		// A few of the 100 points may coincide by chance, so more than 90 is enough.
		EXPECT_GT(Differ, 90);
	}

	TEST(VoxelTerrain, RejectsBadSettingsWithAReason)
	{
		struct FCase
		{
			const char* Label;
			void (*Break)(FVoxelTerrainSettings&);
			const char* Mentions;
		};
		const FCase Cases[] = {
			{"zero feature size", [](FVoxelTerrainSettings& S) { S.Height.FeatureSize = 0.0; }, "FeatureSize"},
			{"no octaves", [](FVoxelTerrainSettings& S) { S.Height.Octaves = 0; }, "Octaves"},
			{"too many octaves", [](FVoxelTerrainSettings& S) { S.Height.Octaves = 40; }, "Octaves"},
			{"NaN amplitude", [](FVoxelTerrainSettings& S) { S.Height.Amplitude = std::nan(""); }, "finite"},
			{"negative sphere radius", [](FVoxelTerrainSettings& S) { FVoxelStampLayer L; L.Extent.X = -1.0; S.Stamps.Add(L); }, "Extent"},
			{"flat box", [](FVoxelTerrainSettings& S) { FVoxelStampLayer L; L.Shape = EVoxelStampShape::Box; L.Extent.Z = 0.0; S.Stamps.Add(L); }, "Extent"},
			{"unknown material", [](FVoxelTerrainSettings& S) { FVoxelStampLayer L; L.Material = EVoxelMaterial(9); S.Stamps.Add(L); }, "material"},
		};
		// An empty string means valid. The defaults must pass first, because each case changes
		// them in one place and its error has to come from that change.
		EXPECT_TRUE(FVoxelTerrain::ValidateSettings(FVoxelTerrainSettings()).IsEmpty());
		for (const FCase& Case : Cases)
		{
			FVoxelTerrainSettings Settings;
			Case.Break(Settings);
			const FString Error = FVoxelTerrain::ValidateSettings(Settings);
			EXPECT_TRUE(Error.Contains(Case.Mentions)) << Case.Label << ": '" << *Error << "'";
		}
	}
}
