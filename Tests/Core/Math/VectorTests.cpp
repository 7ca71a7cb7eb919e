/*
 * Checks the float and integer vector types: arithmetic, tolerances, conversions, hashing and
 * text. Most cases pick inputs whose results a double holds exactly, so they use exact equality,
 * and a tolerance appears where roots, division or trigonometry round. Several tests sit close to
 * a threshold on purpose, to pin which quantity is compared and whether the limit itself counts.
 * The hash tests fix exact values for FIntVector and otherwise check only that equal keys agree
 * and the chosen different keys do not.
 */
#include "Core/Math/IntPoint.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Vector, ArithmeticIsComponentWise)
{
	const FVector A(1.0, -2.0, 3.0);
	const FVector B(4.0, 5.0, -6.0);
	EXPECT_EQ(A + B, FVector(5.0, 3.0, -3.0));
	EXPECT_EQ(A - B, FVector(-3.0, -7.0, 9.0));
	EXPECT_EQ(A * B, FVector(4.0, -10.0, -18.0));
	EXPECT_EQ(B / FVector(2.0, 5.0, -3.0), FVector(2.0, 1.0, 2.0));
	EXPECT_EQ(A * 2.0, FVector(2.0, -4.0, 6.0));
	EXPECT_EQ(2 * A, FVector(2.0, -4.0, 6.0));
	EXPECT_EQ(0.5f * A, FVector(0.5, -1.0, 1.5));
	EXPECT_EQ(A / 2.0, FVector(0.5, -1.0, 1.5));
	EXPECT_EQ(A + 1.0, FVector(2.0, -1.0, 4.0));
	EXPECT_EQ(-A, FVector(-1.0, 2.0, -3.0));
	// Traced step by step: (5, 3, -3) after adding B, (10, 6, -6) doubled, (9, 5, -7) less one,
	// and (9, 1, 1) after the division.
	FVector C = A;
	C += B;
	C *= 2.0;
	C -= FVector(1.0);
	C /= FVector(1.0, 5.0, -7.0);
	EXPECT_EQ(C, FVector(9.0, 1.0, 1.0));
	EXPECT_EQ(A[0], 1.0);
	EXPECT_EQ(A[1], -2.0);
	EXPECT_EQ(A[2], 3.0);
}

TEST(Vector, DotAndCrossFollowTheAxes)
{
	// The operator ^ is the cross product and | the dot product. Both bind more loosely than + and
	// == in C++, so mixed expressions need parentheses.
	EXPECT_EQ(FVector::ForwardVector ^ FVector::RightVector, FVector::UpVector);
	EXPECT_EQ(FVector::RightVector ^ FVector::UpVector, FVector::ForwardVector);
	EXPECT_EQ(FVector::UpVector ^ FVector::ForwardVector, FVector::RightVector);
	const FVector A(1.0, 2.0, 3.0);
	const FVector B(-4.0, 0.5, 2.0);
	EXPECT_DOUBLE_EQ(A | B, -4.0 + 1.0 + 6.0);
	EXPECT_DOUBLE_EQ(FVector::DotProduct(A, B), A | B);
	// A cross product is perpendicular to both of its operands, so both dot products must vanish.
	EXPECT_NEAR((A ^ B) | A, 0.0, 1e-12);
	EXPECT_NEAR((A ^ B) | B, 0.0, 1e-12);
	EXPECT_EQ(FVector::CrossProduct(A, B), -(B ^ A));
}

