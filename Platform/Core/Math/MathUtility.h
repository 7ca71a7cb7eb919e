// FMath: scalar math, rounding, angles and the process-wide random functions.
//
// Provides the rounding rules the game depends on (RoundToInt sends halves towards +infinity,
// RoundHalfToEven sends them to the even neighbour), safe float-to-int helpers, angle helpers,
// 2D gradient noise and a C-runtime style random integer in 0..32767.
// Also the easing and interp-to helpers that cameras and springs use (VInterpTo and RInterpTo are
// defined with the vector and rotator types).
// Leaves out: SIMD vector registers, matrix helpers and everything else nothing here calls. All functions are pure and thread-safe except where noted.
#pragma once

#include "Core/CoreTypes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#define UE_PI                   (3.1415926535897932f)
#define UE_DOUBLE_PI            (3.141592653589793238462643383279502884197169399)
#define UE_TWO_PI               (6.28318530717958647692f)
#define UE_DOUBLE_TWO_PI        (6.28318530717958647692528676655900576839433879)
#define UE_HALF_PI              (1.57079632679489661923f)
#define UE_DOUBLE_HALF_PI       (1.57079632679489661923132169163975144209858469)
#define UE_INV_PI               (0.31830988618f)
#define UE_SMALL_NUMBER         (1.e-8f)
#define UE_KINDA_SMALL_NUMBER   (1.e-4f)
#define UE_BIG_NUMBER           (3.4e+38f)
#define UE_DOUBLE_SMALL_NUMBER       (1.e-8)
#define UE_DOUBLE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_DELTA                (0.00001f)
#define UE_THRESH_VECTOR_NORMALIZED (0.01f)
#define UE_THRESH_QUAT_NORMALIZED   (0.01f)

// Short names used throughout gameplay code.
#define SMALL_NUMBER       UE_SMALL_NUMBER
#define KINDA_SMALL_NUMBER UE_KINDA_SMALL_NUMBER
#define BIG_NUMBER         UE_BIG_NUMBER
#define DELTA              UE_DELTA
#define THRESH_VECTOR_NORMALIZED UE_THRESH_VECTOR_NORMALIZED
#define THRESH_QUAT_NORMALIZED   UE_THRESH_QUAT_NORMALIZED

template <typename T> struct TVector;
using FVector = TVector<double>;
struct FRotator;

struct FMath
{
private:
	template <typename T>
	using TIfArithmetic = std::enable_if_t<std::is_arithmetic_v<T>, int>;

	// Mixed-type Min/Max/Clamp take the common type, except between signed and unsigned integers,
	// where the common type would turn -1 into a huge value: those must be cast by the caller.
	template <typename... Ts>
	static constexpr bool bMixedSignIntegers =
		(std::is_integral_v<Ts> && ...) && !((std::is_signed_v<Ts> && ...) || (std::is_unsigned_v<Ts> && ...));

	// Float-to-int conversion that never invokes undefined behaviour: out-of-range values and NaN
	// saturate (NaN gives 0) instead of producing whatever the hardware happens to return.
	template <typename IntType, typename FloatType>
	static constexpr IntType SaturateToInt(FloatType F)
	{
		if (F != F)
		{
			return 0;
		}
		constexpr FloatType Lo = static_cast<FloatType>(std::numeric_limits<IntType>::min());
		constexpr FloatType Hi = static_cast<FloatType>(std::numeric_limits<IntType>::max());
		if (F <= Lo)
		{
			return std::numeric_limits<IntType>::min();
		}
		if (F >= Hi)
		{
			return std::numeric_limits<IntType>::max();
		}
		return static_cast<IntType>(F);
	}

public:
	// ---- min / max / clamp -------------------------------------------------------------------

	template <typename T>
	static constexpr T Abs(const T A) { return A < T(0) ? -A : A; }

	template <typename T>
	static constexpr T Sign(const T A) { return A > T(0) ? T(1) : (A < T(0) ? T(-1) : T(0)); }

	template <typename T>
	static constexpr T Max(const T A, const T B) { return B < A ? A : B; }

	template <typename T>
	static constexpr T Min(const T A, const T B) { return A < B ? A : B; }

