/*
 * Pins down the edge cases of the scalar math helpers: which way ties round, what out-of-range and
 * NaN inputs give, how mixed types combine, and how angles, ranges and noise behave at their
 * limits. Most tests walk a table of inputs with hand-worked results. Half-to-even rounding is
 * also compared with a slow reference written out below, and that reference in turn yields the
 * expected values for the rounding to integers. Some comparisons are on bits and others on values,
 * and the difference matters for negative zero and NaN.
 */
#include "Core/Math/MathUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
	// Value is a double so that the same table can serve the double, 64-bit and float overloads.
	struct FRoundCase
	{
		double Value;
		int32 Expected;
	};

	// Halves go towards +infinity; everything else to the nearest integer.
	constexpr FRoundCase RoundToIntCases[] = {
		{0.0, 0},
		{0.5, 1},
		{-0.5, 0},
		{1.5, 2},
		{-1.5, -1},
		{2.5, 3},
		{-2.5, -2},
		{0.4999999, 0},
		{-0.5000001, -1},
		{99.4, 99},
		{99.5, 100},
		{-99.5, -99},
		{-99.51, -100},
		{-100.5, -100},
		{1.0e9 + 0.5, 1000000001},
		{-1.0e9 - 0.5, -1000000000},
	};
}

TEST(MathRounding, RoundToIntSendsHalvesUpInBothPrecisions)
{
	for (const FRoundCase& Case : RoundToIntCases)
	{
		EXPECT_EQ(FMath::RoundToInt(Case.Value), Case.Expected) << "double " << Case.Value;
		EXPECT_EQ(FMath::RoundToInt64(Case.Value), int64(Case.Expected)) << "int64 " << Case.Value;
		// Some inputs, such as 99.4 or 1.0e9 + 0.5, have no exact float. Rounding the narrowed
		// number would answer a different question, so the float overload is tested only where the
		// value survives.
		const float AsFloat = float(Case.Value);
		if (double(AsFloat) == Case.Value)
		{
			EXPECT_EQ(FMath::RoundToInt(AsFloat), Case.Expected) << "float " << Case.Value;
		}
	}
	// The largest float below 0.5 must not round up (2x + 0.5 or x + 0.5 in float would give 1).
	EXPECT_EQ(FMath::RoundToInt(std::nextafter(0.5f, 0.0f)), 0);
	// The version that returns a float must follow the same rule.
	EXPECT_EQ(FMath::RoundToFloat(std::nextafter(0.5f, 0.0f)), 0.0f);
}

TEST(MathRounding, OutOfRangeValuesSaturateInsteadOfWrapping)
{
	// Converting a floating value outside the integer's range is undefined in C++, so the helpers
	// have to limit it first: too large gives the maximum, too small the minimum.
	EXPECT_EQ(FMath::RoundToInt(3.0e9), MAX_int32);
	EXPECT_EQ(FMath::RoundToInt(-3.0e9), MIN_int32);
	EXPECT_EQ(FMath::FloorToInt(1.0e20), MAX_int32);
	EXPECT_EQ(FMath::CeilToInt(-1.0e20), MIN_int32);
	// NaN has no side to saturate to and gives 0.
	EXPECT_EQ(FMath::TruncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
	EXPECT_EQ(FMath::FloorToInt(std::numeric_limits<float>::infinity()), MAX_int32);
	EXPECT_EQ(FMath::RoundToInt64(1.0e300), MAX_int64);
	// A large value that does fit must come through exactly, untouched by the saturation.
	EXPECT_EQ(FMath::RoundToInt64(-4.5e15), int64(-4500000000000000));
}

TEST(MathRounding, FloorCeilTruncOnNegatives)
{
	struct FCase
	{
		double Value;
		int32 Floor, Ceil, Trunc;
	};
	// Negative fractions separate the three: for -1.5 floor goes down to -2, while ceil and trunc
	// both give -1.
	const FCase Cases[] = {
		{-1.5, -2, -1, -1},
		{-0.1, -1, 0, 0},
		{0.1, 0, 1, 0},
		{2.0, 2, 2, 2},
		{-2.0, -2, -2, -2},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FMath::FloorToInt(Case.Value), Case.Floor) << Case.Value;
		EXPECT_EQ(FMath::CeilToInt(Case.Value), Case.Ceil) << Case.Value;
		EXPECT_EQ(FMath::TruncToInt(Case.Value), Case.Trunc) << Case.Value;
		// Narrowing moves -0.1 and 0.1 slightly but not across an integer, so the floor stays the
		// same.
		EXPECT_EQ(FMath::FloorToInt(float(Case.Value)), Case.Floor) << Case.Value;
	}
}

