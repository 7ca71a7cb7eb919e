/*
 * Loads, applies and saves one player's settings through the engine's local-player save game.
 */
#include "KestruneGame/Settings/KestruneSettingsShared.h"

#include "Engine/GameFramework/LocalPlayer.h"

UKestruneSettingsShared* UKestruneSettingsShared::LoadOrCreateSettings(const ULocalPlayer* LocalPlayer)
{
	if (!IsValid(LocalPlayer))
	{
		return nullptr;
	}
	UKestruneSettingsShared* Settings = Cast<UKestruneSettingsShared>(
		LoadOrCreateSaveGameForLocalPlayer(UKestruneSettingsShared::StaticClass(), LocalPlayer, SharedSettingsSlotName));
	// The cast gives null for a save of another class, so ApplySettings runs only on real shared
	// settings.
	if (Settings)
	{
		Settings->ApplySettings();
	}
	return Settings;
}

bool UKestruneSettingsShared::SaveSettings()
{
	return SaveGameToSlotForLocalPlayer();
}
