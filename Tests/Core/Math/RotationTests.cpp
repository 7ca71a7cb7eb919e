/*
 * Checks that orientations held as FRotator angles, as an FQuat and inside an FTransform agree
 * with each other. Two shared tables feed the tests: vectors to be turned, and rotators that
 * should survive a trip through a quaternion. Rotators are built in the order pitch, yaw, roll, in
 * degrees, and most results are compared with a tolerance because the trigonometry rounds. The
 * transform tests add scale and translation, then inverses and composition. Quaternion and
 * transform products read in opposite orders, which matters when adding cases.
 */
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// The unit axes show sign and axis mix-ups directly, while the last two vectors have unequal
	// components of mixed sign, so a swapped or dropped component changes the result.
	const FVector SampleVectors[] = {
		FVector(1.0, 0.0, 0.0), FVector(0.0, 1.0, 0.0), FVector(0.0, 0.0, 1.0), FVector(3.0, -4.0, 12.0),
		FVector(-0.25, 7.5, -2.0)};

	// Rotations with Pitch inside (-90, 90), Yaw and Roll inside (-180, 180]: the canonical range
	// a quaternion converts back into.
	const FRotator CanonicalRotators[] = {
		FRotator(0.0, 0.0, 0.0), FRotator(10.0, 20.0, 30.0), FRotator(-45.0, 135.0, -60.0),
		FRotator(89.0, -179.0, 179.0), FRotator(-89.5, 180.0, 90.0), FRotator(0.001, -0.002, 0.003),
		FRotator(30.0, -90.0, 180.0)};
}

TEST(Rotator, AxisConventions)
{
	// Yaw turns Forward towards Right, Pitch raises Forward towards Up, Roll lowers Right.
	EXPECT_TRUE(FRotator(0.0, 90.0, 0.0).RotateVector(FVector::ForwardVector).Equals(FVector::RightVector, 1e-12));
	EXPECT_TRUE(FRotator(90.0, 0.0, 0.0).RotateVector(FVector::ForwardVector).Equals(FVector::UpVector, 1e-12));
	EXPECT_TRUE(FRotator(0.0, 0.0, 90.0).RotateVector(FVector::RightVector).Equals(FVector::DownVector, 1e-12));
	EXPECT_TRUE(FRotator(0.0, 0.0, 90.0).RotateVector(FVector::UpVector).Equals(FVector::RightVector, 1e-12));
	// Roll applies first, then Pitch, then Yaw.
	const FRotator R(30.0, 50.0, 70.0);
	const FVector V(1.0, 2.0, 3.0);
	const FVector Stepwise = FRotator(0.0, 50.0, 0.0).RotateVector(
		FRotator(30.0, 0.0, 0.0).RotateVector(FRotator(0.0, 0.0, 70.0).RotateVector(V)));
	EXPECT_TRUE(R.RotateVector(V).Equals(Stepwise, 1e-12));
	for (const FRotator& Rot : CanonicalRotators)
	{
		// Roll turns about the forward axis itself, so Vector() must match the fully rotated
		// forward vector whatever the roll is.
		EXPECT_TRUE(Rot.Vector().Equals(Rot.RotateVector(FVector::ForwardVector), 1e-12)) << *Rot.ToString();
		EXPECT_TRUE(Rot.Quaternion().IsNormalized());
	}
}

