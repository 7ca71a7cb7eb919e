// FRotator: an orientation as Pitch, Yaw and Roll in degrees (double).
//
// Conventions (X forward, Y right, Z up): positive Yaw turns Forward towards Right, positive
// Pitch raises Forward towards Up, positive Roll lowers Right towards Down. A rotator applies
// Roll first, then Pitch, then Yaw. Provides conversions to direction vectors and quaternions,
// normalising ((-180, 180]) and clamping ([0, 360)) of the axes, tolerant comparisons and text.
// Leaves out matrix forms and interpolation.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

struct FQuat;

struct FRotator
{
	double Pitch = 0;
	double Yaw = 0;
	double Roll = 0;

	static const FRotator ZeroRotator;

	constexpr FRotator() = default;
	constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
	explicit constexpr FRotator(double InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
	explicit constexpr FRotator(EForceInit) {}
	explicit FRotator(const FQuat& Quat);

	constexpr FRotator operator+(const FRotator& R) const { return FRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
	constexpr FRotator operator-(const FRotator& R) const { return FRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
	constexpr FRotator operator*(double Scale) const { return FRotator(Pitch * Scale, Yaw * Scale, Roll * Scale); }
	constexpr FRotator operator-() const { return FRotator(-Pitch, -Yaw, -Roll); }
	FRotator& operator+=(const FRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
	FRotator& operator-=(const FRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
	FRotator& operator*=(double Scale) { Pitch *= Scale; Yaw *= Scale; Roll *= Scale; return *this; }

	friend constexpr FRotator operator*(double Scale, const FRotator& R) { return R * Scale; }

	// Exact comparison of the stored angles; use Equals to compare orientations.
	constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }

	// True when every axis differs by at most Tolerance degrees, modulo full turns
	// (179.99 and -180 are equal within 0.1).
	bool Equals(const FRotator& R, double Tolerance = UE_DOUBLE_KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance &&
			FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
			FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
	}
	bool IsNearlyZero(double Tolerance = UE_DOUBLE_KINDA_SMALL_NUMBER) const
	{
		return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance &&
			FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
	}
	bool IsZero() const { return ClampAxis(Pitch) == 0.0 && ClampAxis(Yaw) == 0.0 && ClampAxis(Roll) == 0.0; }
	bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

	// Angle brought into [0, 360).
	static double ClampAxis(double Angle)
	{
		Angle = FMath::Fmod(Angle, 360.0);
		if (Angle < 0.0)
		{
			Angle += 360.0;
		}
		// fmod of a tiny negative value plus 360 can round up to 360 itself; + 0.0 folds -0 into 0.
		return Angle >= 360.0 ? 0.0 : Angle + 0.0;
	}

	// Angle brought into (-180, 180].
	static double NormalizeAxis(double Angle)
	{
		Angle = ClampAxis(Angle);
		if (Angle > 180.0)
		{
			Angle -= 360.0;
		}
		return Angle;
	}

	// Axes in (-180, 180].
	void Normalize()
	{
		Pitch = NormalizeAxis(Pitch);
		Yaw = NormalizeAxis(Yaw);
		Roll = NormalizeAxis(Roll);
	}
	FRotator GetNormalized() const
	{
		FRotator R = *this;
		R.Normalize();
		return R;
	}
	// Axes in [0, 360).
	FRotator Clamp() const { return FRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
	FRotator GetDenormalized() const { return Clamp(); }

	// The forward axis of this orientation (unit length).
	FVector Vector() const
	{
		const double P = FMath::DegreesToRadians(Pitch);
		const double Y = FMath::DegreesToRadians(Yaw);
		const double CP = FMath::Cos(P);
		return FVector(CP * FMath::Cos(Y), CP * FMath::Sin(Y), FMath::Sin(P));
	}

	FQuat Quaternion() const;
	FVector RotateVector(const FVector& V) const;
	FVector UnrotateVector(const FVector& V) const;
	// The rotation that undoes this one.
	FRotator GetInverse() const;

	// As (Roll, Pitch, Yaw), the engine's Euler order.
	FVector Euler() const { return FVector(Roll, Pitch, Yaw); }
	static FRotator MakeFromEuler(const FVector& Euler) { return FRotator(Euler.Y, Euler.Z, Euler.X); }

	// "P=10.000000 Y=20.000000 R=30.000000"
	FString ToString() const { return FString::Printf(TEXT("P=%f Y=%f R=%f"), Pitch, Yaw, Roll); }
};

inline constexpr FRotator FRotator::ZeroRotator(0, 0, 0);

template <typename T>
FRotator TVector<T>::Rotation() const
{
	const double DX = double(X);
	const double DY = double(Y);
	const double DZ = double(Z);
	const double YawRad = FMath::Atan2(DY, DX);
	const double PitchRad = FMath::Atan2(DZ, FMath::Sqrt(DX * DX + DY * DY));
	return FRotator(FMath::RadiansToDegrees(PitchRad), FMath::RadiansToDegrees(YawRad), 0.0);
}

template <typename T>
FRotator TVector<T>::ToOrientationRotator() const
{
	return Rotation();
}

#include "Core/Math/Quat.h"