TEST(MathRounding, HalfToEvenAndTheOtherTieRules)
{
	struct FCase
	{
		double Value;
		double ToEven, FromZero, ToZero;
	};
	// The ties tell the rules apart: 2.5 goes to 2, 3 and 2, and 3.5 goes to 4, 4 and 3. The last
	// three rows are no ties, so the rules agree on them.
	const FCase Cases[] = {
		{0.5, 0.0, 1.0, 0.0},
		{1.5, 2.0, 2.0, 1.0},
		{2.5, 2.0, 3.0, 2.0},
		{3.5, 4.0, 4.0, 3.0},
		{-0.5, 0.0, -1.0, 0.0},
		{-2.5, -2.0, -3.0, -2.0},
		{-3.5, -4.0, -4.0, -3.0},
		{2.4, 2.0, 2.0, 2.0},
		{2.6, 3.0, 3.0, 3.0},
		{-2.6, -3.0, -3.0, -3.0},
	};
	for (const FCase& Case : Cases)
	{
		// EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero result is not covered
		// here; the bitwise test further down covers it.
		EXPECT_EQ(FMath::RoundHalfToEven(Case.Value), Case.ToEven) << Case.Value;
		EXPECT_EQ(FMath::RoundHalfToEven(float(Case.Value)), float(Case.ToEven)) << Case.Value;
		EXPECT_EQ(FMath::RoundHalfFromZero(Case.Value), Case.FromZero) << Case.Value;
		EXPECT_EQ(FMath::RoundHalfToZero(Case.Value), Case.ToZero) << Case.Value;
	}
	// Weighted counts: 2.5 and 5.0 as computed in single precision.
	EXPECT_EQ(FMath::TruncToInt(FMath::RoundHalfToEven((1.0f / 4.0f) * 10.0f)), 2);
	// (2 / 4) * 10 is exactly 5, so there is no tie to break, unlike the 2.5 above.
	EXPECT_EQ(FMath::TruncToInt(FMath::RoundHalfToEven((2.0f / 4.0f) * 10.0f)), 5);
}

namespace
{
	// The tie rule written out with fmod, as the parity test once was: the fast test must agree with it
	// bit for bit (sign of zero and NaN included).
	template <typename T>
	T ReferenceHalfToEven(T F)
	{
		// Floor goes down for negatives too, which keeps Diff at zero or above for finite input.
		// For -2.5 Floor is -3 and Diff 0.5.
		const T Floor = std::floor(F);
		const T Diff = F - Floor;
		if (Diff < T(0.5))
		{
			return Floor;
		}
		if (Diff > T(0.5))
		{
			return Floor + T(1);
		}
		// Reached on a tie: an even Floor is kept, an odd one moves up. For -2.5, fmod(-3, 2) is
		// -1, so the result is -2; comparing with zero works for either sign. NaN and infinities
		// also arrive here, because their Diff is NaN and fails both tests above; adding 1 leaves
		// them as they are.
		return std::fmod(Floor, T(2)) == T(0) ? Floor : Floor + T(1);
	}

	// Compares the stored bytes because == would call 0.0 and -0.0 equal and would call NaN
	// different from itself.
	template <typename T>
	bool SameBits(T A, T B)
	{
		return std::memcmp(&A, &B, sizeof(T)) == 0;
	}

