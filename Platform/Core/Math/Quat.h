// FQuat: a rotation as a unit quaternion (double X, Y, Z, W).
//
// A * B is the rotation B followed by A. Rotations about an axis follow the right-hand rule
// (FQuat(UpVector, pi / 2) turns Forward into Right), which matches FRotator's Yaw. Provides
// axis-angle and rotator conversions, rotating and unrotating vectors, the inverse of a unit
// quaternion, the local axes, tolerant comparison (q and -q are the same rotation) and text.
// Leaves out interpolation, matrix forms and swing-twist decomposition.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

struct FQuat
{
	double X = 0;
	double Y = 0;
	double Z = 0;
	double W = 1;

	static const FQuat Identity;

	// The identity rotation.
	constexpr FQuat() = default;
	constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	// ForceInit gives the identity, ForceInitToZero the all-zero quaternion (an accumulator).
	explicit constexpr FQuat(EForceInit ZeroOrNot) : W(ZeroOrNot == ForceInitToZero ? 0.0 : 1.0) {}
	// Rotation of AngleRad radians about the unit vector Axis.
	FQuat(const FVector& Axis, double AngleRad)
	{
		const double HalfAngle = 0.5 * AngleRad;
		const double S = FMath::Sin(HalfAngle);
		X = S * Axis.X;
		Y = S * Axis.Y;
		Z = S * Axis.Z;
		W = FMath::Cos(HalfAngle);
	}
	explicit FQuat(const FRotator& R) { *this = R.Quaternion(); }

