// UKestruneGameplayEffectsSettings: the classes of the common gameplay effects ("Kestrune Gameplay
// Effects" in the project settings, category "Kestrune"), read from the config file
// KestruneGameplayEffectsSettings (section [/Script/KestruneGame.KestruneGameplayEffectsSettings]);
// all empty until configured. The asset manager preloads all nine at start.
#pragma once

#include "Core/String/Name.h"
#include "Engine/Settings/DeveloperSettings.h"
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

	// Gameplay effect classes. The ability layer is not part of this program yet, so the references
	// are typed by UObject; they name effect classes.
	TSoftClassPtr<UObject> GEModifyStamina;
	TSoftClassPtr<UObject> GEAttackInProgress;
	TSoftClassPtr<UObject> GEDealHealthDamageAttack;
	TSoftClassPtr<UObject> GEDealHealthDamageGeneric;
	TSoftClassPtr<UObject> GEDealStaminaDamage;
	TSoftClassPtr<UObject> GEDealPostureDamage;
	TSoftClassPtr<UObject> GEDealKnockback;
	TSoftClassPtr<UObject> GEClimbingFaster;
	// Category "Character".
	TSoftClassPtr<UObject> GECharacterTag;

	// The default object, made on first use. Can never be nullptr.
	static UKestruneGameplayEffectsSettings* Get();
	static UKestruneGameplayEffectsSettings& GetRef();

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
};
