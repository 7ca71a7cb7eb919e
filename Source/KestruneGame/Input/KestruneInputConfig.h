// UKestruneInputConfig: the data asset that pairs gameplay input tags (under "Input") with input
// actions: the native actions that gameplay code binds by hand, and the ability actions bound to the
// abilities whose input tag they carry (UKestruneInputComponent::BindAbilityActions).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Assets/DataAsset.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

struct FKestruneInputAction
{
	KSTRUCT(FKestruneInputAction, KPROPERTY(InputAction, CPF_Edit | CPF_RequiredReference), KPROPERTY(InputTag, CPF_Edit))

	const UInputAction* InputAction = nullptr;
	FGameplayTag InputTag;

	bool operator==(const FKestruneInputAction& Other) const { return InputAction == Other.InputAction && InputTag == Other.InputTag; }
};

class UKestruneInputConfig : public UDataAsset
{
	KCLASS(UKestruneInputConfig, UDataAsset, KPROPERTY(NativeInputActions, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(AbilityInputActions, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UKestruneInputConfig() = default;

	// The action of the first entry with an action whose tag is exactly InputTag; null otherwise, with
	// an error in the log when bLogNotFound.
	const UInputAction* FindNativeInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound = false) const;
	const UInputAction* FindAbilityInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound = false) const;

	TArray<FKestruneInputAction> NativeInputActions;
	TArray<FKestruneInputAction> AbilityInputActions;
};
