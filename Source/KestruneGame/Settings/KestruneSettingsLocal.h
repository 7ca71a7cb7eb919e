// UKestruneSettingsLocal: the game's settings of this machine (the engine's game-user settings
// object, of this class once [/Script/Engine.Engine] GameUserSettingsClassName names it), saved
// under Saved/Config/ in section [/Script/KestruneGame.KestruneSettingsLocal].
// Game thread only.
#pragma once

#include "Engine/GameFramework/GameUserSettings.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "Object/UObject/SoftObjectPtr.h"

// A mapping context with the priority to add it at; data for settings and content (nothing in the
// module reads it yet). bRegisterWithSettings: register it with the player's user settings when added.
struct FGX_MappingContextAndPriority
{
	KSTRUCT(FGX_MappingContextAndPriority, KPROPERTY(InputMapping, CPF_Edit), KPROPERTY(Priority, CPF_Edit),
		KPROPERTY(bRegisterWithSettings, CPF_Edit))

	TSoftObjectPtr<UInputMappingContext> InputMapping;
	int32 Priority = 0;
	bool bRegisterWithSettings = true;

	bool operator==(const FGX_MappingContextAndPriority& Other) const
	{
		return InputMapping == Other.InputMapping && Priority == Other.Priority && bRegisterWithSettings == Other.bRegisterWithSettings;
	}
};

class UKestruneSettingsLocal : public UGameUserSettings
{
	KCLASS(UKestruneSettingsLocal, UGameUserSettings, KCLASS_CONFIG(GameUserSettings))

public:
	UKestruneSettingsLocal() = default;

	// The engine's game-user settings as this class; null without an engine or when the engine's
	// settings are of another class.
	static UKestruneSettingsLocal* Get();
};