	// Mixed arithmetic arguments (Max(1, 2.5), Min(Count, int64(3))) take the common type.
	template <typename T, typename U, TIfArithmetic<T> = 0, TIfArithmetic<U> = 0,
		std::enable_if_t<!std::is_same_v<T, U> && !bMixedSignIntegers<T, U>, int> = 0>
	static constexpr std::common_type_t<T, U> Max(const T A, const U B)
	{
		using C = std::common_type_t<T, U>;
		return Max<C>(C(A), C(B));
	}

	template <typename T, typename U, TIfArithmetic<T> = 0, TIfArithmetic<U> = 0,
		std::enable_if_t<!std::is_same_v<T, U> && !bMixedSignIntegers<T, U>, int> = 0>
	static constexpr std::common_type_t<T, U> Min(const T A, const U B)
	{
		using C = std::common_type_t<T, U>;
		return Min<C>(C(A), C(B));
	}

	template <typename T>
	static constexpr T Max3(const T A, const T B, const T C) { return Max(Max(A, B), C); }

	template <typename T>
	static constexpr T Min3(const T A, const T B, const T C) { return Min(Min(A, B), C); }

	template <typename T>
	static constexpr T Clamp(const T X, const T MinValue, const T MaxValue)
	{
		return X < MinValue ? MinValue : (MaxValue < X ? MaxValue : X);
	}

	template <typename T, typename U, typename V, TIfArithmetic<T> = 0, TIfArithmetic<U> = 0, TIfArithmetic<V> = 0,
		std::enable_if_t<!(std::is_same_v<T, U> && std::is_same_v<T, V>) && !bMixedSignIntegers<T, U, V>, int> = 0>
	static constexpr std::common_type_t<T, U, V> Clamp(const T X, const U MinValue, const V MaxValue)
	{
		using C = std::common_type_t<T, U, V>;
		return Clamp<C>(C(X), C(MinValue), C(MaxValue));
	}

	template <typename T>
	static constexpr T Square(const T A) { return A * A; }

	template <typename T>
	static constexpr T Cube(const T A) { return A * A * A; }

	// True when Min <= Test < Max.
	template <typename T, typename U>
	static constexpr bool IsWithin(const T& Test, const U& MinValue, const U& MaxValue)
	{
		return Test >= MinValue && Test < MaxValue;
	}

	// True when Min <= Test <= Max.
	template <typename T, typename U>
	static constexpr bool IsWithinInclusive(const T& Test, const U& MinValue, const U& MaxValue)
	{
		return Test >= MinValue && Test <= MaxValue;
	}

	// ---- powers, roots, trigonometry ---------------------------------------------------------

	static float Sqrt(float V) { return std::sqrt(V); }
	static double Sqrt(double V) { return std::sqrt(V); }
	static float InvSqrt(float V) { return 1.0f / std::sqrt(V); }
	static double InvSqrt(double V) { return 1.0 / std::sqrt(V); }
	static float Pow(float A, float B) { return std::pow(A, B); }
	static double Pow(double A, double B) { return std::pow(A, B); }
	static float Exp(float V) { return std::exp(V); }
	static double Exp(double V) { return std::exp(V); }
	static float Loge(float V) { return std::log(V); }
	static double Loge(double V) { return std::log(V); }
	static float Log2(float V) { return std::log2(V); }
	static double Log2(double V) { return std::log2(V); }

	static float Sin(float V) { return std::sin(V); }
	static double Sin(double V) { return std::sin(V); }
	static float Cos(float V) { return std::cos(V); }
	static double Cos(double V) { return std::cos(V); }
	static float Tan(float V) { return std::tan(V); }
	static double Tan(double V) { return std::tan(V); }
	// Arguments outside [-1, 1] are clamped so that rounding noise in a dot product never gives NaN.
	static float Asin(float V) { return std::asin(Clamp(V, -1.0f, 1.0f)); }
	static double Asin(double V) { return std::asin(Clamp(V, -1.0, 1.0)); }
	static float Acos(float V) { return std::acos(Clamp(V, -1.0f, 1.0f)); }
	static double Acos(double V) { return std::acos(Clamp(V, -1.0, 1.0)); }
	static float Atan(float V) { return std::atan(V); }
	static double Atan(double V) { return std::atan(V); }
	static float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static double Atan2(double Y, double X) { return std::atan2(Y, X); }

