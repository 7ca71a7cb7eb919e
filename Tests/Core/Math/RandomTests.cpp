/*
 * Pins two random generators to known sequences and checks the ranges built on them. FRandomStream
 * keeps its own seed and state, so its tests make fresh streams and compare streams of equal seed
 * step by step. The static FMath functions share one state, so the MathRandom tests call RandInit
 * before drawing; otherwise their results would depend on what was drawn earlier. Fixed seeds make
 * the statistical bounds repeatable. Only the thread test has a varying order of draws, and it
 * compares sorted values for that reason.
 */
#include "Core/Math/MathUtility.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

TEST(RandomStream, FollowsTheDocumentedGenerator)
{
	struct FCase
	{
		int32 Seed;
		uint32 States[4];
		float Fractions[4];
	};
	// State_{n+1} = State_n * 196314165 + 907633515 (mod 2^32); the fraction is the top 23 bits.
	const FCase Cases[] = {
		{0, {0x3619636bu, 0x9d6f2492u, 0xf50d3da5u, 0xf6ff3a94u},
			{0.2113248109817505f, 0.6149771213531494f, 0.957233190536499f, 0.9648319482803345f}},
		{42, {0x218d141du, 0x35f4816cu, 0x96f7dec7u, 0x986e1e9eu},
			{0.131058931350708f, 0.21076202392578125f, 0.5897196531295776f, 0.5954302549362183f}},
		{-7, {0xe430c5f8u, 0xaeae3fc3u, 0x2f6622cau, 0xb16cbf3du},
			{0.891369104385376f, 0.6823462247848511f, 0.18515217304229736f, 0.6930655241012573f}},
	};
	for (const FCase& Case : Cases)
	{
		// Each draw advances its stream, so the raw and fractional forms need a stream each to be
		// checked at the same step. With one shared stream FRand would be compared with the wrong
		// table entry.
		FRandomStream Raw(Case.Seed);
		FRandomStream Fractions(Case.Seed);
		for (int32 Index = 0; Index < 4; ++Index)
		{
			EXPECT_EQ(Raw.GetUnsignedInt(), Case.States[Index]) << "seed " << Case.Seed << " draw " << Index;
			// Exact comparison works here because a 23-bit fraction fits a float without rounding.
			EXPECT_EQ(Fractions.FRand(), Case.Fractions[Index]) << "seed " << Case.Seed << " draw " << Index;
		}
	}
	// A default stream acts like seed 0: 0 * 196314165 + 907633515 is 0x3619636b.
	EXPECT_EQ(FRandomStream().GetUnsignedInt(), 0x3619636bu);
}

TEST(RandomStream, SeedsResetAndContinuation)
{
	FRandomStream A(1234);
	FRandomStream B(1234);
	for (int32 Index = 0; Index < 100; ++Index)
	{
		ASSERT_EQ(A.FRand(), B.FRand());
	}
	EXPECT_EQ(A.GetInitialSeed(), 1234);

	// A stream started from the current seed continues the same sequence.
	FRandomStream Continued(A.GetCurrentSeed());
	EXPECT_EQ(Continued.GetUnsignedInt(), A.GetUnsignedInt());

	const float First = FRandomStream(99).FRand();
	FRandomStream C(99);
	C.FRand();
	C.FRand();
	// Reset goes back to the initial seed 99, so the two discarded draws no longer count.
	C.Reset();
	EXPECT_EQ(C.FRand(), First);
	// Initialize replaces the initial seed as well as the current state.
	C.Initialize(7);
	EXPECT_EQ(C.FRand(), FRandomStream(7).FRand());
	EXPECT_EQ(C.GetInitialSeed(), 7);
	EXPECT_NE(FRandomStream(1).FRand(), FRandomStream(2).FRand());
}

