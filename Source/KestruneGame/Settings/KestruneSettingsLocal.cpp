/*
 * Narrows the engine's game-user settings object to the game's own class.
 */
#include "KestruneGame/Settings/KestruneSettingsLocal.h"

UKestruneSettingsLocal* UKestruneSettingsLocal::Get()
{
	return Cast<UKestruneSettingsLocal>(UGameUserSettings::GetGameUserSettings());
}