	template <typename T>
	static void SinCos(T* ScalarSin, T* ScalarCos, T Value)
	{
		*ScalarSin = std::sin(Value);
		*ScalarCos = std::cos(Value);
	}

	template <typename T>
	static constexpr T DegreesToRadians(const T Deg)
	{
		if constexpr (std::is_same_v<T, float>)
		{
			return Deg * (UE_PI / 180.0f);
		}
		else
		{
			return Deg * (UE_DOUBLE_PI / 180.0);
		}
	}

	template <typename T>
	static constexpr T RadiansToDegrees(const T Rad)
	{
		if constexpr (std::is_same_v<T, float>)
		{
			return Rad * (180.0f / UE_PI);
		}
		else
		{
			return Rad * (180.0 / UE_DOUBLE_PI);
		}
	}

	// ---- comparisons -------------------------------------------------------------------------

	static bool IsNaN(float V) { return std::isnan(V); }
	static bool IsNaN(double V) { return std::isnan(V); }
	static bool IsFinite(float V) { return std::isfinite(V); }
	static bool IsFinite(double V) { return std::isfinite(V); }

	static constexpr bool IsNearlyEqual(float A, float B, float Tolerance = UE_SMALL_NUMBER)
	{
		return Abs(A - B) <= Tolerance;
	}
	static constexpr bool IsNearlyEqual(double A, double B, double Tolerance = UE_DOUBLE_SMALL_NUMBER)
	{
		return Abs(A - B) <= Tolerance;
	}
	static constexpr bool IsNearlyZero(float Value, float Tolerance = UE_SMALL_NUMBER)
	{
		return Abs(Value) <= Tolerance;
	}
	static constexpr bool IsNearlyZero(double Value, double Tolerance = UE_DOUBLE_SMALL_NUMBER)
	{
		return Abs(Value) <= Tolerance;
	}

	template <typename T>
	static constexpr bool IsPowerOfTwo(T Value)
	{
		return Value > 0 && (Value & (Value - 1)) == 0;
	}

	// ---- truncation, floor, ceil -------------------------------------------------------------

	static constexpr int32 TruncToInt32(float F) { return SaturateToInt<int32>(F); }
	static constexpr int32 TruncToInt32(double F) { return SaturateToInt<int32>(F); }
	static constexpr int64 TruncToInt64(double F) { return SaturateToInt<int64>(F); }
	static constexpr int32 TruncToInt(float F) { return TruncToInt32(F); }
	static constexpr int32 TruncToInt(double F) { return TruncToInt32(F); }
	static float TruncToFloat(float F) { return std::trunc(F); }
	static double TruncToDouble(double F) { return std::trunc(F); }
	static double TruncToFloat(double F) { return std::trunc(F); }

	static int32 FloorToInt32(float F) { return SaturateToInt<int32>(std::floor(F)); }
	static int32 FloorToInt32(double F) { return SaturateToInt<int32>(std::floor(F)); }
	static int64 FloorToInt64(double F) { return SaturateToInt<int64>(std::floor(F)); }
	static int32 FloorToInt(float F) { return FloorToInt32(F); }
	static int32 FloorToInt(double F) { return FloorToInt32(F); }
	static float FloorToFloat(float F) { return std::floor(F); }
	static double FloorToDouble(double F) { return std::floor(F); }
	static double FloorToFloat(double F) { return std::floor(F); }

	static int32 CeilToInt32(float F) { return SaturateToInt<int32>(std::ceil(F)); }
	static int32 CeilToInt32(double F) { return SaturateToInt<int32>(std::ceil(F)); }
	static int64 CeilToInt64(double F) { return SaturateToInt<int64>(std::ceil(F)); }
	static int32 CeilToInt(float F) { return CeilToInt32(F); }
	static int32 CeilToInt(double F) { return CeilToInt32(F); }
	static float CeilToFloat(float F) { return std::ceil(F); }
	static double CeilToDouble(double F) { return std::ceil(F); }
	static double CeilToFloat(double F) { return std::ceil(F); }

