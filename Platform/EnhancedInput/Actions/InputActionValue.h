// FInputActionValue: the value of an input action in one frame, of the action's value type: a button
// (digital), one axis, two axes or three axes. The value is kept as three components; a value of a
// smaller type keeps the components it does not have at zero, so reading it as a larger type gives
// zeros there, and reading it as a smaller type drops the extra components.
//
// A digital value reads as true when any component is not zero; as an axis it is 1 or 0.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Core/String/String.h"
#include "Object/UObject/Class.h"

enum class EInputActionValueType : uint8
{
	Boolean,
	Axis1D,
	Axis2D,
	Axis3D,
};
KENUM(EInputActionValueType, EInputActionValueType::Boolean, EInputActionValueType::Axis1D, EInputActionValueType::Axis2D,
	EInputActionValueType::Axis3D)

struct FInputActionValue
{
	KSTRUCT(FInputActionValue)

	FInputActionValue() = default;
	explicit FInputActionValue(bool bValue) : Value(bValue ? 1.0 : 0.0, 0.0, 0.0), ValueType(EInputActionValueType::Boolean) {}
	explicit FInputActionValue(float InValue) : Value(double(InValue), 0.0, 0.0), ValueType(EInputActionValueType::Axis1D) {}
	explicit FInputActionValue(double InValue) : Value(InValue, 0.0, 0.0), ValueType(EInputActionValueType::Axis1D) {}
	explicit FInputActionValue(const FVector2D& InValue) : Value(InValue.X, InValue.Y, 0.0), ValueType(EInputActionValueType::Axis2D) {}
	explicit FInputActionValue(const FVector& InValue) : Value(InValue), ValueType(EInputActionValueType::Axis3D) {}
	// A value of Type from three components: those the type does not have are zeroed (a digital value
	// becomes 1 or 0 on X).
	FInputActionValue(EInputActionValueType Type, const FVector& InValue);

	[[nodiscard]] EInputActionValueType GetValueType() const { return ValueType; }

	template <typename T>
	[[nodiscard]] T Get() const;

	[[nodiscard]] double GetMagnitudeSq() const;
	[[nodiscard]] double GetMagnitude() const;
	[[nodiscard]] bool IsNonZero(double Tolerance = 1e-8) const { return GetMagnitudeSq() >= Tolerance * Tolerance; }
	// Number of axes of the type: 0 for digital.
	[[nodiscard]] static int32 GetValueTypeDim(EInputActionValueType Type);

	// "X=1.000 Y=0.500" and so on, for as many components as the type has ("true"/"false" for digital).
	[[nodiscard]] FString ToString() const;

	bool operator==(const FInputActionValue& Other) const { return ValueType == Other.ValueType && Value == Other.Value; }

	FInputActionValue operator+(const FInputActionValue& Other) const;
	FInputActionValue operator*(double Scale) const { return FInputActionValue(ValueType, Value * Scale); }

private:
	FVector Value = FVector::ZeroVector;
	EInputActionValueType ValueType = EInputActionValueType::Boolean;
};

template <>
inline bool FInputActionValue::Get<bool>() const
{
	return IsNonZero();
}
template <>
inline float FInputActionValue::Get<float>() const
{
	return float(Value.X);
}
template <>
inline double FInputActionValue::Get<double>() const
{
	return Value.X;
}
template <>
inline FVector2D FInputActionValue::Get<FVector2D>() const
{
	return FVector2D(Value.X, Value.Y);
}
template <>
inline FVector FInputActionValue::Get<FVector>() const
{
	return Value;
}