// The tolerance is compared with the squared length, not the length. The default 1e-8 therefore
// cuts off at a length of 1e-4: 0.99e-4 squares to about 0.98e-8 and gives zero, 1.01e-4 squares
// to about 1.02e-8 and is normalized. Likewise a length of 0.1 counts as too small for a tolerance
// of 0.02, since its square is 0.01.
TEST(Vector, SafeNormalThresholdIsOnTheSquaredSize)
{
	struct FCase
	{
		const char* Label;
		FVector In;
		FVector Expected;
	};
	const FCase Cases[] = {
		{"zero", FVector(0.0), FVector::ZeroVector},
		{"squared size just below 1e-8", FVector(0.99e-4, 0.0, 0.0), FVector::ZeroVector},
		{"squared size just above 1e-8", FVector(1.01e-4, 0.0, 0.0), FVector(1.0, 0.0, 0.0)},
		{"unit stays", FVector(0.0, -1.0, 0.0), FVector(0.0, -1.0, 0.0)},
		{"3-4-0", FVector(3.0, 4.0, 0.0), FVector(0.6, 0.8, 0.0)},
		{"negative", FVector(0.0, 0.0, -7.0), FVector(0.0, 0.0, -1.0)},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_TRUE(Case.In.GetSafeNormal().Equals(Case.Expected, 1e-12)) << Case.Label;
	}
	// A tolerance of our own, and a fallback value.
	EXPECT_EQ(FVector(0.1, 0.0, 0.0).GetSafeNormal(0.02), FVector::ZeroVector);
	// The second argument is returned in place of the zero vector when the input is too short to
	// have a direction.
	EXPECT_EQ(FVector(0.0).GetSafeNormal(UE_SMALL_NUMBER, FVector::UpVector), FVector::UpVector);
	// Single precision follows the same rule.
	EXPECT_EQ(FVector3f(0.5e-4f, 0.0f, 0.0f).GetSafeNormal(), FVector3f::ZeroVector);
	EXPECT_TRUE(FVector3f(0.0f, 2.0f, 0.0f).GetSafeNormal().Equals(FVector3f(0.0f, 1.0f, 0.0f), 1e-6f));
}

TEST(Vector, SafeNormal2DIgnoresZ)
{
	EXPECT_TRUE(FVector(3.0, 4.0, 100.0).GetSafeNormal2D().Equals(FVector(0.6, 0.8, 0.0), 1e-12));
	EXPECT_EQ(FVector(0.0, 0.0, 5.0).GetSafeNormal2D(), FVector::ZeroVector);
	EXPECT_EQ(FVector(1.0, 0.0, 5.0).GetSafeNormal2D(), FVector(1.0, 0.0, 0.0));
	// Only X and Y count towards the threshold: their squares add up to 5e-9, below 1e-8, so the
	// large Z does not save the vector.
	EXPECT_EQ(FVector(0.5e-4, 0.5e-4, 9.0).GetSafeNormal2D(), FVector::ZeroVector);
}

TEST(Vector, NormalizeReportsAndLeavesTinyVectorsAlone)
{
	FVector Tiny(1.0e-5, 0.0, 0.0);
	// The squared size of 1e-10 is under the threshold, so the call returns false and the vector
	// keeps its value. Callers that need a unit vector must check the result.
	EXPECT_FALSE(Tiny.Normalize());
	EXPECT_EQ(Tiny, FVector(1.0e-5, 0.0, 0.0));
	FVector Big(0.0, 10.0, 0.0);
	EXPECT_TRUE(Big.Normalize());
	EXPECT_EQ(Big, FVector(0.0, 1.0, 0.0));
	EXPECT_TRUE(Big.IsNormalized());
	EXPECT_TRUE(Big.IsUnit());
	EXPECT_FALSE(FVector(0.0, 1.1, 0.0).IsNormalized());
}

TEST(Vector, NearlyZeroEqualsAndSizes)
{
	// The limit applies to each component and includes the limit itself. This vector has a length
	// of about 1.4e-4 and still passes, because no component exceeds 1e-4.
	EXPECT_TRUE(FVector(1.0e-4, -1.0e-4, 0.0).IsNearlyZero());
	EXPECT_FALSE(FVector(1.1e-4, 0.0, 0.0).IsNearlyZero());
	EXPECT_TRUE(FVector(0.5, 0.0, 0.0).IsNearlyZero(0.5));
	EXPECT_TRUE(FVector(0.0).IsZero());
	// Squaring 1e-300 underflows to 0, so an exact zero test has to look at the components and not
	// at the squared size.
	EXPECT_FALSE(FVector(0.0, 1.0e-300, 0.0).IsZero());
	// The largest difference is 0.00005, inside the default tolerance of 1e-4; the next case
	// differs by 0.0002 and fails.
	EXPECT_TRUE(FVector(1.0, 2.0, 3.0).Equals(FVector(1.00005, 2.0, 2.99995)));
	EXPECT_FALSE(FVector(1.0, 2.0, 3.0).Equals(FVector(1.0002, 2.0, 3.0)));
	EXPECT_NE(FVector(1.0, 2.0, 3.0), FVector(1.0, 2.0, 3.0000001));

	const FVector V(3.0, 4.0, 12.0);
	EXPECT_DOUBLE_EQ(V.Size(), 13.0);
	EXPECT_DOUBLE_EQ(V.SizeSquared(), 169.0);
	EXPECT_DOUBLE_EQ(V.Size2D(), 5.0);
	EXPECT_DOUBLE_EQ(V.SizeSquared2D(), 25.0);
	EXPECT_DOUBLE_EQ(FVector::Dist(FVector(1.0), FVector(1.0) + V), 13.0);
	EXPECT_DOUBLE_EQ(FVector::DistSquared(FVector(0.0), V), 169.0);
	EXPECT_DOUBLE_EQ(FVector::Dist2D(FVector(0.0), V), 5.0);
	EXPECT_DOUBLE_EQ(FVector::DistSquaredXY(FVector(0.0), V), 25.0);
}