	// ---- rounding ----------------------------------------------------------------------------

	// Nearest integer, halves towards +infinity (0.5 -> 1, -0.5 -> 0, -1.5 -> -1).
	// Computed as round-to-nearest-even(2F + 0.5) in double, shifted right by one: the exact rule
	// the grid's world-to-tile conversion is defined by, bit for bit. Floats take the same path in
	// double, where 2F + 0.5 is exact (in float it would round the largest float below 0.5 up to 1).
	// Values beyond the int32 range saturate.
	static int32 RoundToInt32(float F)
	{
		return RoundToInt32(double(F));
	}
	static int32 RoundToInt32(double F)
	{
		return ClampToInt32(RoundHalfToEvenInt64(F + F + 0.5) >> 1);
	}
	static int64 RoundToInt64(double F)
	{
		// 2F would leave the int64 range long before F does: use floor(F + 0.5) at that scale,
		// where doubles carry no fraction anyway.
		if (Abs(F) >= 1.0e15)
		{
			return FloorToInt64(F + 0.5);
		}
		return RoundHalfToEvenInt64(F + F + 0.5) >> 1;
	}
	static int32 RoundToInt(float F) { return RoundToInt32(F); }
	static int32 RoundToInt(double F) { return RoundToInt32(F); }
	// The same rule with an integral floating-point result.
	static float RoundToFloat(float F) { return float(RoundToDouble(double(F))); }
	static double RoundToDouble(double F)
	{
		// From 2^52 on every double is integral already (and NaN stays NaN).
		if (!(Abs(F) < 4503599627370496.0))
		{
			return F;
		}
		return double(RoundHalfToEvenInt64(F + F + 0.5) >> 1);
	}
	static double RoundToFloat(double F) { return RoundToDouble(F); }

	// Nearest integral value, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
	template <typename T>
	static T RoundHalfToEven(T F)
	{
		static_assert(std::is_floating_point_v<T>);
		const T Floor = std::floor(F);
		const T Diff = F - Floor; // exact for every finite F
		if (Diff < T(0.5))
		{
			return Floor;
		}
		if (Diff > T(0.5))
		{
			return Floor + T(1);
		}
		if (Diff == T(0.5))
		{
			// A tie: F has a half, so |F| < 2^52 (2^23 in float) and Floor converts to int64 exactly; its lowest bit
			// is its parity. (Every whole-number F reaches here through RoundToInt's 2F + 0.5.)
			return (static_cast<int64>(Floor) & 1) == 0 ? Floor : Floor + T(1);
		}
		// Diff is NaN: F is infinite or NaN, and Floor + 1 is F again.
		return Floor + T(1);
	}

	// Nearest integral value, halves away from zero (2.5 -> 3, -2.5 -> -3).
	template <typename T>
	static T RoundHalfFromZero(T F)
	{
		static_assert(std::is_floating_point_v<T>);
		return std::round(F);
	}

	// Nearest integral value, halves towards zero (2.5 -> 2, -2.5 -> -2).
	template <typename T>
	static T RoundHalfToZero(T F)
	{
		static_assert(std::is_floating_point_v<T>);
		const T Away = std::round(F);
		return (Abs(Away - F) == T(0.5)) ? std::trunc(F) : Away;
	}

	static float RoundFromZero(float F) { return F < 0.0f ? std::floor(F) : std::ceil(F); }
	static double RoundFromZero(double F) { return F < 0.0 ? std::floor(F) : std::ceil(F); }
	static float RoundToZero(float F) { return std::trunc(F); }
	static double RoundToZero(double F) { return std::trunc(F); }

	// Fractional part in [0, 1): Frac(-0.25) == 0.75.
	static float Frac(float V) { return V - std::floor(V); }
	static double Frac(double V) { return V - std::floor(V); }
	// Fractional part keeping the sign: Fractional(-0.25) == -0.25.
	static float Fractional(float V) { return V - std::trunc(V); }
	static double Fractional(double V) { return V - std::trunc(V); }
	// Remainder with the sign of X; a zero divisor gives 0 instead of NaN.
	static float Fmod(float X, float Y) { return Y == 0.0f ? 0.0f : std::fmod(X, Y); }
	static double Fmod(double X, double Y) { return Y == 0.0 ? 0.0 : std::fmod(X, Y); }

