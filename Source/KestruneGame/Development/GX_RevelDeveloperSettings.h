// UGX_RevelDeveloperSettings: the revel settings ("Kestrune Revel Settings" in the project settings,
// category "Kestrune"), read from the config file Revel (section
// [/Script/KestruneGame.GX_RevelDeveloperSettings]); empty until configured.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "Engine/GameFramework/Actor.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SoftObjectPtr.h"

class UGX_RevelDeveloperSettings : public UDeveloperSettings
{
	KCLASS(UGX_RevelDeveloperSettings, UDeveloperSettings, KCLASS_CONFIG(Revel),
		KCLASS_META("DisplayName", "Kestrune Revel Settings"),
		KPROPERTY(RevelActor, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(BehaviorTagToName, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_RevelDeveloperSettings() = default;

	// Category "Revel Actor": the class of the revel subsystem actor, preloaded at start.
	TSoftClassPtr<AActor> RevelActor;
	// Category "Revel Actor": display name of each activity behaviour tag ("Activity" tags).
	TMap<FGameplayTag, FText> BehaviorTagToName;

	static const UGX_RevelDeveloperSettings* Get();
	static const UGX_RevelDeveloperSettings& GetRef();
	static UGX_RevelDeveloperSettings& GetRefUnsafe();

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
	FName GetSectionName() const override { return FName(TEXT("Kestrune Revel Settings")); }
};
