// UKestruneAISystem: the AI settings ("Kestrune AI System" in the project settings), read from the
// config file KestruneAISystem. They name the navigation component the game mode runs and the path
// follower characters use by default; empty until configured (the code sets no defaults). Shown in
// the settings as "Kestrune" / "Kestrune AI Settings".
#pragma once

#include "Engine/Settings/DeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
#include "Object/UObject/SoftObjectPtr.h"

class UKestruneAISystem : public UDeveloperSettings
{
	KCLASS(UKestruneAISystem, UDeveloperSettings, KCLASS_CONFIG(KestruneAISystem),
		KCLASS_META("DisplayName", "Kestrune AI System"), KCLASS_META("BlueprintType", ""), KCLASS_META("Blueprintable", ""),
		KPROPERTY(SkarnNavigation, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(DefaultPathFollower, CPF_Config | CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UKestruneAISystem() = default;

	// The game-mode navigation component class.
	TSoftClassPtr<UKestruneSkarnNavigation> SkarnNavigation;
	// The path-follower class characters use unless they name their own.
	TSoftClassPtr<UKestrunePathFollower> DefaultPathFollower;

	// The settings object (the class default object, made on first use); never null.
	static UKestruneAISystem* Get() { return GetMutableDefault<UKestruneAISystem>(); }
	static UKestruneAISystem& GetRef() { return *Get(); }

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
	FName GetSectionName() const override { return FName(TEXT("Kestrune AI Settings")); }
};