TEST(Vector, ComponentHelpersAndClamps)
{
	const FVector V(-3.0, 7.0, 2.0);
	EXPECT_EQ(V.GetAbs(), FVector(3.0, 7.0, 2.0));
	EXPECT_EQ(V.GetMax(), 7.0);
	EXPECT_EQ(V.GetMin(), -3.0);
	// The smallest magnitude among 3, 7 and 2, whereas GetMin keeps the sign and returns -3.
	EXPECT_EQ(V.GetAbsMin(), 2.0);
	EXPECT_EQ(V.ComponentMin(FVector(0.0)), FVector(-3.0, 0.0, 0.0));
	EXPECT_EQ(V.ComponentMax(FVector(0.0)), FVector(0.0, 7.0, 2.0));
	// Zero counts as positive, so a sign vector never holds a 0.
	EXPECT_EQ(FVector(-1.0, 0.0, 2.0).GetSignVector(), FVector(-1.0, 1.0, 1.0));
	EXPECT_EQ(V.BoundToCube(5.0), FVector(-3.0, 5.0, 2.0));
	// Each component goes to the nearest multiple of 100, and the halfway value 150 goes up to
	// 200.
	EXPECT_EQ(FVector(149.0, 150.0, -151.0).GridSnap(100.0), FVector(100.0, 200.0, -200.0));
	EXPECT_TRUE(FVector(30.0, 40.0, 0.0).GetClampedToMaxSize(5.0).Equals(FVector(3.0, 4.0, 0.0), 1e-12));
	EXPECT_EQ(FVector(1.0, 0.0, 0.0).GetClampedToMaxSize(5.0), FVector(1.0, 0.0, 0.0));
	// A limit of zero must give the zero vector and not a division by a tiny length; a vector
	// already within its limit, as in the case above, is returned unchanged.
	EXPECT_EQ(FVector(1.0, 0.0, 0.0).GetClampedToMaxSize(0.0), FVector::ZeroVector);
	// The lower bound stretches short vectors: length 1 becomes 2. A zero vector has no direction
	// to stretch along and stays zero.
	EXPECT_TRUE(FVector(0.0, 1.0, 0.0).GetClampedToSize(2.0, 3.0).Equals(FVector(0.0, 2.0, 0.0), 1e-12));
	EXPECT_EQ(FVector(0.0).GetClampedToSize(2.0, 3.0), FVector::ZeroVector);
	// The dot product 10 over the target's squared size 25 is 0.4, and 0.4 * (5, 0, 0) is (2, 0,
	// 0). A zero target would divide by zero, so the next case expects zero.
	EXPECT_TRUE(FVector(2.0, 2.0, 0.0).ProjectOnTo(FVector(5.0, 0.0, 0.0)).Equals(FVector(2.0, 0.0, 0.0), 1e-12));
	EXPECT_EQ(FVector(2.0, 2.0, 0.0).ProjectOnTo(FVector(0.0)), FVector::ZeroVector);
	EXPECT_TRUE(FVector(1.0).AllComponentsEqual());
	EXPECT_FALSE(FVector(1.0, 1.0, 1.1).AllComponentsEqual());
}