	constexpr double Inf = std::numeric_limits<double>::infinity();
	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
	// Ties of both signs, whole numbers (which RoundToInt turns into ties of 2F + 0.5), the neighbours of
	// ties, the ends of the int32 and of the exactly representable ranges, infinities and NaN.
	const double TieRuleInputs[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 3.5, -3.5, 1.0, -1.0, 2.0, -2.0, 7.0, -7.0, 100.0, -100.0,
		1234567.0, -1234567.0, 0.49999999999999994, -0.49999999999999994, 0.5000000000000001, 2.4999999999999996, 2147483646.5, 2147483647.5,
		-2147483648.5, -2147483649.5, 2147483648.0, -2147483649.0, 4503599627370495.5, -4503599627370495.5, 4503599627370496.0,
		9007199254740993.0, -9007199254740993.0, 1.0e300, -1.0e300, 8388607.5, -8388607.5, 8388608.0, 16777217.0, 1.0e-300, -1.0e-300, Inf,
		-Inf, NaN, -NaN};
}

TEST(MathRounding, TieParityTestAgreesWithTheFmodRuleBitForBit)
{
	for (const double Value : TieRuleInputs)
	{
		EXPECT_TRUE(SameBits(FMath::RoundHalfToEven(Value), ReferenceHalfToEven(Value))) << Value;
		// The reference receives the same narrowed value, so inputs that float cannot hold exactly
		// are still valid cases here.
		const float AsFloat = float(Value);
		EXPECT_TRUE(SameBits(FMath::RoundHalfToEven(AsFloat), ReferenceHalfToEven(AsFloat))) << AsFloat;
		// RoundToInt and its kin: the same rule on 2F + 0.5, shifted; saturation as before.
		if (std::isfinite(Value) && std::abs(Value) < 1.0e15)
		{
			// Worked for 2.5: 2 * 2.5 + 0.5 = 5.5 rounds to 6, and shifting right gives 3. For
			// -2.5: -4.5 rounds to -4, giving -2, so halves go up on both sides of zero. A whole 2
			// becomes 4.5, rounds to 4 and returns 2. The limit of 1.0e15 on Value keeps the
			// doubled sum exact, with its half intact, and within int64.
			const int64 Expected = int64(ReferenceHalfToEven(Value + Value + 0.5)) >> 1;
			EXPECT_EQ(FMath::RoundToInt64(Value), Expected) << Value;
			// The table goes past both ends of int32, so the expected value is clamped before it
			// is narrowed.
			EXPECT_EQ(FMath::RoundToInt(Value), int32(FMath::Clamp<int64>(Expected, MIN_int32, MAX_int32))) << Value;
			EXPECT_EQ(FMath::RoundToDouble(Value), double(Expected)) << Value;
		}
	}
	// NaN still rounds to NaN, and to 0 once converted; infinities keep their sign and saturate.
	EXPECT_TRUE(std::isnan(FMath::RoundHalfToEven(NaN)));
	EXPECT_TRUE(std::isnan(FMath::RoundToDouble(NaN)));
	EXPECT_EQ(FMath::RoundToInt(NaN), 0);
	EXPECT_EQ(FMath::RoundHalfToEven(-Inf), -Inf);
	EXPECT_EQ(FMath::RoundToInt(Inf), MAX_int32);
	EXPECT_EQ(FMath::RoundToInt(-Inf), MIN_int32);
	// Reaches the maximum by rounding up from the tie, not by saturating. Likewise -2147483648.5
	// rounds up to the minimum.
	EXPECT_EQ(FMath::RoundToInt(2147483646.5), MAX_int32);
	EXPECT_EQ(FMath::RoundToInt(-2147483648.5), MIN_int32);
	// One step inside the range: the tie goes up to -2147483647 and must not be caught by the
	// lower limit.
	EXPECT_EQ(FMath::RoundToInt(-2147483647.5), -2147483647);
}

