// Input modifiers: they change a value before the triggers see it, in the order they are listed (on
// a key mapping first, then on its action). A modifier's output type may differ from its input's
// (a one-axis key can feed a three-axis look modifier); the action's value is of the action's own
// value type in the end (see InputAction.h).
//
// Subclasses override ModifyRaw_Implementation. Like triggers, modifier objects in content are
// templates: each player evaluates copies of its own.
// Leaves out: smoothing, response curves, field-of-view scaling, world/view space conversion.
#pragma once

#include "Core/CoreTypes.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "Object/UObject/Object.h"

class UEnhancedPlayerInput;

class UInputModifier : public UObject
{
	KCLASS(UInputModifier, UObject, KCLASS_FLAGS(CLASS_Abstract))

public:
	UInputModifier() = default;

	// The modified value of CurrentValue for the player. Game thread.
	FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime)
	{
		return ModifyRaw_Implementation(PlayerInput, CurrentValue, DeltaTime);
	}

protected:
	virtual FInputActionValue ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue,
		float DeltaTime)
	{
		return CurrentValue;
	}
};

// Negates the chosen components.
class UInputModifierNegate : public UInputModifier
{
	KCLASS(UInputModifierNegate, UInputModifier, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(bX, CPF_Edit), KPROPERTY(bY, CPF_Edit),
		KPROPERTY(bZ, CPF_Edit))

public:
	UInputModifierNegate() = default;

	bool bX = true;
	bool bY = true;
	bool bZ = true;

protected:
	FInputActionValue ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

enum class EInputAxisSwizzle : uint8
{
	// Y and X swapped: a one-axis key drives Y (forward/back keys of a two-axis move).
	YXZ,
	ZYX,
	XZY,
	YZX,
	ZXY,
};
KENUM(EInputAxisSwizzle, EInputAxisSwizzle::YXZ, EInputAxisSwizzle::ZYX, EInputAxisSwizzle::XZY, EInputAxisSwizzle::YZX,
	EInputAxisSwizzle::ZXY)

// Reorders the components. The value type stays the input's, so a one-axis value swizzled into Y
// comes out as two axes.
class UInputModifierSwizzleAxis : public UInputModifier
{
	KCLASS(UInputModifierSwizzleAxis, UInputModifier, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(Order, CPF_Edit))

public:
	UInputModifierSwizzleAxis() = default;

	EInputAxisSwizzle Order = EInputAxisSwizzle::YXZ;

protected:
	FInputActionValue ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

enum class EDeadZoneType : uint8
{
	// Each component on its own.
	Axial,
	// The length of the value.
	Radial,
};
KENUM(EDeadZoneType, EDeadZoneType::Axial, EDeadZoneType::Radial)

// Values below LowerThreshold become zero; the range up to UpperThreshold is rescaled to 0..1 and
// anything above is 1.
class UInputModifierDeadZone : public UInputModifier
{
	KCLASS(UInputModifierDeadZone, UInputModifier, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(LowerThreshold, CPF_Edit),
		KPROPERTY(UpperThreshold, CPF_Edit), KPROPERTY(Type, CPF_Edit))

public:
	UInputModifierDeadZone() = default;

	float LowerThreshold = 0.2f;
	float UpperThreshold = 1.0f;
	EDeadZoneType Type = EDeadZoneType::Radial;

protected:
	FInputActionValue ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};
