// UKestruneGameplayEffectsSettings: the classes of the common gameplay effects ("Kestrune Gameplay
// Effects" in the project settings, category "Kestrune"), read from the config file
// KestruneGameplayEffectsSettings (section [/Script/KestruneGame.KestruneGameplayEffectsSettings]);
// all empty until configured. The asset manager preloads all nine at start. A reference to a class that is
// no gameplay effect counts as none.
#pragma once

#include "Core/String/Name.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "Object/UObject/SoftObjectPtr.h"

class UKestruneGameplayEffectsSettings : public UDeveloperSettings
{
	KCLASS(UKestruneGameplayEffectsSettings, UDeveloperSettings, KCLASS_CONFIG(KestruneGameplayEffectsSettings),
		KCLASS_META("DisplayName", "Kestrune Gameplay Effects"),
		KPROPERTY(GEModifyStamina, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GEAttackInProgress, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GEDealHealthDamageAttack, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GEDealHealthDamageGeneric, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GEDealStaminaDamage, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GEDealPostureDamage, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GEDealKnockback, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GEClimbingFaster, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(GECharacterTag, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UKestruneGameplayEffectsSettings() = default;

	// Gameplay effect classes.
	TSoftClassPtr<UGameplayEffect> GEModifyStamina;
	TSoftClassPtr<UGameplayEffect> GEAttackInProgress;
	TSoftClassPtr<UGameplayEffect> GEDealHealthDamageAttack;
	TSoftClassPtr<UGameplayEffect> GEDealHealthDamageGeneric;
	TSoftClassPtr<UGameplayEffect> GEDealStaminaDamage;
	TSoftClassPtr<UGameplayEffect> GEDealPostureDamage;
	TSoftClassPtr<UGameplayEffect> GEDealKnockback;
	TSoftClassPtr<UGameplayEffect> GEClimbingFaster;
	// Category "Character".
	TSoftClassPtr<UGameplayEffect> GECharacterTag;

	// The default object, made on first use. Can never be nullptr.
	static UKestruneGameplayEffectsSettings* Get();
	static UKestruneGameplayEffectsSettings& GetRef();

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
};
