// FTransform: scale, then rotation, then translation (double).
//
// TransformPosition(P) = Rotation * (Scale3D * P) + Translation. A * B applies A first, then B
// (a child's relative transform times its parent's world transform gives the child's world
// transform). Provides position, vector and rotation transforms and their inverses, composition,
// the inverse transform, relative transforms, tolerant comparison and text. A non-uniform scale
// combined with a rotation has no exact inverse in this form; Inverse and GetRelativeTransform
// are exact for uniform scales. Leaves out matrix forms and blending.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"

struct FTransform
{
	static const FTransform Identity;

	constexpr FTransform() = default;
	explicit constexpr FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
	explicit constexpr FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
	explicit FTransform(const FRotator& InRotation) : Rotation(InRotation.Quaternion()) {}
	constexpr FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
		: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
	{
	}
	FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
		: Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale3D)
	{
	}

	// ---- access ------------------------------------------------------------------------------

	const FQuat& GetRotation() const { return Rotation; }
	void SetRotation(const FQuat& InRotation) { Rotation = InRotation; }
	FRotator Rotator() const { return Rotation.Rotator(); }
	const FVector& GetTranslation() const { return Translation; }
	void SetTranslation(const FVector& InTranslation) { Translation = InTranslation; }
	FVector GetLocation() const { return Translation; }
	void SetLocation(const FVector& InLocation) { Translation = InLocation; }
	void AddToTranslation(const FVector& Delta) { Translation += Delta; }
	const FVector& GetScale3D() const { return Scale3D; }
	void SetScale3D(const FVector& InScale3D) { Scale3D = InScale3D; }
	void SetComponents(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D)
	{
		Rotation = InRotation;
		Translation = InTranslation;
		Scale3D = InScale3D;
	}
	void SetIdentity() { *this = FTransform(); }

	// Unit axes of the rotation (0 = X, 1 = Y, otherwise Z).
	FVector GetUnitAxis(int32 Axis) const
	{
		return Axis == 0 ? Rotation.GetAxisX() : (Axis == 1 ? Rotation.GetAxisY() : Rotation.GetAxisZ());
	}
	// The rotation's axis scaled by the matching scale component.
	FVector GetScaledAxis(int32 Axis) const { return GetUnitAxis(Axis) * Scale3D[Axis]; }

	// ---- transforming ------------------------------------------------------------------------

	FVector TransformPosition(const FVector& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
	FVector TransformPositionNoScale(const FVector& V) const { return Rotation.RotateVector(V) + Translation; }
	FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
	FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
	FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }

	// Inverse operations. A zero scale component maps that axis to 0 instead of dividing by zero.
	FVector InverseTransformPosition(const FVector& V) const
	{
		return Rotation.UnrotateVector(V - Translation) * SafeScaleReciprocal(Scale3D);
	}
	FVector InverseTransformPositionNoScale(const FVector& V) const { return Rotation.UnrotateVector(V - Translation); }
	FVector InverseTransformVector(const FVector& V) const
	{
		return Rotation.UnrotateVector(V) * SafeScaleReciprocal(Scale3D);
	}
	FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
	FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

	// The transform that undoes this one (exact for uniform scales).
	FTransform Inverse() const
	{
		const FQuat InvRotation = Rotation.Inverse();
		const FVector InvScale = SafeScaleReciprocal(Scale3D);
		const FVector InvTranslation = InvRotation.RotateVector(-Translation) * InvScale;
		return FTransform(InvRotation, InvTranslation, InvScale);
	}

	// This transform first, then Other.
	FTransform operator*(const FTransform& Other) const
	{
		FTransform Result;
		Result.Rotation = Other.Rotation * Rotation;
		Result.Scale3D = Scale3D * Other.Scale3D;
		Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
		return Result;
	}
	FTransform& operator*=(const FTransform& Other)
	{
		*this = *this * Other;
		return *this;
	}

	// This transform expressed relative to Other: Result * Other == *this (exact for uniform scales).
	FTransform GetRelativeTransform(const FTransform& Other) const
	{
		const FVector InvScale = SafeScaleReciprocal(Other.Scale3D);
		const FQuat InvRotation = Other.Rotation.Inverse();
		FTransform Result;
		Result.Rotation = InvRotation * Rotation;
		Result.Scale3D = Scale3D * InvScale;
		Result.Translation = InvRotation.RotateVector(Translation - Other.Translation) * InvScale;
		return Result;
	}

	// ---- comparison and text -----------------------------------------------------------------

	bool Equals(const FTransform& Other, double Tolerance = UE_DOUBLE_KINDA_SMALL_NUMBER) const
	{
		return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) &&
			Scale3D.Equals(Other.Scale3D, Tolerance);
	}
	bool EqualsNoScale(const FTransform& Other, double Tolerance = UE_DOUBLE_KINDA_SMALL_NUMBER) const
	{
		return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance);
	}
	bool ContainsNaN() const { return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN(); }

	// "X,Y,Z|Pitch,Yaw,Roll|SX,SY,SZ"
	FString ToString() const
	{
		const FRotator R = Rotator();
		return FString::Printf(TEXT("%f,%f,%f|%f,%f,%f|%f,%f,%f"), Translation.X, Translation.Y, Translation.Z,
			R.Pitch, R.Yaw, R.Roll, Scale3D.X, Scale3D.Y, Scale3D.Z);
	}

	// Public so that serialisers and reflection can reach the parts directly.
	FQuat Rotation = FQuat::Identity;
	FVector Translation = FVector::ZeroVector;
	FVector Scale3D = FVector::OneVector;

private:
	static FVector SafeScaleReciprocal(const FVector& S)
	{
		return FVector(S.X == 0.0 ? 0.0 : 1.0 / S.X, S.Y == 0.0 ? 0.0 : 1.0 / S.Y, S.Z == 0.0 ? 0.0 : 1.0 / S.Z);
	}
};

inline const FTransform FTransform::Identity{};