TEST(Rotator, NormalizeClampAndCompare)
{
	struct FCase
	{
		double In, Normalized, Clamped;
	};
	// Normalizing maps into (-180, 180], so -180 becomes 180; clamping maps into [0, 360). For
	// example -720.25 leaves -0.25 after whole turns are removed, which clamps to 359.75.
	const FCase Cases[] = {{0.0, 0.0, 0.0}, {180.0, 180.0, 180.0}, {-180.0, 180.0, 180.0}, {190.0, -170.0, 190.0},
		{-190.0, 170.0, 170.0}, {360.0, 0.0, 0.0}, {540.0, 180.0, 180.0}, {-720.25, -0.25, 359.75}};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(FRotator::NormalizeAxis(Case.In), Case.Normalized, 1e-9) << Case.In;
		EXPECT_NEAR(FRotator::ClampAxis(Case.In), Case.Clamped, 1e-9) << Case.In;
	}
	// A tiny negative angle must land inside [0, 360), not on 360.
	const double TinyClamped = FRotator::ClampAxis(-1.0e-15);
	// Doubles just below 360 are about 5.7e-14 apart, so adding 360 to -1e-15 rounds to exactly
	// 360. The result has to be brought back into the half-open range after such an addition.
	EXPECT_GE(TinyClamped, 0.0);
	EXPECT_LT(TinyClamped, 360.0);

	const FRotator R = FRotator(370.0, -190.0, 180.0).GetNormalized();
	EXPECT_NEAR(R.Pitch, 10.0, 1e-9);
	EXPECT_NEAR(R.Yaw, 170.0, 1e-9);
	EXPECT_NEAR(R.Roll, 180.0, 1e-9);
	const FRotator C = FRotator(-10.0, 370.0, -0.5).Clamp();
	EXPECT_NEAR(C.Pitch, 350.0, 1e-9);
	EXPECT_NEAR(C.Yaw, 10.0, 1e-9);
	EXPECT_NEAR(C.Roll, 359.5, 1e-9);

	// Equals compares the angles across the wrap: 179.99 and -180 are 359.99 apart as numbers but
	// only 0.01 degrees as directions. In the next case the gap is 1 degree, beyond the tolerance
	// of 0.1.
	EXPECT_TRUE(FRotator(0.0, 179.99, 0.0).Equals(FRotator(0.0, -180.0, 0.0), 0.1));
	EXPECT_FALSE(FRotator(0.0, 179.0, 0.0).Equals(FRotator(0.0, -180.0, 0.0), 0.1));
	// The zero tests ignore whole turns, while operator== compares the stored angles, so 360 is
	// zero but not equal to ZeroRotator.
	EXPECT_TRUE(FRotator(360.0, -360.0, 720.0).IsNearlyZero());
	EXPECT_TRUE(FRotator(360.0, 0.0, 0.0).IsZero());
	EXPECT_FALSE(FRotator(360.0, 0.0, 0.0) == FRotator::ZeroRotator);
	// Euler vectors hold roll, pitch, yaw in X, Y, Z, so a rotator of pitch 1, yaw 2, roll 3
	// becomes (3, 1, 2).
	EXPECT_EQ(FRotator(1.0, 2.0, 3.0).Euler(), FVector(3.0, 1.0, 2.0));
	EXPECT_EQ(FRotator::MakeFromEuler(FVector(3.0, 1.0, 2.0)), FRotator(1.0, 2.0, 3.0));
}

TEST(Quat, RotatorRoundTripsThroughTheQuaternion)
{
	for (const FRotator& R : CanonicalRotators)
	{
		const FQuat Q = R.Quaternion();
		const FRotator Back = Q.Rotator();
		EXPECT_TRUE(Back.Equals(R, 1e-9)) << *R.ToString() << " came back as " << *Back.ToString();
		EXPECT_TRUE(FQuat(Back).Equals(Q, 1e-12));
		EXPECT_TRUE(FQuat::MakeFromEuler(Q.Euler()).Equals(Q, 1e-12));
	}
	// Outside the canonical range the angles change but the orientation does not.
	const FRotator Wide(100.0, 400.0, -300.0);
	// Pitch 100 goes past vertical, which is the same as pitch 80 with yaw and roll each turned by
	// 180. Yaw 400 becomes -140 and roll -300 becomes -120, giving (80, -140, -120).
	const FRotator Canonical = Wide.Quaternion().Rotator();
	EXPECT_GE(Canonical.Pitch, -90.0);
	EXPECT_LE(Canonical.Pitch, 90.0);
	EXPECT_TRUE(Canonical.Quaternion().Equals(Wide.Quaternion(), 1e-12));
}