// A direction fixes only pitch and yaw, so roll is expected to be exactly 0. Straight up leaves
// yaw open as well, and 0 is the expected choice. The inputs need not be unit length, which is why
// the way back is compared with the normalized direction.
TEST(Vector, OrientationOfDirections)
{
	struct FCase
	{
		FVector Direction;
		double Pitch, Yaw;
	};
	const FCase Cases[] = {
		{FVector(1.0, 0.0, 0.0), 0.0, 0.0},
		{FVector(0.0, 1.0, 0.0), 0.0, 90.0},
		{FVector(-1.0, 0.0, 0.0), 0.0, 180.0},
		{FVector(0.0, -2.0, 0.0), 0.0, -90.0},
		{FVector(1.0, 1.0, 0.0), 0.0, 45.0},
		{FVector(0.0, 0.0, 3.0), 90.0, 0.0},
		{FVector(1.0, 0.0, -1.0), -45.0, 0.0},
	};
	for (const FCase& Case : Cases)
	{
		const FRotator R = Case.Direction.Rotation();
		EXPECT_NEAR(R.Pitch, Case.Pitch, 1e-9) << *Case.Direction.ToString();
		EXPECT_NEAR(R.Yaw, Case.Yaw, 1e-9) << *Case.Direction.ToString();
		EXPECT_EQ(R.Roll, 0.0);
		// The rotation's forward axis points back along the direction.
		EXPECT_TRUE(R.Vector().Equals(Case.Direction.GetSafeNormal(), 1e-9)) << *Case.Direction.ToString();
		EXPECT_TRUE(Case.Direction.ToOrientationQuat().GetForwardVector().Equals(Case.Direction.GetSafeNormal(), 1e-9));
	}
}

TEST(Vector, RotateAngleAxisUsesTheRightHandRule)
{
	EXPECT_TRUE(FVector::ForwardVector.RotateAngleAxis(90.0, FVector::UpVector).Equals(FVector::RightVector, 1e-12));
	EXPECT_TRUE(FVector::ForwardVector.RotateAngleAxis(90.0, FVector::RightVector).Equals(FVector::DownVector, 1e-12));
	EXPECT_TRUE(FVector(1.0, 2.0, 3.0).RotateAngleAxis(360.0, FVector(0.0, 0.6, 0.8)).Equals(FVector(1.0, 2.0, 3.0), 1e-12));
	// A turn of 120 degrees about the diagonal cycles the axes, X to Y to Z to X. The axis is
	// normalized first because its length would otherwise be the square root of 3.
	const FVector Axis = FVector(1.0, 1.0, 1.0).GetSafeNormal();
	EXPECT_TRUE(FVector::ForwardVector.RotateAngleAxis(120.0, Axis).Equals(FVector::RightVector, 1e-12));
}

TEST(Vector, ConversionsBetweenPrecisionsAndIntegers)
{
	// Integer vectors truncate towards zero.
	EXPECT_EQ(FIntVector(FVector(1.7, -1.7, -0.2)), FIntVector(1, -1, 0));
	// Values beyond the int32 range are held at its ends. A plain C++ cast would be undefined for
	// them.
	EXPECT_EQ(FIntVector(FVector(3.0e10, -3.0e10, 0.0)), FIntVector(MAX_int32, MIN_int32, 0));
	EXPECT_EQ(FVector(FIntVector(-4, 5, 2147483647)), FVector(-4.0, 5.0, 2147483647.0));
	const FVector3f Single(FVector(0.1, 2.0, -3.5));
	EXPECT_EQ(Single, FVector3f(0.1f, 2.0f, -3.5f));
	// Widening does not restore the digits lost in single precision, so the expected X is the
	// double value of 0.1f and not 0.1.
	EXPECT_EQ(FVector(Single), FVector(double(0.1f), 2.0, -3.5));
	EXPECT_EQ(FVector(FVector2D(1.0, 2.0), 3.0), FVector(1.0, 2.0, 3.0));
	EXPECT_EQ(FVector2D(FVector(1.0, 2.0, 3.0)), FVector2D(1.0, 2.0));
	EXPECT_EQ(FIntPoint(FVector2D(-2.9, 2.9)), FIntPoint(-2, 2));
	// IntPoint rounds to the nearest integer with halves going up, so -2.5 gives -2 and 2.5 gives
	// 3. The FIntPoint constructor above truncates instead.
	EXPECT_EQ(FVector2D(-2.5, 2.5).IntPoint(), FIntPoint(-2, 3));
}

