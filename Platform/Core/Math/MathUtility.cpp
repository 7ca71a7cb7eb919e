/*
 * Implements gradient noise, the process-wide random generator and per-frame interpolation. The
 * noise is a pure function of its coordinates and never touches the generator. Random results here
 * start from Rand, which advances one shared atomic state, so RandInit restarts the sequence for
 * all callers together. The InterpTo functions store nothing: the caller passes the current value
 * back in with each frame's time.
 */
#include "Core/Math/MathUtility.h"

#include "Core/Math/RandomStream.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"

#include <atomic>
#include <random>

namespace
{
	// Ken Perlin's reference permutation of 0..255, repeated so that lookups never wrap.
	constexpr uint8 PerlinPermutation[256] = {
		151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37,
		240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177,
		33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146,
		158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25,
		63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100,
		109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206,
		59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,
		101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246,
		97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192,
		214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114,
		67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180};

	int32 Perm(int32 Index)
	{
		// The mask lets callers pass sums: Perm(Xi) + Yi + 1 can reach 511, which reads entry 255.
		return PerlinPermutation[Index & 255];
	}

	// Quintic fade: zero first and second derivatives at 0 and 1.
	double Fade(double T)
	{
		return T * T * T * (T * (T * 6.0 - 15.0) + 10.0);
	}

	// Dot product of the offset with one of eight lattice gradients.
	double Grad2D(int32 Hash, double X, double Y)
	{
		switch (Hash & 7)
		{
		case 0: return X + Y;
		case 1: return -X + Y;
		case 2: return X - Y;
		case 3: return -X - Y;
		case 4: return X;
		case 5: return -X;
		case 6: return Y;
		default: return -Y;
		}
	}

	// Lattice cell index modulo 256 for any finite coordinate.
	int32 LatticeCell(double Floor)
	{
		// The multiple of 256 is removed while still in double, so a huge coordinate fits the
		// cast. A floor of -1 gives -1 + 256 = 255, continuing the pattern below zero.
		return int32(Floor - 256.0 * std::floor(Floor / 256.0)) & 255;
	}

	// State of the process-wide generator (the classic C runtime's linear congruential one,
	// reading bits 16..30 of the state). Seeded from the system's entropy source at start-up so
	// that runs differ; RandInit makes a run reproducible.
	std::atomic<uint32>& RandState()
	{
		static std::atomic<uint32> State{std::random_device{}()};
		return State;
	}
}

float FMath::PerlinNoise2D(double X, double Y)
{
	// Infinity minus its own floor is NaN, and converting NaN to an integer is undefined, so these
	// inputs stop here.
	if (!std::isfinite(X) || !std::isfinite(Y))
	{
		return 0.0f;
	}
	const double CellX = std::floor(X);
	const double CellY = std::floor(Y);
	const int32 Xi = LatticeCell(CellX);
	const int32 Yi = LatticeCell(CellY);
	const double Xf = X - CellX;
	const double Yf = Y - CellY;
	const double U = Fade(Xf);
	const double V = Fade(Yf);

	// The first letter is the corner's X side and the second its Y side: BA is the corner at (Xi +
	// 1, Yi).
	const int32 AA = Perm(Perm(Xi) + Yi);
	const int32 AB = Perm(Perm(Xi) + Yi + 1);
	const int32 BA = Perm(Perm(Xi + 1) + Yi);
	const int32 BB = Perm(Perm(Xi + 1) + Yi + 1);

	// Each gradient takes the offset from its own corner, hence the - 1.0 on the far sides. At
	// whole coordinates Xf, Yf, U and V are 0, so the noise there is 0.
	const double Bottom = Lerp(Grad2D(AA, Xf, Yf), Grad2D(BA, Xf - 1.0, Yf), U);
	const double Top = Lerp(Grad2D(AB, Xf, Yf - 1.0), Grad2D(BB, Xf - 1.0, Yf - 1.0), U);
	return float(Clamp(Lerp(Bottom, Top, V), -1.0, 1.0));
}

void FMath::RandInit(int32 Seed)
{
	RandState().store(uint32(Seed), std::memory_order_relaxed);
}

int32 FMath::Rand()
{
	std::atomic<uint32>& State = RandState();
	uint32 Old = State.load(std::memory_order_relaxed);
	uint32 Next;
	do
	{
		// A failed exchange reloads Old, so Next is recomputed and two threads cannot both take
		// the same step. After RandInit(0) the state becomes 2531011 and the first draw is 38.
		Next = Old * 214013u + 2531011u;
	} while (!State.compare_exchange_weak(Old, Next, std::memory_order_relaxed));
	return int32((Next >> 16) & 0x7FFFu);
}

float FMath::FRand()
{
	// Both ends are reachable: a draw of 32767 gives exactly 1.
	return float(Rand()) / 32767.0f;
}

int32 FMath::RandHelper(int32 A)
{
	if (A <= 0)
	{
		return 0;
	}
	// The cap handles FRand returning 1: with A = 10 the product is 10, which must become 9.
	return Min(TruncToInt32(FRand() * float(A)), A - 1);
}

int32 FMath::RandRange(int32 MinValue, int32 MaxValue)
{
	// Unsigned arithmetic avoids signed overflow. 3 to 7 gives 5 choices; a count that ends up
	// zero or negative, such as -3 for 7 to 3, makes RandHelper return 0 and the result MinValue.
	const int32 Range = int32(uint32(MaxValue) - uint32(MinValue) + 1u);
	return int32(uint32(MinValue) + uint32(RandHelper(Range)));
}

float FMath::FRandRange(float MinValue, float MaxValue)
{
	return MinValue + (MaxValue - MinValue) * FRand();
}

double FMath::FRandRange(double MinValue, double MaxValue)
{
	return MinValue + (MaxValue - MinValue) * double(FRand());
}

FVector FMath::VRand()
{
	return FRandomStream::UnitVectorFrom([] { return FRand(); });
}

float FMath::FInterpTo(float Current, float Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const float Dist = Target - Current;
	// Each step covers only a fraction of the remaining distance, so a close value snaps to Target
	// to finish.
	if (Dist * Dist < UE_SMALL_NUMBER)
	{
		return Target;
	}
	// From 0 to 10 with DeltaTime 0.1 and speed 5 the steps give 5, then 7.5. The clamp stops a
	// long frame from overshooting.
	return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
}

FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const FVector Dist = Target - Current;
	if (Dist.SizeSquared() < double(UE_KINDA_SMALL_NUMBER))
	{
		return Target;
	}
	return Current + Dist * double(Clamp(DeltaTime * InterpSpeed, 0.f, 1.f));
}

FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
	// Tested before the speed, so a zero-length frame holds the rotation even when InterpSpeed
	// would mean a jump to Target.
	if (DeltaTime == 0.f || Current == Target)
	{
		return Current;
	}
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	// The short way round on every axis.
	const FRotator Delta = (Target - Current).GetNormalized();
	if (Delta.IsNearlyZero(double(UE_KINDA_SMALL_NUMBER)))
	{
		return Target;
	}
	// The sum can leave the normalised range: three quarters of the way from 170 to -170 is 185,
	// which becomes -175.
	return (Current + Delta * double(Clamp(DeltaTime * InterpSpeed, 0.f, 1.f))).GetNormalized();
}
