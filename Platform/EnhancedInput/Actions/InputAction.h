// UInputAction: one thing a player can do (move, look, jump), as a content asset (JSON under
// Content/, see ContentLoader.h):
//     { "$Class": "/Script/EnhancedInput.InputAction", "ValueType": "Axis2D",
//       "Triggers": [{"$Class": "/Script/EnhancedInput.InputTriggerHold", "HoldTimeThreshold": 0.5}],
//       "Modifiers": [{"$Class": "/Script/EnhancedInput.InputModifierDeadZone"}],
//       "PlayerMappableKeySettings": {"Name": "Jump", "DisplayName": "Jump", "DisplayCategory": "Movement"} }
// Keys reach it through mapping contexts (InputMappingContext.h). Its value each frame is of
// ValueType: the mapped keys' values after their modifiers, the largest one when several keys are
// held, converted to ValueType and passed through the action's own modifiers (a value whose type
// the modifiers changed is converted back to ValueType for the bindings).
// An asset naming an unknown value type, trigger or modifier class is refused at load, the error
// naming the asset and the field.
//
// Leaves out: accumulation behaviours other than "largest value", value injection, debug keys.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "Engine/Assets/DataAsset.h"
#include "EnhancedInput/Actions/InputActionValue.h"

class UInputModifier;
class UInputTrigger;

// How a player-mappable action shows up in key rebinding.
class UPlayerMappableKeySettings : public UObject
{
	KCLASS(UPlayerMappableKeySettings, UObject, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(Name, CPF_Edit),
		KPROPERTY(DisplayName, CPF_Edit), KPROPERTY(DisplayCategory, CPF_Edit))

public:
	UPlayerMappableKeySettings() = default;

	// The mapping name that key profiles keep the player's keys under; unique per action.
	FName Name;
	FText DisplayName;
	FText DisplayCategory;
};

class UInputAction : public UDataAsset
{
	KCLASS_DECLARE(UInputAction, UDataAsset)

public:
	UInputAction() = default;

	FText ActionDescription;
	// Keys this action is mapped to are taken from lower-priority mapping contexts.
	bool bConsumeInput = true;
	EInputActionValueType ValueType = EInputActionValueType::Boolean;
	TArray<UInputTrigger*> Triggers;
	TArray<UInputModifier*> Modifiers;
	// Set when players may remap the action's keys.
	UPlayerMappableKeySettings* PlayerMappableKeySettings = nullptr;

	// Whether any trigger can be under way without having triggered (a hold or tap): such an action
	// is shown as one to hold.
	[[nodiscard]] bool HasOngoingTriggers() const;
};