TEST(MathCompare, NearlyZeroAndNearlyEqualAreInclusiveAtTheTolerance)
{
	EXPECT_FLOAT_EQ(KINDA_SMALL_NUMBER, 1.e-4f);
	EXPECT_FLOAT_EQ(SMALL_NUMBER, 1.e-8f);
	// Exactly at the default tolerance still counts as zero; 1.1e-8 is just past it.
	EXPECT_TRUE(FMath::IsNearlyZero(1.0e-8));
	EXPECT_FALSE(FMath::IsNearlyZero(1.1e-8));
	// An explicit tolerance replaces the default, and the sign of the value does not matter.
	EXPECT_TRUE(FMath::IsNearlyZero(-0.5e-4, UE_DOUBLE_KINDA_SMALL_NUMBER));
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.0 + 0.5e-8));
	EXPECT_FALSE(FMath::IsNearlyEqual(1.0, 1.0 + 1.0e-6));
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0f, 1.00005f, KINDA_SMALL_NUMBER));
}

namespace
{
	// Asks whether a call would compile without making it, which lets the test assert that a mix
	// is refused. It works only while the refusal is part of the function's constraints; an error
	// raised inside the function body would stop the build instead of making the concept false.
	template <typename A, typename B>
	concept CCanMax = requires(A X, B Y) { FMath::Max(X, Y); };
	template <typename A, typename B, typename C>
	concept CCanClamp = requires(A X, B Y, C Z) { FMath::Clamp(X, Y, Z); };
}

TEST(MathScalars, MixedTypeMinMaxClampTakeTheCommonType)
{
	// Signed with unsigned would compare -1 as a huge number: that mix does not compile.
	static_assert(!CCanMax<int32, uint32>);
	static_assert(!CCanClamp<int32, uint32, int32>);
	static_assert(CCanMax<int32, int64>);
	static_assert(CCanMax<uint8, double>);
	static_assert(CCanClamp<float, int32, int32>);

	// Both arguments convert to the common type before they are compared, so the fraction of 2.5
	// is kept. In the Clamp below the integer limits become floats.
	EXPECT_EQ(FMath::Max(1, 2.5), 2.5);
	EXPECT_EQ(FMath::Min(-1, 0.5f), -1.0f);
	EXPECT_EQ(FMath::Clamp(1.5f, 0, 1), 1.0f);
	EXPECT_EQ(FMath::Clamp(-3, 0, 10), 0);
	EXPECT_EQ(FMath::Clamp(7, 0, 5), 5);
	EXPECT_EQ(FMath::Max3(1, 9, 4), 9);
	EXPECT_EQ(FMath::Min3(1.0, -9.0, 4.0), -9.0);
	EXPECT_EQ(FMath::Sign(-3.0), -1.0);
	EXPECT_EQ(FMath::Sign(0), 0);
	EXPECT_EQ(FMath::Square(-3), 9);
}

TEST(MathScalars, FracFmodGridSnapAndDivisions)
{
	// Frac measures up from the floor: -0.25 - (-1) = 0.75. Fractional measures from the truncated
	// value and keeps the sign.
	EXPECT_DOUBLE_EQ(FMath::Frac(-0.25), 0.75);
	EXPECT_DOUBLE_EQ(FMath::Fractional(-0.25), -0.25);
	// The remainder takes the sign of the dividend: -7 = -2 * 3 - 1.
	EXPECT_DOUBLE_EQ(FMath::Fmod(-7.0, 3.0), -1.0);
	// A zero divisor gives 0, where std::fmod would give NaN.
	EXPECT_EQ(FMath::Fmod(5.0, 0.0), 0.0);
	EXPECT_DOUBLE_EQ(FMath::GridSnap(149.0, 100.0), 100.0);
	// Snaps to the nearest multiple, and halfway goes up: 150 / 100 = 1.5 becomes 2.
	EXPECT_DOUBLE_EQ(FMath::GridSnap(150.0, 100.0), 200.0);
	EXPECT_DOUBLE_EQ(FMath::GridSnap(-151.0, 100.0), -200.0);
	// A grid size of zero means no snapping, so the value comes back unchanged.
	EXPECT_DOUBLE_EQ(FMath::GridSnap(12.3, 0.0), 12.3);
	EXPECT_EQ(FMath::DivideAndRoundUp(10, 3), 4);
	EXPECT_EQ(FMath::DivideAndRoundUp(9, 3), 3);
	EXPECT_TRUE(FMath::IsPowerOfTwo(64u));
	// Zero needs its own case, because the usual test X & (X - 1) == 0 would accept it.
	EXPECT_FALSE(FMath::IsPowerOfTwo(0));
	EXPECT_FALSE(FMath::IsPowerOfTwo(12));
	EXPECT_TRUE(FMath::IsWithin(0, 0, 1));
	// IsWithin leaves out the upper end; IsWithinInclusive takes it in.
	EXPECT_FALSE(FMath::IsWithin(1, 0, 1));
	EXPECT_TRUE(FMath::IsWithinInclusive(1, 0, 1));
}

