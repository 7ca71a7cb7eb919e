// UGX_GameSettingSettings: the settings screens' project settings (section
// "/Script/KestruneGame.GX_GameSettingSettings" of the game config). InputMappingsToRegister names the
// input mapping contexts whose player-mappable keys every local player's key profiles list
// (registered by UGX_EnhancedInputLocalPlayerSubsystem):
//     +InputMappingsToRegister=(InputMapping="/Game/Input/IMC_Default.IMC_Default")
// Read through the class default object. The settings screens' other settings are not built here.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "Object/UObject/SoftObjectPtr.h"

struct FGX_InputMappingContextAndPriority
{
	KSTRUCT(FGX_InputMappingContextAndPriority, KPROPERTY(InputMapping, CPF_Edit))

	TSoftObjectPtr<UInputMappingContext> InputMapping;

	bool operator==(const FGX_InputMappingContextAndPriority& Other) const { return InputMapping == Other.InputMapping; }
};

class UGX_GameSettingSettings : public UDeveloperSettings
{
	KCLASS(UGX_GameSettingSettings, UDeveloperSettings, KCLASS_CONFIG(Game), KPROPERTY(InputMappingsToRegister, CPF_Config | CPF_Edit))

public:
	UGX_GameSettingSettings() = default;

	TArray<FGX_InputMappingContextAndPriority> InputMappingsToRegister;
};