TEST(Vector2D, ArithmeticNormalsAndRotation)
{
	const FVector2D A(3.0, 4.0);
	EXPECT_EQ(A + FVector2D(1.0, 1.0), FVector2D(4.0, 5.0));
	EXPECT_EQ(A * 2.0, FVector2D(6.0, 8.0));
	EXPECT_EQ(2.0 * A, FVector2D(6.0, 8.0));
	EXPECT_DOUBLE_EQ(A | FVector2D(1.0, 0.0), 3.0);
	// In two dimensions the cross product is a single number, positive when the second vector lies
	// a quarter turn from X towards Y.
	EXPECT_DOUBLE_EQ(FVector2D(1.0, 0.0) ^ FVector2D(0.0, 1.0), 1.0);
	EXPECT_DOUBLE_EQ(A.Size(), 5.0);
	EXPECT_TRUE(A.GetSafeNormal().Equals(FVector2D(0.6, 0.8), 1e-12));
	EXPECT_EQ(FVector2D(0.5e-4, 0.0).GetSafeNormal(), FVector2D::ZeroVector);
	FVector2D Tiny(1.0e-5, 0.0);
	// Unlike FVector::Normalize, the 2D version sets a vector that is too short to zero.
	Tiny.Normalize();
	EXPECT_EQ(Tiny, FVector2D::ZeroVector);
	EXPECT_TRUE(FVector2D(1.0, 0.0).GetRotated(90.0).Equals(FVector2D(0.0, 1.0), 1e-12));
	EXPECT_DOUBLE_EQ(FVector2D::Distance(FVector2D(1.0, 1.0), FVector2D(4.0, 5.0)), 5.0);
}

TEST(IntVector, ArithmeticAndTruncatingDivision)
{
	const FIntVector A(1, -2, 3);
	EXPECT_EQ(A + FIntVector(1), FIntVector(2, -1, 4));
	EXPECT_EQ(A - FIntVector(1, 1, 1), FIntVector(0, -3, 2));
	EXPECT_EQ(A * 3, FIntVector(3, -6, 9));
	EXPECT_EQ(A * FIntVector(2, 2, -1), FIntVector(2, -4, -3));
	// Division truncates towards zero, so -1 / 16 is 0 and -17 / 16 is -1. Rounding down would
	// give -1 and -2, which matters when cell indices are derived from negative coordinates.
	EXPECT_EQ(FIntVector(-1, -16, -17) / 16, FIntVector(0, -1, -1));
	EXPECT_EQ(-A, FIntVector(-1, 2, -3));
	EXPECT_EQ(A.GetMax(), 3);
	EXPECT_EQ(A.GetMin(), -2);
	EXPECT_EQ(A.GetAbsMax(), 3);
	EXPECT_EQ(A[1], -2);
	EXPECT_DOUBLE_EQ(FIntVector(2, 3, 6).Size(), 7.0);
	// The sum needs 64 bits: twice the square of MAX_int32 is 2^63 - 2^33 + 2, which still fits an
	// int64. A third component of that size would not, hence the 0.
	EXPECT_EQ(FIntVector(MAX_int32, MAX_int32, 0).SizeSquared(), 2 * int64(MAX_int32) * int64(MAX_int32));
	EXPECT_TRUE(FIntVector::ZeroValue.IsZero());
	EXPECT_EQ(FIntVector::NoneValue, FIntVector(INDEX_NONE));
	EXPECT_EQ(FIntPoint(7, -3) / 2, FIntPoint(3, -1));
	EXPECT_EQ(FIntPoint(7, -3) + FIntPoint(1, 1), FIntPoint(8, -2));
	EXPECT_EQ(FIntPoint::NoneValue, FIntPoint(INDEX_NONE, INDEX_NONE));
}

