/*
 * Implements the negate, swizzle and dead-zone modifiers. Each reads the value as three
 * components, changes them and rebuilds a value through the typed constructor, which drops
 * components the chosen type lacks. No state is kept between calls, and the player and frame time
 * are ignored.
 */
#include "EnhancedInput/Actions/InputModifiers.h"

#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

FInputActionValue UInputModifierNegate::ModifyRaw_Implementation(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	const FVector Value = CurrentValue.Get<FVector>();
	const FVector Negated(bX ? -Value.X : Value.X, bY ? -Value.Y : Value.Y, bZ ? -Value.Z : Value.Z);
	// A digital true stays true: -1 on X is normalised back to 1.
	return FInputActionValue(CurrentValue.GetValueType(), Negated);
}

FInputActionValue UInputModifierSwizzleAxis::ModifyRaw_Implementation(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	const FVector V = CurrentValue.Get<FVector>();
	FVector Swizzled = V;
	switch (Order)
	{
		case EInputAxisSwizzle::YXZ:
			Swizzled = FVector(V.Y, V.X, V.Z);
			break;
		case EInputAxisSwizzle::ZYX:
			Swizzled = FVector(V.Z, V.Y, V.X);
			break;
		case EInputAxisSwizzle::XZY:
			Swizzled = FVector(V.X, V.Z, V.Y);
			break;
		case EInputAxisSwizzle::YZX:
			Swizzled = FVector(V.Y, V.Z, V.X);
			break;
		case EInputAxisSwizzle::ZXY:
			Swizzled = FVector(V.Z, V.X, V.Y);
			break;
	}
	// The value must keep the component that moved: widen the type to the highest component used.
	EInputActionValueType Type = CurrentValue.GetValueType();
	if (Type != EInputActionValueType::Boolean)
	{
		// The type can widen but never narrow. Axis1D (0.5, 0, 0) under YXZ becomes (0, 0.5, 0),
		// needs 2 components and comes out as Axis2D.
		const int32 Needed = Swizzled.Z != 0.0 ? 3 : (Swizzled.Y != 0.0 ? 2 : 1);
		Type = EInputActionValueType(std::max(int32(Type), Needed));
	}
	else if (Swizzled.X == 0.0 && (Swizzled.Y != 0.0 || Swizzled.Z != 0.0))
	{
		// Kept as Boolean, a true moved to Y would be put back on X by the constructor.
		Type = Swizzled.Z != 0.0 ? EInputActionValueType::Axis3D : EInputActionValueType::Axis2D;
	}
	return FInputActionValue(Type, Swizzled);
}

namespace
{
	double Rescale(double Magnitude, double Lower, double Upper)
	{
		// Equal or reversed thresholds would divide by zero or flip the scale, so they act as a
		// step at Upper.
		if (Upper <= Lower)
		{
			return Magnitude >= Upper ? 1.0 : 0.0;
		}
		// With thresholds 0.2 and 1.0, a magnitude of 0.6 gives 0.5.
		return std::clamp((Magnitude - Lower) / (Upper - Lower), 0.0, 1.0);
	}
}

FInputActionValue UInputModifierDeadZone::ModifyRaw_Implementation(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
	const EInputActionValueType ValueType = CurrentValue.GetValueType();
	if (ValueType == EInputActionValueType::Boolean)
	{
		return CurrentValue;
	}
	const FVector Value = CurrentValue.Get<FVector>();
	const double Lower = LowerThreshold;
	const double Upper = UpperThreshold;
	if (Type == EDeadZoneType::Axial || ValueType == EInputActionValueType::Axis1D)
	{
		auto Axis = [&](double Component)
		{
			// Rescaling works on the absolute value, so the sign is put back afterwards.
			return std::copysign(Rescale(std::abs(Component), Lower, Upper), Component);
		};
		return FInputActionValue(ValueType, FVector(Axis(Value.X), Axis(Value.Y), Axis(Value.Z)));
	}
	const double Magnitude = Value.Size();
	if (Magnitude <= 0.0)
	{
		return FInputActionValue(ValueType, FVector::ZeroVector);
	}
	// Scaling the whole vector keeps its direction: with 0.2 and 1.0, (0.36, 0.48) has length 0.6
	// and becomes (0.3, 0.4).
	return FInputActionValue(ValueType, Value * (Rescale(Magnitude, Lower, Upper) / Magnitude));
}
