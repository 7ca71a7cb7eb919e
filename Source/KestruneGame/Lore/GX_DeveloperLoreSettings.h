// UGX_DeveloperLoreSettings: developer settings to define which lore asset types use which lore widgets
// (config file Game, section [/Script/KestruneGame.GX_DeveloperLoreSettings]); all empty by default.
#pragma once

#include "Engine/Settings/DeveloperSettings.h"
#include "GXCompendium/Lore/GX_LoreWidget.h"
#include "Object/UObject/SoftObjectPtr.h"

class UGX_DeveloperLoreSettings : public UDeveloperSettings
{
	KCLASS(UGX_DeveloperLoreSettings, UDeveloperSettings, KCLASS_CONFIG(Game),
		KCLASS_META("ToolTip", "Developer settings to define which lore asset types use which lore widgets"),
		KPROPERTY(RecipeDataAssetWidget, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(OrvelDataAssetWidget, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(NPCDataAssetWidget, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ResourcesDataAssetWidget, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(StoriesPoemsDataAssetWidget, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(WorldDataAssetWidget, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(OrvelAdditionalDataSlotWidget, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_DeveloperLoreSettings() = default;

	// Category "GX_DeveloperLoreSettings".
	TSoftClassPtr<UGX_LoreWidget> RecipeDataAssetWidget;
	TSoftClassPtr<UGX_LoreWidget> OrvelDataAssetWidget;
	TSoftClassPtr<UGX_LoreWidget> NPCDataAssetWidget;
	TSoftClassPtr<UGX_LoreWidget> ResourcesDataAssetWidget;
	TSoftClassPtr<UGX_LoreWidget> StoriesPoemsDataAssetWidget;
	TSoftClassPtr<UGX_LoreWidget> WorldDataAssetWidget;
	// The extra data slot of a creature entry.
	TSoftClassPtr<UGX_LoreWidget> OrvelAdditionalDataSlotWidget;

	// The class default object, made on first use.
	static const UGX_DeveloperLoreSettings* GetDefaultSettings();
};