TEST(MathScalars, LerpAndRanges)
{
	EXPECT_DOUBLE_EQ(FMath::Lerp(10.0, 20.0, 0.25), 12.5);
	// Lerp does not clamp its alpha: 1.5 goes on past the end to 25.
	EXPECT_FLOAT_EQ(FMath::Lerp(10.0f, 20.0f, 1.5f), 25.0f);
	EXPECT_DOUBLE_EQ(FMath::GetRangePct(10.0, 20.0, 15.0), 0.5);
	// A zero-width range answers 0 below it and 1 from it on, never a division by zero.
	EXPECT_EQ(FMath::GetRangePct(5.0, 5.0, 4.0), 0.0);
	EXPECT_EQ(FMath::GetRangePct(5.0, 5.0, 5.0), 1.0);
	// 25 lies at 2.5 times the input range and is held at the far end, 200. The unclamped version
	// below carries on: 20 lies at 2, giving 100 + 2 * 100 = 300.
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(0.0, 10.0, 100.0, 200.0, 25.0), 200.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(0.0, 10.0, 100.0, 200.0, 5.0), 150.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(0.0, 10.0, 100.0, 200.0, 20.0), 300.0);
}

TEST(MathAngles, UnwindWrapDeltaAndClamp)
{
	struct FCase
	{
		double In;
		double Unwound;
	};
	// The result lies above -180 and up to 180 inclusive, so -180 is reported as 180 and each
	// direction has one name.
	const FCase Cases[] = {{0.0, 0.0}, {180.0, 180.0}, {-180.0, 180.0}, {190.0, -170.0}, {-190.0, 170.0},
		{540.0, 180.0}, {720.5, 0.5}, {-359.0, 1.0}};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(FMath::UnwindDegrees(Case.In), Case.Unwound, 1e-9) << Case.In;
	}
	EXPECT_NEAR(FMath::UnwindRadians(3.0 * UE_DOUBLE_PI), UE_DOUBLE_PI, 1e-9);
	// The plain difference is -340; unwinding it gives the short way round, +20.
	EXPECT_DOUBLE_EQ(FMath::FindDeltaAngleDegrees(170.0, -170.0), 20.0);
	EXPECT_DOUBLE_EQ(FMath::FindDeltaAngleDegrees(-170.0, 170.0), -20.0);
	EXPECT_DOUBLE_EQ(FMath::Wrap(370.0, 0.0, 360.0), 10.0);
	EXPECT_DOUBLE_EQ(FMath::Wrap(-10.0, 0.0, 360.0), 350.0);
	// The integer version treats the upper end as outside the range: 16 values from 0 to 15, so -1
	// becomes 15.
	EXPECT_EQ(FMath::Wrap(-1, 0, 16), 15);
	EXPECT_NEAR(FMath::ClampAngle(50.0, -45.0, 45.0), 45.0, 1e-9);
	// An angle outside the arc goes to the nearer end: -100 is 55 away from -45 but 145 away from
	// 45.
	EXPECT_NEAR(FMath::ClampAngle(-100.0, -45.0, 45.0), -45.0, 1e-9);
	EXPECT_NEAR(FMath::ClampAngle(10.0, -45.0, 45.0), 10.0, 1e-9);
	// An arc across the +-180 seam.
	EXPECT_NEAR(FMath::ClampAngle(-175.0, 170.0, -170.0), -175.0, 1e-9);
	// The arc runs from 170 through 180 to -170, and 0 is equally far from both ends. The tie goes
	// to the upper limit.
	EXPECT_NEAR(FMath::ClampAngle(0.0, 170.0, -170.0), -170.0, 1e-9);
	EXPECT_NEAR(FMath::RadiansToDegrees(UE_DOUBLE_HALF_PI), 90.0, 1e-12);
	EXPECT_NEAR(FMath::DegreesToRadians(180.0f), UE_PI, 1e-6f);
	// Dot products a hair outside [-1, 1] must not give NaN.
	EXPECT_DOUBLE_EQ(FMath::Acos(1.0000000001), 0.0);
	// The input is clamped to -1 first, which yields exactly the end of the range within
	// tolerance.
	EXPECT_NEAR(FMath::Asin(-1.0000001f), -UE_HALF_PI, 1e-6f);
}