// The expected values fix byte order and component order: (1, 2, 3) and (3, 2, 1) differ. In the
// (-1, 0, 0) case the first four 0xff bytes cancel a register that starts as all ones, the zero
// bytes keep it at 0, and the final complement gives 0xffffffff.
TEST(MathHash, IntVectorHashIsTheLegacyChecksumOfItsBytes)
{
	struct FCase
	{
		FIntVector V;
		uint32 Expected;
	};
	// Values of the checksum (polynomial 0x04C11DB7, MSB first, complemented) over X, Y, Z as
	// little-endian bytes, computed independently.
	const FCase Cases[] = {
		{FIntVector(0, 0, 0), 0xf663abdeu},
		{FIntVector(1, 2, 3), 0x26a14322u},
		{FIntVector(3, 2, 1), 0x9556adf7u},
		{FIntVector(-1, 0, 0), 0xffffffffu},
		{FIntVector(100, -200, 300), 0xa873e4a1u},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(GetTypeHash(Case.V), Case.Expected) << *Case.V.ToString();
	}
}

// A set drops equal hashes, so a size under 27 (3 * 3 * 3) or 9 (3 * 3) means that two neighbours
// collided. The origins at 0 and -1 make the block cross zero, where the sign bits change. Swapped
// coordinates are checked too, since a plain sum or XOR of the parts would make them collide.
TEST(MathHash, NeighbouringIntegerKeysHashApart)
{
	const FIntVector Origins[] = {FIntVector(0, 0, 0), FIntVector(-1, -1, -1), FIntVector(1000, -20, 7)};
	for (const FIntVector& Origin : Origins)
	{
		std::set<uint32> VectorHashes;
		std::set<uint32> PointHashes;
		for (int32 X = -1; X <= 1; ++X)
		{
			for (int32 Y = -1; Y <= 1; ++Y)
			{
				PointHashes.insert(GetTypeHash(FIntPoint(Origin.X + X, Origin.Y + Y)));
				for (int32 Z = -1; Z <= 1; ++Z)
				{
					VectorHashes.insert(GetTypeHash(Origin + FIntVector(X, Y, Z)));
				}
			}
		}
		EXPECT_EQ(VectorHashes.size(), 27u) << *Origin.ToString();
		EXPECT_EQ(PointHashes.size(), 9u) << *Origin.ToString();
	}
	EXPECT_NE(GetTypeHash(FIntPoint(1, 2)), GetTypeHash(FIntPoint(2, 1)));
}

TEST(MathHash, EqualVectorsHashAlike)
{
	EXPECT_EQ(GetTypeHash(FVector(1.5, -2.0, 3.0)), GetTypeHash(FVector(1.5, -2.0, 3.0)));
	// 0.0 and -0.0 compare equal but have different bits, so hashing the raw bytes would break the
	// rule that equal keys hash alike. The sign of zero has to be dropped first.
	EXPECT_EQ(GetTypeHash(FVector(0.0, -0.0, 0.0)), GetTypeHash(FVector(-0.0, 0.0, -0.0)));
	EXPECT_NE(GetTypeHash(FVector(1.0, 2.0, 3.0)), GetTypeHash(FVector(3.0, 2.0, 1.0)));
	EXPECT_NE(GetTypeHash(FVector(1.0, 0.0, 0.0)), GetTypeHash(FVector(0.0, 1.0, 0.0)));
	EXPECT_EQ(GetTypeHash(FVector2D(-0.0, 1.0)), GetTypeHash(FVector2D(0.0, 1.0)));
	EXPECT_NE(GetTypeHash(FVector3f(1.0f, 2.0f, 3.0f)), GetTypeHash(FVector3f(1.0f, 2.0f, 4.0f)));
}

TEST(MathText, ToStringFormats)
{
	struct FCase
	{
		// Holding the text as std::string copies it out of the ToString result and makes EXPECT_EQ
		// compare characters and not pointers.
		std::string Actual;
		const char* Expected;
	};
	// Floating components print three rounded decimals, so 1234.56789 becomes 1234.568; integer
	// components print none.
	const FCase Cases[] = {
		{*FVector(1.0, -2.5, 1234.56789).ToString(), "X=1.000 Y=-2.500 Z=1234.568"},
		{*FVector3f(0.5f, 0.0f, -1.0f).ToString(), "X=0.500 Y=0.000 Z=-1.000"},
		{*FVector2D(3.0, 4.25).ToString(), "X=3.000 Y=4.250"},
		{*FIntVector(1, -2, 3).ToString(), "X=1 Y=-2 Z=3"},
		{*FIntPoint(-7, 8).ToString(), "X=-7 Y=8"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Actual, Case.Expected);
	}
}
