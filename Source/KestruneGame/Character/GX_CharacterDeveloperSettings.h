// UGX_CharacterDeveloperSettings ("Kestrune Character Settings", game config): where the identity code
// finds its identity collection and its gnome and orvel name tables. All empty until configured.
#pragma once

#include "Engine/Settings/DeveloperSettings.h"
#include "Object/UObject/SoftObjectPtr.h"

class UGX_CharacterDeveloperSettings : public UDeveloperSettings
{
	KCLASS(UGX_CharacterDeveloperSettings, UDeveloperSettings, KCLASS_CONFIG(Game),
		KCLASS_META("DisplayName", "Kestrune Character Settings"),
		KPROPERTY(OrvelIdentityDataCollection, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(GnomeNames, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(OrvelNames, CPF_Config | CPF_Edit | CPF_BlueprintVisible))

public:
	UGX_CharacterDeveloperSettings() = default;

	// Category "Character Identity": the identity collection (an identity-collection asset).
	TSoftObjectPtr<UObject> OrvelIdentityDataCollection;
	// Category "Character Identity|Names": the string tables of gnome and orvel names.
	TSoftObjectPtr<UObject> GnomeNames;
	TSoftObjectPtr<UObject> OrvelNames;

	// The default object; never null.
	static const UGX_CharacterDeveloperSettings* Get() { return GetDefault<UGX_CharacterDeveloperSettings>(); }

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
};