TEST(MathNoise, PerlinIsZeroOnTheLatticeBoundedAndSmooth)
{
	// Gradient noise vanishes at whole coordinates; negative ones are included because truncating
	// instead of flooring would pick the wrong cell there.
	for (int32 X = -3; X <= 3; ++X)
	{
		for (int32 Y = -3; Y <= 3; ++Y)
		{
			EXPECT_EQ(FMath::PerlinNoise2D(double(X), double(Y)), 0.0f) << X << "," << Y;
		}
	}
	// Started at the opposite ends of the allowed range, so that the samples pull them to the real
	// extremes.
	float MinValue = 1.0f;
	float MaxValue = -1.0f;
	double MaxStep = 0.0;
	for (int32 I = 0; I < 400; ++I)
	{
		for (int32 J = 0; J < 400; ++J)
		{
			// The small offsets keep the samples off the whole coordinates, where the noise is
			// zero. The grid covers about -10 to 10 on both axes.
			const double X = -10.0 + I * 0.05 + 0.013;
			const double Y = -10.0 + J * 0.05 + 0.007;
			const float N = FMath::PerlinNoise2D(X, Y);
			MinValue = FMath::Min(MinValue, N);
			MaxValue = FMath::Max(MaxValue, N);
			// Compares each sample with a neighbour 0.001 further along X; a jump at a cell border
			// that falls between the two would show up as a large step.
			MaxStep = FMath::Max(MaxStep, double(FMath::Abs(FMath::PerlinNoise2D(X + 0.001, Y) - N)));
		}
	}
	EXPECT_GE(MinValue, -1.0f);
	EXPECT_LE(MaxValue, 1.0f);
	// Real variation, not a constant.
	EXPECT_LT(MinValue, -0.4f);
	// The two bounds ask for swings well away from zero, so a constant or nearly flat function
	// fails.
	EXPECT_GT(MaxValue, 0.4f);
	// Continuous: a step of 0.001 moves the value by little.
	EXPECT_LT(MaxStep, 0.01);
	// Same input, same value; far coordinates do not break the lattice lookup.
	EXPECT_EQ(FMath::PerlinNoise2D(12.34, -56.78), FMath::PerlinNoise2D(12.34, -56.78));
	// These coordinates are far beyond int32, so the cell index must be reduced without an
	// overflowing conversion.
	EXPECT_TRUE(std::isfinite(FMath::PerlinNoise2D(1.0e12 + 0.5, -3.0e15)));
	// NaN gives 0 instead of spreading into the result or into a table index.
	EXPECT_EQ(FMath::PerlinNoise2D(std::numeric_limits<double>::quiet_NaN(), 0.0), 0.0f);
}
