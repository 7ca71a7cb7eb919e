// UKestruneSettingsLocal: the game's settings of this machine (the engine's game-user settings
// object, of this class once [/Script/Engine.Engine] GameUserSettingsClassName names it), saved
// under Saved/Config/ in section [/Script/KestruneGame.KestruneSettingsLocal].
// Game thread only.
#pragma once

#include "Engine/GameFramework/GameUserSettings.h"

class UKestruneSettingsLocal : public UGameUserSettings
{
	KCLASS(UKestruneSettingsLocal, UGameUserSettings, KCLASS_CONFIG(GameUserSettings))

public:
	UKestruneSettingsLocal() = default;

	// The engine's game-user settings as this class; null without an engine or when the engine's
	// settings are of another class.
	static UKestruneSettingsLocal* Get();
};