TEST(RandomStream, RangesAreHonoured)
{
	FRandomStream Stream(2024);
	float MinFraction = 1.0f;
	float MaxFraction = 0.0f;
	bool bSawLow = false;
	bool bSawHigh = false;
	int32 Counts[6] = {};
	for (int32 Index = 0; Index < 60000; ++Index)
	{
		const float F = Stream.FRand();
		MinFraction = FMath::Min(MinFraction, F);
		MaxFraction = FMath::Max(MaxFraction, F);
		const int32 R = Stream.RandRange(-2, 3);
		ASSERT_GE(R, -2);
		ASSERT_LE(R, 3);
		// Shifts -2..3 onto slots 0..5. With 60000 draws each slot should get about 10000.
		++Counts[R + 2];
		const int32 H = Stream.RandHelper(10);
		ASSERT_GE(H, 0);
		ASSERT_LT(H, 10);
		const float FR = Stream.FRandRange(-5.0f, 5.0f);
		ASSERT_GE(FR, -5.0f);
		ASSERT_LT(FR, 5.0f);
		bSawLow |= FR < -4.9f;
		bSawHigh |= FR > 4.9f;
	}
	EXPECT_GE(MinFraction, 0.0f);
	EXPECT_LT(MaxFraction, 1.0f);
	EXPECT_LT(MinFraction, 0.001f);
	EXPECT_GT(MaxFraction, 0.999f);
	EXPECT_TRUE(bSawLow && bSawHigh);
	// Both ends of an inclusive range come up, about equally often.
	for (int32 Count : Counts)
	{
		EXPECT_GT(Count, 9000);
		EXPECT_LT(Count, 11000);
	}
}

// An empty range must leave the state untouched, so the next raw draw still equals the first draw
// of a fresh stream with seed 77. Had a step been used up, the second state would come out
// instead.
TEST(RandomStream, EmptyRangesGiveTheLowerBoundWithoutADraw)
{
	struct FCase
	{
		const char* Label;
		int32 (*Draw)(FRandomStream&);
		int32 Expected;
	};
	const FCase Cases[] = {
		{"RandHelper(0)", [](FRandomStream& S) { return S.RandHelper(0); }, 0},
		{"RandHelper(-3)", [](FRandomStream& S) { return S.RandHelper(-3); }, 0},
		{"RandRange(5, 4)", [](FRandomStream& S) { return S.RandRange(5, 4); }, 5},
	};
	for (const FCase& Case : Cases)
	{
		FRandomStream Stream(77);
		EXPECT_EQ(Case.Draw(Stream), Case.Expected) << Case.Label;
		EXPECT_EQ(Stream.GetUnsignedInt(), FRandomStream(77).GetUnsignedInt()) << Case.Label << " advanced the stream";
	}
	FRandomStream Single(5);
	EXPECT_EQ(Single.RandRange(9, 9), 9);
	EXPECT_EQ(Single.RandHelper(1), 0);
	// index(n) = trunc(f * n): the first fraction of seed 0 is 0.2113..., so index(10) is 2.
	FRandomStream Zero(0);
	EXPECT_EQ(Zero.RandHelper(10), 2);
	FRandomStream Wide(3);
	// This range holds 2^31 values, one more than an int32 can count, and the result must still
	// lie within its ends.
	const int32 Any = Wide.RandRange(MIN_int32 / 2, MAX_int32 / 2);
	EXPECT_GE(Any, MIN_int32 / 2);
	EXPECT_LE(Any, MAX_int32 / 2);
}

TEST(RandomStream, UnitVectorsAreUnitAndSpread)
{
	FRandomStream Stream(31);
	// Opposite directions cancel in the sum. For 4000 independent unit vectors the mean has a
	// typical length of 1 / sqrt(4000), about 0.016, well under the 0.05 allowed.
	FVector Sum(0.0);
	for (int32 Index = 0; Index < 4000; ++Index)
	{
		const FVector V = Stream.GetUnitVector();
		ASSERT_NEAR(V.Size(), 1.0, 1e-9);
		Sum += V;
	}
	// The mean of uniformly spread unit vectors is near the origin.
	EXPECT_LT((Sum / 4000.0).Size(), 0.05);
	EXPECT_EQ(FRandomStream(8).VRand(), FRandomStream(8).GetUnitVector());
}

