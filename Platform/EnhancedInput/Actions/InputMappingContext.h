// UInputMappingContext: a set of key-to-action mappings that a player applies as a whole, with a
// priority, through the local player's enhanced-input subsystem (EnhancedInputSubsystems.h). A
// content asset:
//     { "$Class": "/Script/EnhancedInput.InputMappingContext",
//       "Mappings": [{"Action": "/Game/Input/IA_Move.IA_Move", "Key": "W",
//                     "Modifiers": [{"$Class": "/Script/EnhancedInput.InputModifierSwizzleAxis"}]}] }
// Each mapping has its own triggers and modifiers, evaluated before the action's. A mapping's
// action must load: an asset naming an unknown action, key, trigger or modifier is refused at load,
// the error naming the asset and the field.
//
// Leaves out: per-platform mapping overrides, input-mode filtering.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/Text.h"
#include "Engine/Assets/DataAsset.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"
#include "InputCore/Keys/InputCoreTypes.h"

struct FEnhancedActionKeyMapping
{
	KSTRUCT(FEnhancedActionKeyMapping, KPROPERTY(Action, CPF_Edit | CPF_RequiredReference), KPROPERTY(Key, CPF_Edit),
		KPROPERTY(Triggers, CPF_Edit | CPF_InstancedReference), KPROPERTY(Modifiers, CPF_Edit | CPF_InstancedReference))

	FEnhancedActionKeyMapping() = default;
	FEnhancedActionKeyMapping(const UInputAction* InAction, const FKey& InKey) : Action(InAction), Key(InKey) {}

	const UInputAction* Action = nullptr;
	FKey Key;
	TArray<UInputTrigger*> Triggers;
	TArray<UInputModifier*> Modifiers;

	// The player-mappable name of the mapping: its action's (None when the action is not mappable).
	[[nodiscard]] FName GetMappingName() const;
	[[nodiscard]] bool IsPlayerMappable() const { return !GetMappingName().IsNone(); }

	bool operator==(const FEnhancedActionKeyMapping& Other) const
	{
		return Action == Other.Action && Key == Other.Key && Triggers == Other.Triggers && Modifiers == Other.Modifiers;
	}
};

class UInputMappingContext : public UDataAsset
{
	KCLASS(UInputMappingContext, UDataAsset, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(Mappings, CPF_Edit),
		KPROPERTY(ContextDescription, CPF_Edit))

public:
	UInputMappingContext() = default;

	TArray<FEnhancedActionKeyMapping> Mappings;
	FText ContextDescription;

	[[nodiscard]] const TArray<FEnhancedActionKeyMapping>& GetMappings() const { return Mappings; }
	// Adds a mapping of Key to Action and returns it (for code-built contexts and tests).
	FEnhancedActionKeyMapping& MapKey(const UInputAction* Action, const FKey& Key);
	// Removes every mapping of Key to Action.
	void UnmapKey(const UInputAction* Action, const FKey& Key);
	void UnmapAll() { Mappings.Reset(); }
};
