// UGX_EnhancedInputUserSettings: the game's enhanced-input user settings class (named by
// UserSettingsClass in the input configuration); the platform's behaviour unchanged.
#pragma once

#include "EnhancedInput/UserSettings/EnhancedInputUserSettings.h"

class UGX_EnhancedInputUserSettings : public UEnhancedInputUserSettings
{
	KCLASS(UGX_EnhancedInputUserSettings, UEnhancedInputUserSettings)

public:
	UGX_EnhancedInputUserSettings() = default;
};