// At a pitch of 90 or -90 the roll and yaw axes line up, so the angles are not unique and only
// their combined turn can be recovered. The conversion puts it all into yaw and leaves roll at 0:
// yaw 30 and roll 20 come back as yaw 10 when looking up and yaw 50 when looking down. That is why
// the vectors are compared here and not the angles.
TEST(Quat, StraightUpAndDownKeepTheOrientation)
{
	for (const double Pitch : {90.0, -90.0})
	{
		const FRotator R(Pitch, 30.0, 20.0);
		const FRotator Back = R.Quaternion().Rotator();
		EXPECT_DOUBLE_EQ(Back.Pitch, Pitch);
		EXPECT_EQ(Back.Roll, 0.0);
		for (const FVector& V : SampleVectors)
		{
			EXPECT_TRUE(Back.RotateVector(V).Equals(R.RotateVector(V), 1e-9)) << Pitch << " " << *V.ToString();
		}
	}
}

TEST(Quat, AxisAngleCompositionAndInverse)
{
	const FQuat YawQuarter(FVector::UpVector, UE_DOUBLE_HALF_PI);
	EXPECT_TRUE(YawQuarter.RotateVector(FVector::ForwardVector).Equals(FVector::RightVector, 1e-12));
	EXPECT_TRUE(YawQuarter.Equals(FRotator(0.0, 90.0, 0.0).Quaternion(), 1e-12));
	EXPECT_TRUE((YawQuarter * FVector::ForwardVector).Equals(FVector::RightVector, 1e-12));

	const FQuat A = FRotator(10.0, 20.0, 30.0).Quaternion();
	const FQuat B = FRotator(-40.0, 50.0, -60.0).Quaternion();
	// The axis has length 1 (0.36 + 0.64), as the axis-angle form needs to give a unit quaternion.
	// The angle is in radians.
	const FQuat Axis(FVector(0.0, 0.6, 0.8), 1.234);
	for (const FVector& V : SampleVectors)
	{
		// A * B applies B first.
		EXPECT_TRUE((A * B).RotateVector(V).Equals(A.RotateVector(B.RotateVector(V)), 1e-12));
		EXPECT_TRUE(A.Inverse().RotateVector(A.RotateVector(V)).Equals(V, 1e-12));
		EXPECT_TRUE(A.UnrotateVector(A.RotateVector(V)).Equals(V, 1e-12));
		// RotateAngleAxis takes degrees, unlike the quaternion constructor, hence the conversion.
		EXPECT_TRUE(Axis.RotateVector(V).Equals(V.RotateAngleAxis(FMath::RadiansToDegrees(1.234), FVector(0.0, 0.6, 0.8)), 1e-12));
		EXPECT_DOUBLE_EQ(A.RotateVector(V).Size(), V.Size());
	}
	EXPECT_TRUE((A * A.Inverse()).IsIdentity(1e-12));

	FVector OutAxis;
	double OutAngle = 0.0;
	Axis.ToAxisAndAngle(OutAxis, OutAngle);
	EXPECT_NEAR(OutAngle, 1.234, 1e-12);
	EXPECT_TRUE(OutAxis.Equals(FVector(0.0, 0.6, 0.8), 1e-12));
	// A zero rotation has no axis of its own, so the X axis is returned as a fixed answer.
	EXPECT_EQ(FQuat::Identity.GetRotationAxis(), FVector(1.0, 0.0, 0.0));
	EXPECT_NEAR(FQuat::Identity.AngularDistance(YawQuarter), UE_DOUBLE_HALF_PI, 1e-9);
	EXPECT_NEAR(YawQuarter.AngularDistance(YawQuarter), 0.0, 1e-6);
}

