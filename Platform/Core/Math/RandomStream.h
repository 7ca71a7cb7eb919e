// FRandomStream: a small seedable generator that gives the same numbers on every machine.
//
// The generator is a 32-bit linear congruential one: each draw first steps the state,
//   Seed = Seed * 196314165 + 907633515   (unsigned, wrapping modulo 2^32),
// and then reads the new state. FRand takes its top 23 bits as the mantissa of a float in
// [1, 2) and subtracts 1, so it lies in [0, 1) on a grid of 2^-23. RandHelper(N) is
// min(trunc(FRand() * N), N - 1) (single precision), RandRange(Min, Max) is
// Min + RandHelper(Max - Min + 1). Procedural content, shuffles and seeded colours depend on
// this exact sequence; do not change it.
//
// A stream is a plain value: copy it to fork a sequence. Not thread-safe; give every thread its
// own stream. Leaves out cone and box sampling.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

#include <bit>

struct FRandomStream
{
	// Seed 0.
	constexpr FRandomStream() = default;
	explicit constexpr FRandomStream(int32 InSeed) : InitialSeed(InSeed), Seed(uint32(InSeed)) {}

	// Restarts the sequence from InSeed.
	void Initialize(int32 InSeed)
	{
		InitialSeed = InSeed;
		Seed = uint32(InSeed);
	}
	// Restarts the sequence from the initial seed.
	void Reset() { Seed = uint32(InitialSeed); }
	// Starts a new sequence from a seed drawn from the process-wide generator.
	void GenerateNewSeed();

	int32 GetInitialSeed() const { return InitialSeed; }
	// The current state: a stream initialised with this value continues the same sequence.
	int32 GetCurrentSeed() const { return int32(Seed); }

	// Uniform in [0, 1).
	float FRand()
	{
		MutateSeed();
		const uint32 Bits = 0x3F800000u | (Seed >> 9);
		return std::bit_cast<float>(Bits) - 1.0f;
	}
	float GetFraction() { return FRand(); }

	// The next raw 32-bit state.
	uint32 GetUnsignedInt()
	{
		MutateSeed();
		return Seed;
	}

	// Uniform integer in [0, A - 1]; 0 when A <= 0, and then the stream does not advance.
	int32 RandHelper(int32 A)
	{
		if (A <= 0)
		{
			return 0;
		}
		return FMath::Min(FMath::TruncToInt32(FRand() * float(A)), A - 1);
	}

	// Uniform integer in [Min, Max], both included; Min (without a draw) when Max < Min.
	int32 RandRange(int32 Min, int32 Max)
	{
		// Wrapping arithmetic: the full int32 range must not overflow.
		const int32 Range = int32(uint32(Max) - uint32(Min) + 1u);
		return int32(uint32(Min) + uint32(RandHelper(Range)));
	}

	// Uniform in [Min, Max).
	float FRandRange(float Min, float Max) { return Min + (Max - Min) * FRand(); }
	double FRandRange(double Min, double Max) { return Min + (Max - Min) * double(FRand()); }
	float RandRange(float Min, float Max) { return FRandRange(Min, Max); }
	double RandRange(double Min, double Max) { return FRandRange(Min, Max); }

	bool RandBool() { return RandHelper(2) == 1; }

	// Uniformly distributed unit vector.
	FVector GetUnitVector()
	{
		return UnitVectorFrom([this] { return FRand(); });
	}
	FVector VRand() { return GetUnitVector(); }

	// Rejection sampling in the unit ball, from fractions in [0, 1] drawn from NextFraction; points
	// too near the centre to have a stable direction are drawn again.
	template <typename FractionSource>
	static FVector UnitVectorFrom(FractionSource&& NextFraction)
	{
		for (;;)
		{
			const double X = double(NextFraction()) * 2.0 - 1.0;
			const double Y = double(NextFraction()) * 2.0 - 1.0;
			const double Z = double(NextFraction()) * 2.0 - 1.0;
			const double LengthSquared = X * X + Y * Y + Z * Z;
			if (LengthSquared <= 1.0 && LengthSquared >= UE_DOUBLE_KINDA_SMALL_NUMBER)
			{
				const double Length = FMath::Sqrt(LengthSquared);
				return FVector(X / Length, Y / Length, Z / Length);
			}
		}
	}

	// "FRandomStream(InitialSeed=1, Seed=196314165)"
	FString ToString() const
	{
		return FString::Printf(TEXT("FRandomStream(InitialSeed=%d, Seed=%u)"), InitialSeed, Seed);
	}

private:
	void MutateSeed() { Seed = Seed * 196314165u + 907633515u; }

	int32 InitialSeed = 0;
	uint32 Seed = 0;
};
