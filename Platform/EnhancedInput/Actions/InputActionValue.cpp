/*
 * Builds, measures, prints and adds input values. The typed constructor zeroes the components a
 * type lacks, and addition goes back through it, so lengths can be taken over all three components
 * without checking the type.
 */
#include "EnhancedInput/Actions/InputActionValue.h"

FInputActionValue::FInputActionValue(EInputActionValueType Type, const FVector& InValue) : ValueType(Type)
{
	switch (Type)
	{
		case EInputActionValueType::Boolean:
			// A digital value can come from any component: (0, 0, 1) is stored as (1, 0, 0).
			Value = FVector(InValue.IsNearlyZero(1e-8) ? 0.0 : 1.0, 0.0, 0.0);
			break;
		case EInputActionValueType::Axis1D:
			Value = FVector(InValue.X, 0.0, 0.0);
			break;
		case EInputActionValueType::Axis2D:
			Value = FVector(InValue.X, InValue.Y, 0.0);
			break;
		case EInputActionValueType::Axis3D:
			Value = InValue;
			break;
	}
}

double FInputActionValue::GetMagnitudeSq() const
{
	return Value.SizeSquared();
}

double FInputActionValue::GetMagnitude() const
{
	return Value.Size();
}

int32 FInputActionValue::GetValueTypeDim(EInputActionValueType Type)
{
	// Relies on the enumerator order, Boolean being 0 and Axis3D 3.
	return int32(Type);
}

FString FInputActionValue::ToString() const
{
	switch (ValueType)
	{
		case EInputActionValueType::Boolean:
			return IsNonZero() ? FString(TEXT("true")) : FString(TEXT("false"));
		case EInputActionValueType::Axis1D:
			return FString::Printf(TEXT("%3.3f"), Value.X);
		case EInputActionValueType::Axis2D:
			return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), Value.X, Value.Y);
		case EInputActionValueType::Axis3D:
			break;
	}
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Value.X, Value.Y, Value.Z);
}

FInputActionValue FInputActionValue::operator+(const FInputActionValue& Other) const
{
	// The wider type wins so no component is lost: Axis1D (1, 0, 0) plus Axis2D (0, 1, 0) gives
	// Axis2D (1, 1, 0).
	const EInputActionValueType Larger = int32(Other.ValueType) > int32(ValueType) ? Other.ValueType : ValueType;
	return FInputActionValue(Larger, Value + Other.Value);
}