TEST(Quat, EqualityNormalisationAndAxes)
{
	const FQuat Q = FRotator(10.0, 20.0, 30.0).Quaternion();
	// Q and -Q describe the same orientation. Equals accepts either sign, while operator==
	// compares components.
	EXPECT_TRUE(Q.Equals(-Q));
	EXPECT_FALSE(Q == -Q);
	EXPECT_FALSE(Q.Equals(FQuat::Identity));
	EXPECT_TRUE(FQuat().IsIdentity());
	EXPECT_TRUE(FQuat(ForceInit).IsIdentity());
	// The two init tags differ: ForceInit gives the identity, ForceInitToZero four zeros, which is
	// not a rotation.
	EXPECT_EQ(FQuat(ForceInitToZero).SizeSquared(), 0.0);

	FQuat Scaled = Q * 3.0;
	EXPECT_FALSE(Scaled.IsNormalized());
	Scaled.Normalize();
	EXPECT_TRUE(Scaled.Equals(Q, 1e-12));
	// The squared size is only 1e-12, too small to divide by, so Normalize falls back to the
	// identity. FVector::Normalize instead leaves such a value unchanged.
	FQuat Degenerate(0.0, 0.0, 0.0, 1.0e-6);
	Degenerate.Normalize();
	EXPECT_EQ(Degenerate, FQuat::Identity);

	const FRotator R(0.0, 90.0, 0.0);
	EXPECT_TRUE(R.Quaternion().GetForwardVector().Equals(FVector::RightVector, 1e-12));
	EXPECT_TRUE(R.Quaternion().GetRightVector().Equals(FVector::BackwardVector, 1e-12));
	EXPECT_TRUE(R.Quaternion().GetUpVector().Equals(FVector::UpVector, 1e-12));
	// Inverting a rotator is more than negating its angles, because the three turns must also be
	// undone in reverse order. It is therefore checked against the quaternion inverse.
	EXPECT_TRUE(FRotator(10.0, 20.0, 30.0).GetInverse().Quaternion().Equals(Q.Inverse(), 1e-12));
	EXPECT_EQ(std::string(*FQuat::Identity.ToString()), "X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000");
	EXPECT_EQ(std::string(*FRotator(1.0, -2.0, 3.5).ToString()), "P=1.000000 Y=-2.000000 R=3.500000");
}

TEST(Transform, AppliesScaleThenRotationThenTranslation)
{
	const FTransform T(FRotator(0.0, 90.0, 0.0), FVector(100.0, 0.0, 0.0), FVector(2.0, 3.0, 1.0));
	// (1, 1, 1) scaled to (2, 3, 1), turned 90 degrees to (-3, 2, 1), moved to (97, 2, 1).
	EXPECT_TRUE(T.TransformPosition(FVector(1.0)).Equals(FVector(97.0, 2.0, 1.0), 1e-9));
	EXPECT_TRUE(T.TransformVector(FVector(1.0)).Equals(FVector(-3.0, 2.0, 1.0), 1e-9));
	// Without scale, (1, 1, 1) turns to (-1, 1, 1) and then moves to (99, 1, 1). The vector forms
	// leave out the translation.
	EXPECT_TRUE(T.TransformPositionNoScale(FVector(1.0)).Equals(FVector(99.0, 1.0, 1.0), 1e-9));
	EXPECT_TRUE(T.TransformVectorNoScale(FVector(1.0)).Equals(FVector(-1.0, 1.0, 1.0), 1e-9));
	EXPECT_EQ(T.GetLocation(), FVector(100.0, 0.0, 0.0));
	EXPECT_NEAR(T.Rotator().Yaw, 90.0, 1e-9);
	EXPECT_TRUE(FTransform::Identity.TransformPosition(FVector(1.0, 2.0, 3.0)) == FVector(1.0, 2.0, 3.0));
}

