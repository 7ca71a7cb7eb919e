#include "Voxel/Noise/VoxelNoise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	TEST(VoxelNoise, VanishesOnTheLattice)
	{
		const FVoxelNoise Noise(12345);
		for (int32 X = -3; X <= 3; ++X)
		{
			for (int32 Y = -3; Y <= 3; ++Y)
			{
				EXPECT_EQ(Noise.Perlin2D(X, Y), 0.0) << X << "," << Y;
			}
		}
	}

	TEST(VoxelNoise, StaysInRangeAndVaries)
	{
		const FVoxelNoise Noise(7);
		double Min = 1.0, Max = -1.0;
		for (int32 I = 0; I < 20000; ++I)
		{
			const double X = I * 0.0731 - 300.0;
			const double Y = I * 0.0417 + 11.0;
			const double V = Noise.Perlin2D(X, Y);
			ASSERT_LE(std::fabs(V), 1.0) << X << "," << Y;
			Min = std::min(Min, V);
			Max = std::max(Max, V);
		}
		// A real noise covers a good part of its range; a constant or a near-zero field would not.
		EXPECT_LT(Min, -0.5);
		EXPECT_GT(Max, 0.5);
	}

	TEST(VoxelNoise, IsContinuous)
	{
		const FVoxelNoise Noise(99);
		const double Step = 1.0e-4;
		for (int32 I = 0; I < 2000; ++I)
		{
			const double X = I * 0.137 - 40.0;
			const double Y = I * 0.071 + 5.0;
			// The gradient is bounded (by about 3 per unit), so a tiny step gives a tiny change; a hash
			// that differs between neighbouring cells' shared corners would jump at cell borders.
			EXPECT_LT(std::fabs(Noise.Perlin2D(X + Step, Y) - Noise.Perlin2D(X, Y)), 4.0 * Step);
			EXPECT_LT(std::fabs(Noise.Perlin2D(X, Y + Step) - Noise.Perlin2D(X, Y)), 4.0 * Step);
		}
		// Across an integer cell border specifically.
		EXPECT_NEAR(Noise.Perlin2D(2.0 - 1e-9, 0.5), Noise.Perlin2D(2.0 + 1e-9, 0.5), 1e-7);
		EXPECT_NEAR(Noise.Perlin2D(-0.5, -1e-9), Noise.Perlin2D(-0.5, 1e-9), 1e-7);
	}

	TEST(VoxelNoise, EverySeedBitMatters)
	{
		// Seeds that differ only in their high 32 bits, or only in the sign bit, give different fields:
		// the seed is not truncated to 32 bits anywhere.
		const uint64 Seeds[] = {1, 1ull | (1ull << 40), 1ull | (1ull << 63), 0, ~0ull};
		for (int32 A = 0; A < 5; ++A)
		{
			for (int32 B = A + 1; B < 5; ++B)
			{
				const FVoxelNoise NA(Seeds[A]);
				const FVoxelNoise NB(Seeds[B]);
				int32 Same = 0;
				for (int32 I = 0; I < 64; ++I)
				{
					Same += NA.Perlin2D(I * 0.37 + 0.5, I * 0.11 + 0.25) == NB.Perlin2D(I * 0.37 + 0.5, I * 0.11 + 0.25);
				}
				EXPECT_LT(Same, 4) << "seeds " << Seeds[A] << " and " << Seeds[B];
			}
		}
	}

	TEST(VoxelNoise, FractalAddsOctavesOnOwnSeeds)
	{
		const FVoxelNoise Noise(2024);
		EXPECT_EQ(Noise.Fractal2D(0.3, 0.7, 0), 0.0);
		// One octave is plain noise on a derived seed, not the noise of the base seed itself.
		const FVoxelNoise FirstOctave(FVoxelNoise::DeriveSeed(2024, 0x2D00000000000000ull));
		EXPECT_EQ(Noise.Fractal2D(0.3, 0.7, 1), FirstOctave.Perlin2D(0.3, 0.7));
		EXPECT_NE(Noise.Fractal2D(0.3, 0.7, 1), Noise.Fractal2D(0.3, 0.7, 4));
		for (int32 I = 0; I < 1000; ++I)
		{
			ASSERT_LE(std::fabs(Noise.Fractal2D(I * 0.19, I * -0.23, 6)), 1.0);
		}
	}

	// Golden numbers: computed once with this implementation and pinned, so that a change of hash, gradient
	// table, fade curve or evaluation order (anything that would change every world built from a seed, on
	// any machine) fails here. They are compared bit for bit.
	struct FGoldenNoise
	{
		uint64 Seed;
		double X, Y;
		int32 Octaves;
		double Expected;
	};

	TEST(VoxelNoise, MatchesPinnedValues)
	{
		const FGoldenNoise Cases[] = {
#include "VoxelNoiseGolden.inl"
		};
		for (const FGoldenNoise& Case : Cases)
		{
			const FVoxelNoise Noise(Case.Seed);
			const double Value = Case.Octaves == 0 ? Noise.Perlin2D(Case.X, Case.Y) : Noise.Fractal2D(Case.X, Case.Y, Case.Octaves);
			EXPECT_EQ(Value, Case.Expected) << "seed " << Case.Seed << " at " << Case.X << "," << Case.Y << " octaves " << Case.Octaves;
		}
		EXPECT_EQ(FVoxelNoise::HashLattice(42, -1, 2, 3), 0x5BAC961FC3D438ADull) << std::hex << FVoxelNoise::HashLattice(42, -1, 2, 3);
	}
}
