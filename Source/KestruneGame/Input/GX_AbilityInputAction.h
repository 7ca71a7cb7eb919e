// UGX_AbilityInputAction: an input action that carries the input tag (under "Input") of the
// abilities it drives; an ability can be bound to it alone (UKestruneInputComponent::BindAbilityAction).
#pragma once

#include "EnhancedInput/Actions/InputAction.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/DataValidation.h"

class UGX_AbilityInputAction : public UInputAction
{
	KCLASS(UGX_AbilityInputAction, UInputAction, KPROPERTY(InputTag, CPF_Edit | CPF_BlueprintVisible))

public:
	UGX_AbilityInputAction() = default;

	FGameplayTag InputTag;

	// An empty InputTag is an error ("<asset> InputTag must be set"). The result is the base input
	// action's, so the error is reported without refusing the asset.
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;
};