TEST(Transform, InversesUndoTheTransform)
{
	// No case mixes a rotation with unequal scale axes. Undoing such a transform needs the scale
	// after the rotation, which a scale, rotate, translate transform cannot hold in general, so
	// Inverse() could not be exact for it.
	const FTransform Cases[] = {
		FTransform(FRotator(10.0, 20.0, 30.0), FVector(5.0, -6.0, 7.0), FVector(2.0)),
		FTransform(FQuat::Identity, FVector(1.0, 2.0, 3.0), FVector(2.0, 0.5, 4.0)),
		FTransform(FRotator(-80.0, 170.0, -5.0), FVector(-1000.0, 0.0, 25.0)),
	};
	for (const FTransform& T : Cases)
	{
		for (const FVector& V : SampleVectors)
		{
			EXPECT_TRUE(T.InverseTransformPosition(T.TransformPosition(V)).Equals(V, 1e-9)) << *T.ToString();
			EXPECT_TRUE(T.InverseTransformVector(T.TransformVector(V)).Equals(V, 1e-9)) << *T.ToString();
			EXPECT_TRUE(T.Inverse().TransformPosition(T.TransformPosition(V)).Equals(V, 1e-9)) << *T.ToString();
			EXPECT_TRUE(T.InverseTransformPositionNoScale(T.TransformPositionNoScale(V)).Equals(V, 1e-9));
		}
		EXPECT_TRUE(T.InverseTransformRotation(T.TransformRotation(FQuat(FVector::UpVector, 0.3))).Equals(FQuat(FVector::UpVector, 0.3), 1e-12));
	}
	// A zero scale axis maps to zero on the way back instead of producing infinities.
	const FTransform Flat(FQuat::Identity, FVector(0.0), FVector(1.0, 1.0, 0.0));
	// Z was flattened by the zero scale and cannot be recovered, so 3 comes back as 0, while X and
	// Y pass through unchanged.
	const FVector Back = Flat.InverseTransformPosition(FVector(1.0, 2.0, 3.0));
	EXPECT_FALSE(Back.ContainsNaN());
	EXPECT_EQ(Back, FVector(1.0, 2.0, 0.0));
}

TEST(Transform, CompositionAppliesTheLeftOperandFirst)
{
	const FTransform Child(FRotator(0.0, 45.0, 10.0), FVector(10.0, 0.0, 0.0), FVector(0.5));
	const FTransform Parent(FRotator(20.0, -30.0, 0.0), FVector(0.0, 100.0, -5.0), FVector(3.0));
	// Child acts first here, the reverse of quaternion products. The origin goes to (10, 0, 0)
	// through Child; Parent scales that to (30, 0, 0), turns it and moves it to about (24.4, 85.9,
	// 5.3). Both scales are uniform, so one transform can hold the product exactly up to rounding.
	const FTransform World = Child * Parent;
	for (const FVector& V : SampleVectors)
	{
		EXPECT_TRUE(World.TransformPosition(V).Equals(Parent.TransformPosition(Child.TransformPosition(V)), 1e-9));
	}
	// The relative transform is the one that gives World again when multiplied by Parent on the
	// right, so it must be Child.
	const FTransform Relative = World.GetRelativeTransform(Parent);
	EXPECT_TRUE(Relative.Equals(Child, 1e-9)) << *Relative.ToString() << " vs " << *Child.ToString();
	EXPECT_TRUE((Parent * Parent.Inverse()).Equals(FTransform::Identity, 1e-9));
	FTransform Accumulated = Child;
	Accumulated *= Parent;
	EXPECT_TRUE(Accumulated.Equals(World, 1e-12));
	// The text holds translation, rotation and scale, parted by bars. A transform built from one
	// vector has only a translation, with no rotation and a scale of 1.
	EXPECT_EQ(std::string(*FTransform(FVector(1.0, 2.0, 3.0)).ToString()),
		"1.000000,2.000000,3.000000|0.000000,0.000000,0.000000|1.000000,1.000000,1.000000");
}
