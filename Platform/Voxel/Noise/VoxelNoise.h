// Seeded gradient noise for terrain generation.
//
// Provides: Perlin-style gradient noise in 2D and fractal sums of it, keyed by a full 64-bit seed.
// The same seed and input give bit-identical output on every machine: lattice gradients come from integer
// hashing of the seed and the lattice coordinates (no std:: distributions, whose output differs between
// library versions), and the floating point uses only + - * / and floor in a fixed order (no libm
// transcendentals, whose last bit differs between versions). The library is built without FP contraction
// so no compiler turns a*b+c into a fused multiply-add on one machine and not on another.
//
// Leaves out: 3D, simplex, cellular and domain-warped noise, derivatives, and SIMD batches.
#pragma once

#include "Core/CoreTypes.h"

// Stateless apart from the seed; safe to call from any number of threads at once.
class FVoxelNoise
{
public:
	explicit FVoxelNoise(uint64 InSeed = 0) : Seed(InSeed) {}

	uint64 GetSeed() const { return Seed; }

	// Gradient noise, roughly in [-1, 1], zero on every integer lattice point.
	double Perlin2D(double X, double Y) const;

	// Sum of Octaves layers of Perlin2D, each with its own derived seed, frequency times Lacunarity and
	// amplitude times Persistence of the layer before; divided by the sum of amplitudes, so roughly in [-1, 1].
	// Octaves below 1 give 0.
	double Fractal2D(double X, double Y, int32 Octaves, double Lacunarity = 2.0, double Persistence = 0.5) const;

	// The integer hash behind the gradients (a 64-bit finaliser over the seed and each coordinate in turn).
	// Z is part of the key so other lattices (e.g. a scatter grid) can use their own plane of it.
	static uint64 HashLattice(uint64 Seed, int64 X, int64 Y, int64 Z);

	// The seed of a derived stream, e.g. one octave or one layer of a terrain.
	static uint64 DeriveSeed(uint64 Seed, uint64 Stream);

private:
	uint64 Seed;
};