TEST(MathRandom, SharedGeneratorIsTheClassicRuntimeSequence)
{
	// The C runtime's generator: State = State * 214013 + 2531011, result bits 16..30.
	FMath::RandInit(1);
	// First step from state 1: 214013 + 2531011 = 2745024, and 2745024 / 65536 truncates to 41.
	const int32 Expected[] = {41, 18467, 6334, 26500, 19169};
	for (int32 Value : Expected)
	{
		EXPECT_EQ(FMath::Rand(), Value);
	}
	FMath::RandInit(1);
	// Dividing by 32767 lets the fraction reach exactly 1, which is why FRandRange is given an
	// inclusive upper bound below, while the stream's version has a strict one.
	EXPECT_FLOAT_EQ(FMath::FRand(), 41.0f / 32767.0f);

	FMath::RandInit(12345);
	int32 Highest = 0;
	int32 Lowest = 32767;
	bool bRangeLow = false;
	bool bRangeHigh = false;
	// Rand has 32768 possible results, so this many rounds can be expected to meet both extremes,
	// 0 and 32767.
	for (int32 Index = 0; Index < 200000; ++Index)
	{
		const int32 R = FMath::Rand();
		Highest = FMath::Max(Highest, R);
		Lowest = FMath::Min(Lowest, R);
		const int32 H = FMath::RandHelper(7);
		ASSERT_GE(H, 0);
		ASSERT_LT(H, 7);
		const int32 InRange = FMath::RandRange(10, 12);
		ASSERT_GE(InRange, 10);
		ASSERT_LE(InRange, 12);
		bRangeLow |= InRange == 10;
		bRangeHigh |= InRange == 12;
		const float F = FMath::FRandRange(1.0f, 2.0f);
		ASSERT_GE(F, 1.0f);
		ASSERT_LE(F, 2.0f);
	}
	EXPECT_EQ(Highest, 32767);
	EXPECT_EQ(Lowest, 0);
	EXPECT_TRUE(bRangeLow && bRangeHigh);
	EXPECT_EQ(FMath::RandHelper(0), 0);
	EXPECT_EQ(FMath::RandRange(3, 1), 3);
	EXPECT_NEAR(FMath::VRand().Size(), 1.0, 1e-9);
}

TEST(MathRandom, ConcurrentDrawsLoseNoStep)
{
	// Every draw advances the one shared state exactly once, whatever thread makes it: the values
	// drawn by four threads together are exactly the first N values of the sequence.
	constexpr int32 NumThreads = 4;
	constexpr int32 DrawsPerThread = 20000;
	FMath::RandInit(777);
	std::vector<int32> Serial;
	for (int32 Index = 0; Index < NumThreads * DrawsPerThread; ++Index)
	{
		Serial.push_back(FMath::Rand());
	}

	FMath::RandInit(777);
	std::vector<std::vector<int32>> PerThread(NumThreads);
	std::vector<std::thread> Threads;
	for (int32 T = 0; T < NumThreads; ++T)
	{
		// T is captured by value because the loop goes on changing it while the thread runs. Each
		// thread appends only to its own inner vector, and the outer vector was sized beforehand,
		// so the results need no lock.
		Threads.emplace_back([&PerThread, T]
		{
			for (int32 Index = 0; Index < DrawsPerThread; ++Index)
			{
				PerThread[T].push_back(FMath::Rand());
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		// The lists may be read only after the joins, and destroying a std::thread that is still
		// joinable would terminate the program.
		Thread.join();
	}
	std::vector<int32> Concurrent;
	for (const std::vector<int32>& Draws : PerThread)
	{
		Concurrent.insert(Concurrent.end(), Draws.begin(), Draws.end());
	}
	// Which thread gets which value varies, so both lists are sorted before comparing. Duplicates
	// are kept on purpose: 80000 draws from 32768 possible values must repeat.
	std::sort(Serial.begin(), Serial.end());
	std::sort(Concurrent.begin(), Concurrent.end());
	EXPECT_EQ(Concurrent, Serial);
}