	// Composition: (A * B).RotateVector(V) == A.RotateVector(B.RotateVector(V)).
	constexpr FQuat operator*(const FQuat& Q) const
	{
		return FQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y,
			W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
			W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
			W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
	}
	FQuat& operator*=(const FQuat& Q)
	{
		*this = *this * Q;
		return *this;
	}
	FVector operator*(const FVector& V) const { return RotateVector(V); }
	constexpr FQuat operator*(double Scale) const { return FQuat(X * Scale, Y * Scale, Z * Scale, W * Scale); }
	constexpr FQuat operator/(double Scale) const { return FQuat(X / Scale, Y / Scale, Z / Scale, W / Scale); }
	constexpr FQuat operator+(const FQuat& Q) const { return FQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
	constexpr FQuat operator-(const FQuat& Q) const { return FQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
	constexpr FQuat operator-() const { return FQuat(-X, -Y, -Z, -W); }
	FQuat& operator+=(const FQuat& Q) { X += Q.X; Y += Q.Y; Z += Q.Z; W += Q.W; return *this; }
	// 4D dot product.
	constexpr double operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

	// Exact comparison of the components; use Equals to compare rotations.
	constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
	constexpr bool operator!=(const FQuat& Q) const { return !(*this == Q); }

	// Same rotation within Tolerance per component; q and -q count as equal.
	bool Equals(const FQuat& Q, double Tolerance = UE_DOUBLE_KINDA_SMALL_NUMBER) const
	{
		const bool bSame = FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance &&
			FMath::Abs(Z - Q.Z) <= Tolerance && FMath::Abs(W - Q.W) <= Tolerance;
		const bool bNegated = FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance &&
			FMath::Abs(Z + Q.Z) <= Tolerance && FMath::Abs(W + Q.W) <= Tolerance;
		return bSame || bNegated;
	}
	bool IsIdentity(double Tolerance = UE_DOUBLE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
	bool ContainsNaN() const
	{
		return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
	}

	constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	double Size() const { return FMath::Sqrt(SizeSquared()); }
	bool IsNormalized() const { return FMath::Abs(1.0 - SizeSquared()) < UE_THRESH_QUAT_NORMALIZED; }

	// Scales to unit length; a quaternion whose squared size is below Tolerance becomes the identity.
	void Normalize(double Tolerance = UE_DOUBLE_SMALL_NUMBER)
	{
		const double SquareSum = SizeSquared();
		if (SquareSum >= Tolerance)
		{
			const double Len = FMath::Sqrt(SquareSum);
			X /= Len;
			Y /= Len;
			Z /= Len;
			W /= Len;
		}
		else
		{
			*this = Identity;
		}
	}
	FQuat GetNormalized(double Tolerance = UE_DOUBLE_SMALL_NUMBER) const
	{
		FQuat Q = *this;
		Q.Normalize(Tolerance);
		return Q;
	}

	// The inverse of a unit quaternion (its conjugate).
	constexpr FQuat Inverse() const { return FQuat(-X, -Y, -Z, W); }

	FVector RotateVector(const FVector& V) const
	{
		// V' = V + 2w(q x V) + 2 q x (q x V)
		const FVector Q(X, Y, Z);
		const FVector T = (Q ^ V) * 2.0;
		return V + T * W + (Q ^ T);
	}
	FVector UnrotateVector(const FVector& V) const
	{
		const FVector Q(-X, -Y, -Z);
		const FVector T = (Q ^ V) * 2.0;
		return V + T * W + (Q ^ T);
	}

	// Angle of rotation in radians, in [0, 2 pi].
	double GetAngle() const { return 2.0 * FMath::Acos(W); }
	// Unit axis of rotation; ForwardVector for (nearly) no rotation.
	FVector GetRotationAxis() const
	{
		const double S = FMath::Sqrt(FMath::Max(1.0 - W * W, 0.0));
		if (S >= 0.0001)
		{
			return FVector(X / S, Y / S, Z / S);
		}
		return FVector(1.0, 0.0, 0.0);
	}
	void ToAxisAndAngle(FVector& Axis, double& Angle) const
	{
		Angle = GetAngle();
		Axis = GetRotationAxis();
	}
	// Angle in radians of the rotation between the two orientations, in [0, pi].
	double AngularDistance(const FQuat& Q) const
	{
		const double InnerProd = *this | Q;
		return FMath::Acos(2.0 * InnerProd * InnerProd - 1.0);
	}

	FVector GetAxisX() const { return RotateVector(FVector(1.0, 0.0, 0.0)); }
	FVector GetAxisY() const { return RotateVector(FVector(0.0, 1.0, 0.0)); }
	FVector GetAxisZ() const { return RotateVector(FVector(0.0, 0.0, 1.0)); }
	FVector GetForwardVector() const { return GetAxisX(); }
	FVector GetRightVector() const { return GetAxisY(); }
	FVector GetUpVector() const { return GetAxisZ(); }
	FVector Vector() const { return GetAxisX(); }

	// Pitch in [-90, 90], Yaw and Roll in (-180, 180]. Straight up or down (where only Yaw - Roll
	// or Yaw + Roll is determined) the roll is reported as 0 and the yaw carries the turn.
	FRotator Rotator() const
	{
		const double Xx = 1.0 - 2.0 * (Y * Y + Z * Z);
		const double Xy = 2.0 * (X * Y + W * Z);
		const double Xz = 2.0 * (X * Z - W * Y);
		const double CosPitch = FMath::Sqrt(Xx * Xx + Xy * Xy);
		const double PitchDeg = FMath::RadiansToDegrees(FMath::Atan2(Xz, CosPitch));
		const double Yx = 2.0 * (X * Y - W * Z);
		const double Yy = 1.0 - 2.0 * (X * X + Z * Z);
		if (CosPitch < 1.0e-7)
		{
			const double YawDeg = FMath::RadiansToDegrees(FMath::Atan2(-Yx, Yy));
			return FRotator(Xz > 0.0 ? 90.0 : -90.0, FRotator::NormalizeAxis(YawDeg), 0.0);
		}
		const double Yz = 2.0 * (Y * Z + W * X);
		const double Zz = 1.0 - 2.0 * (X * X + Y * Y);
		const double YawDeg = FMath::RadiansToDegrees(FMath::Atan2(Xy, Xx));
		const double RollDeg = FMath::RadiansToDegrees(FMath::Atan2(-Yz, Zz));
		return FRotator(PitchDeg, FRotator::NormalizeAxis(YawDeg), FRotator::NormalizeAxis(RollDeg));
	}

	// As (Roll, Pitch, Yaw) in degrees.
	FVector Euler() const { return Rotator().Euler(); }
	static FQuat MakeFromEuler(const FVector& Euler) { return FRotator::MakeFromEuler(Euler).Quaternion(); }
	static FQuat MakeFromRotator(const FRotator& R) { return R.Quaternion(); }

	// "X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000"
	FString ToString() const { return FString::Printf(TEXT("X=%.9f Y=%.9f Z=%.9f W=%.9f"), X, Y, Z, W); }
};

inline constexpr FQuat FQuat::Identity(0, 0, 0, 1);

inline FRotator::FRotator(const FQuat& Quat)
{
	*this = Quat.Rotator();
}

inline FQuat FRotator::Quaternion() const
{
	// Yaw about +Z, then Pitch about -Y and Roll about -X (so that positive Pitch raises the nose
	// and positive Roll lowers the right side), composed as Yaw * Pitch * Roll.
	const double HalfPitch = FMath::DegreesToRadians(FMath::Fmod(Pitch, 360.0)) * 0.5;
	const double HalfYaw = FMath::DegreesToRadians(FMath::Fmod(Yaw, 360.0)) * 0.5;
	const double HalfRoll = FMath::DegreesToRadians(FMath::Fmod(Roll, 360.0)) * 0.5;
	const double SP = FMath::Sin(HalfPitch), CP = FMath::Cos(HalfPitch);
	const double SY = FMath::Sin(HalfYaw), CY = FMath::Cos(HalfYaw);
	const double SR = FMath::Sin(HalfRoll), CR = FMath::Cos(HalfRoll);
	return FQuat(CR * SP * SY - SR * CP * CY,
		-CR * SP * CY - SR * CP * SY,
		CR * CP * SY - SR * SP * CY,
		CR * CP * CY + SR * SP * SY);
}

inline FVector FRotator::RotateVector(const FVector& V) const
{
	return Quaternion().RotateVector(V);
}

inline FVector FRotator::UnrotateVector(const FVector& V) const
{
	return Quaternion().UnrotateVector(V);
}

inline FRotator FRotator::GetInverse() const
{
	return Quaternion().Inverse().Rotator();
}

template <typename T>
FQuat TVector<T>::ToOrientationQuat() const
{
	return Rotation().Quaternion();
}