	// Snaps to the nearest multiple of Grid (halves up); a grid of 0 leaves the value alone.
	template <typename T>
	static T GridSnap(T Location, T Grid)
	{
		if (Grid == T(0))
		{
			return Location;
		}
		return std::floor((Location + T(0.5) * Grid) / Grid) * Grid;
	}

	template <typename T>
	static constexpr T DivideAndRoundUp(T Dividend, T Divisor)
	{
		return (Dividend + Divisor - 1) / Divisor;
	}

	template <typename T>
	static constexpr T DivideAndRoundDown(T Dividend, T Divisor)
	{
		return Dividend / Divisor;
	}

	// ---- interpolation and ranges ------------------------------------------------------------

	template <typename T, typename U>
	static constexpr T Lerp(const T& A, const T& B, const U& Alpha)
	{
		return static_cast<T>(A + Alpha * (B - A));
	}

	// Easing between A and B over Alpha in [0, 1]: in starts slow (Alpha^Exp), out ends slow, in-out does
	// both with the halfway point at Alpha 0.5.
	template <typename T>
	static T InterpEaseIn(const T& A, const T& B, float Alpha, float Exp)
	{
		return Lerp(A, B, Pow(Alpha, Exp));
	}
	template <typename T>
	static T InterpEaseOut(const T& A, const T& B, float Alpha, float Exp)
	{
		return Lerp(A, B, 1.f - Pow(1.f - Alpha, Exp));
	}
	template <typename T>
	static T InterpEaseInOut(const T& A, const T& B, float Alpha, float Exp)
	{
		const float Eased = Alpha < 0.5f ? 0.5f * Pow(2.f * Alpha, Exp) : 1.f - 0.5f * Pow(2.f * (1.f - Alpha), Exp);
		return Lerp(A, B, Eased);
	}
	// Hermite curve from P0 (tangent T0) to P1 (tangent T1).
	template <typename T, typename U>
	static T CubicInterp(const T& P0, const T& T0, const T& P1, const T& T1, const U& A)
	{
		const U A2 = A * A;
		const U A3 = A2 * A;
		return T((2 * A3 - 3 * A2 + 1) * P0 + (A3 - 2 * A2 + A) * T0 + (A3 - A2) * T1 + (-2 * A3 + 3 * A2) * P1);
	}
	// Moves Current towards Target by the fraction DeltaTime * InterpSpeed of the gap (all of it when
	// that reaches 1); an InterpSpeed of 0 or less jumps to Target.
	static float FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed);
	static FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
	static FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);

	// Where Value lies between Min and Max as a fraction (0 at Min, 1 at Max); a zero-width range
	// answers 1 when Value reaches it and 0 below.
	template <typename T>
	static T GetRangePct(T MinValue, T MaxValue, T Value)
	{
		const T Divisor = MaxValue - MinValue;
		if (IsNearlyZero(Divisor))
		{
			return Value >= MaxValue ? T(1) : T(0);
		}
		return (Value - MinValue) / Divisor;
	}

	template <typename T>
	static T GetMappedRangeValueUnclamped(T InMin, T InMax, T OutMin, T OutMax, T Value)
	{
		return Lerp(OutMin, OutMax, GetRangePct(InMin, InMax, Value));
	}

	template <typename T>
	static T GetMappedRangeValueClamped(T InMin, T InMax, T OutMin, T OutMax, T Value)
	{
		const T Pct = Clamp(GetRangePct(InMin, InMax, Value), T(0), T(1));
		return Lerp(OutMin, OutMax, Pct);
	}

	// Wraps X into [Min, Max): Wrap(370, 0, 360) == 10, Wrap(-10, 0, 360) == 350.
	template <typename T>
	static T Wrap(T X, T MinValue, T MaxValue)
	{
		const T Size = MaxValue - MinValue;
		if (Size == T(0))
		{
			return MaxValue;
		}
		if constexpr (std::is_integral_v<T>)
		{
			T R = (X - MinValue) % Size;
			return (R < 0 ? R + Size : R) + MinValue;
		}
		else
		{
			T R = std::fmod(X - MinValue, Size);
			if (R < T(0))
			{
				R += Size;
			}
			return R + MinValue;
		}
	}

	// Angle in degrees brought into (-180, 180].
	template <typename T>
	static T UnwindDegrees(T A)
	{
		A = std::fmod(A, T(360));
		if (A > T(180))
		{
			A -= T(360);
		}
		else if (A <= T(-180))
		{
			A += T(360);
		}
		return A;
	}

	// Angle in radians brought into (-pi, pi].
	template <typename T>
	static T UnwindRadians(T A)
	{
		const T Pi = static_cast<T>(UE_DOUBLE_PI);
		A = std::fmod(A, T(2) * Pi);
		if (A > Pi)
		{
			A -= T(2) * Pi;
		}
		else if (A <= -Pi)
		{
			A += T(2) * Pi;
		}
		return A;
	}

	// Shortest signed turn in degrees from A1 to A2, in (-180, 180].
	template <typename T>
	static T FindDeltaAngleDegrees(T A1, T A2)
	{
		return UnwindDegrees(A2 - A1);
	}

	// Clamps an angle in degrees to the arc from MinAngle to MaxAngle (measured counter-clockwise),
	// taking the nearer end when the angle lies outside it. Returns a value in (-180, 180].
	template <typename T>
	static T ClampAngle(T AngleDegrees, T MinAngleDegrees, T MaxAngleDegrees)
	{
		const T MaxDelta = Wrap(MaxAngleDegrees - MinAngleDegrees, T(0), T(360)) * T(0.5);
		const T RangeCenter = Wrap(MinAngleDegrees + MaxDelta, T(0), T(360));
		const T DeltaFromCenter = UnwindDegrees(AngleDegrees - RangeCenter);
		if (DeltaFromCenter > MaxDelta)
		{
			return UnwindDegrees(RangeCenter + MaxDelta);
		}
		if (DeltaFromCenter < -MaxDelta)
		{
			return UnwindDegrees(RangeCenter - MaxDelta);
		}
		return UnwindDegrees(AngleDegrees);
	}

	// ---- noise -------------------------------------------------------------------------------

	// Gradient (Perlin) noise in the plane; 0 at every integer lattice point, continuous with
	// continuous first and second derivatives, and within [-1, 1]. Same value on every machine.
	static float PerlinNoise2D(double X, double Y);

	// ---- process-wide random numbers -----------------------------------------------------------
	//
	// One generator shared by the whole process behind a lock, in the manner of the C runtime's
	// rand(). For reproducible sequences use FRandomStream instead.

	// Reseeds the shared generator.
	static void RandInit(int32 Seed);
	// Uniform integer in [0, 32767] on every platform.
	static int32 Rand();
	// Uniform float in [0, 1], both ends included: Rand() / 32767.
	static float FRand();
	// Uniform integer in [0, A - 1]; 0 when A <= 0 (and no number is drawn then).
	static int32 RandHelper(int32 A);
	// Uniform integer in [Min, Max], both included; Min when Max < Min.
	static int32 RandRange(int32 MinValue, int32 MaxValue);
	static float FRandRange(float MinValue, float MaxValue);
	static double FRandRange(double MinValue, double MaxValue);
	static float RandRange(float MinValue, float MaxValue) { return FRandRange(MinValue, MaxValue); }
	static double RandRange(double MinValue, double MaxValue) { return FRandRange(MinValue, MaxValue); }
	static bool RandBool() { return (Rand() & 1) != 0; }
	// Uniformly distributed unit vector.
	static FVector VRand();

private:
	static constexpr int32 ClampToInt32(int64 V)
	{
		return static_cast<int32>(Clamp<int64>(V, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
	}

	// Nearest integer with ties to even, in int64, for any finite argument that fits.
	template <typename T>
	static int64 RoundHalfToEvenInt64(T F)
	{
		return SaturateToInt<int64>(RoundHalfToEven(F));
	}
};
