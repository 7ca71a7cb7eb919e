#include "Voxel/Noise/VoxelNoise.h"

#include <cmath>

namespace
{
	// SplitMix64's finaliser: a bijective mix with good avalanche.
	FORCEINLINE uint64 Mix64(uint64 V)
	{
		V ^= V >> 30;
		V *= 0xBF58476D1CE4E5B9ull;
		V ^= V >> 27;
		V *= 0x94D049BB133111EBull;
		V ^= V >> 31;
		return V;
	}

	FORCEINLINE double Fade(double T)
	{
		return T * T * T * (T * (T * 6.0 - 15.0) + 10.0);
	}

	FORCEINLINE double Lerp(double A, double B, double T)
	{
		return A + T * (B - A);
	}

	// Eight directions in the plane; the diagonals are scaled so every gradient has length one.
	constexpr double Diag = 0.70710678118654752440;
	constexpr double Grad2[8][2] = {
		{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0},
		{Diag, Diag}, {-Diag, Diag}, {Diag, -Diag}, {-Diag, -Diag}};

	FORCEINLINE double Dot2(uint64 Hash, double X, double Y)
	{
		const double* G = Grad2[Hash >> 61];
		return G[0] * X + G[1] * Y;
	}

	// A coordinate split into its lattice cell and the offset inside it. Coordinates beyond the int64 range
	// are not meaningful input; they are clamped so the conversion stays defined.
	struct FLatticeCoord
	{
		int64 Cell;
		double Frac;
	};

	FORCEINLINE FLatticeCoord Split(double V)
	{
		constexpr double Limit = 9.0e18;
		if (!(V > -Limit))
		{
			V = -Limit;
		}
		else if (V > Limit)
		{
			V = Limit;
		}
		const double Floor = std::floor(V);
		return {int64(Floor), V - Floor};
	}

	// Stream id of the fractal octaves, far from the small ids callers use for their own layers.
	constexpr uint64 Octave2DStream = 0x2D00000000000000ull;
}

uint64 FVoxelNoise::HashLattice(uint64 InSeed, int64 X, int64 Y, int64 Z)
{
	uint64 H = Mix64(InSeed ^ 0x9E3779B97F4A7C15ull);
	H = Mix64(H ^ uint64(X));
	H = Mix64((H + 0x632BE59BD9B4E019ull) ^ uint64(Y));
	H = Mix64((H + 0x8CB92BA72F3D8DD7ull) ^ uint64(Z));
	return H;
}

uint64 FVoxelNoise::DeriveSeed(uint64 InSeed, uint64 Stream)
{
	return Mix64(Mix64(InSeed) ^ Mix64(Stream + 0xD1B54A32D192ED03ull));
}

double FVoxelNoise::Perlin2D(double X, double Y) const
{
	const FLatticeCoord CX = Split(X);
	const FLatticeCoord CY = Split(Y);
	const double U = Fade(CX.Frac);
	const double V = Fade(CY.Frac);

	const double N00 = Dot2(HashLattice(Seed, CX.Cell, CY.Cell, 0), CX.Frac, CY.Frac);
	const double N10 = Dot2(HashLattice(Seed, CX.Cell + 1, CY.Cell, 0), CX.Frac - 1.0, CY.Frac);
	const double N01 = Dot2(HashLattice(Seed, CX.Cell, CY.Cell + 1, 0), CX.Frac, CY.Frac - 1.0);
	const double N11 = Dot2(HashLattice(Seed, CX.Cell + 1, CY.Cell + 1, 0), CX.Frac - 1.0, CY.Frac - 1.0);

	// Unit gradients in 2D reach at most sqrt(1/2); scale to about [-1, 1].
	constexpr double Scale = 1.4142135623730950488;
	return Scale * Lerp(Lerp(N00, N10, U), Lerp(N01, N11, U), V);
}

double FVoxelNoise::Fractal2D(double X, double Y, int32 Octaves, double Lacunarity, double Persistence) const
{
	double Sum = 0.0;
	double AmplitudeSum = 0.0;
	double Amplitude = 1.0;
	double Frequency = 1.0;
	for (int32 Octave = 0; Octave < Octaves; ++Octave)
	{
		const FVoxelNoise Layer(DeriveSeed(Seed, Octave2DStream + uint64(Octave)));
		Sum += Amplitude * Layer.Perlin2D(X * Frequency, Y * Frequency);
		AmplitudeSum += Amplitude;
		Amplitude *= Persistence;
		Frequency *= Lacunarity;
	}
	return AmplitudeSum > 0.0 ? Sum / AmplitudeSum : 0.0;
}
