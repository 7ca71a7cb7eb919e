// UGX_LocalizationDeveloperSettings: the localization data assets that every world loads ("Kestrune
// Localization Settings", category "Kestrune"; config file Localization, section
// [/Script/KestruneGame.GX_LocalizationDeveloperSettings]); empty by default.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "KestruneGame/Localization/GX_LocalizationDataAsset.h"
#include "Object/UObject/SoftObjectPtr.h"

class UGX_LocalizationDeveloperSettings : public UDeveloperSettings
{
	KCLASS(UGX_LocalizationDeveloperSettings, UDeveloperSettings, KCLASS_CONFIG(Localization),
		KCLASS_META("DisplayName", "Kestrune Localization Settings"),
		KPROPERTY(LocalizationDataAssets, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_LocalizationDeveloperSettings() = default;

	// Category "Localization".
	TArray<TSoftObjectPtr<UGX_LocalizationDataAsset>> LocalizationDataAssets;

	// The class default object; null when it is not a valid object of the class.
	static const UGX_LocalizationDeveloperSettings* Get();
	static const UGX_LocalizationDeveloperSettings& GetRef();
	static UGX_LocalizationDeveloperSettings& GetRefUnsafe();

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
	FName GetSectionName() const override { return FName(TEXT("Kestrune Localization Settings")); }
};
