/*
 * Loads the player's shared settings on first request and keeps them, while the local settings are
 * fetched from their own class at each call.
 */
#include "KestruneGame/Player/KestruneLocalPlayer.h"

#include "KestruneGame/Settings/KestruneSettingsLocal.h"
#include "KestruneGame/Settings/KestruneSettingsShared.h"

KCLASS_DEFINE(UKestruneLocalPlayer, KPROPERTY(SharedSettings, CPF_Transient))

UKestruneSettingsLocal* UKestruneLocalPlayer::GetLocalSettings()
{
	return UKestruneSettingsLocal::Get();
}

UKestruneSettingsShared* UKestruneLocalPlayer::GetSharedSettings() const
{
	if (!SharedSettings)
	{
		// A failed load leaves the pointer null, so the next call tries again.
		SharedSettings = UKestruneSettingsShared::LoadOrCreateSettings(this);
	}
	return SharedSettings;
}

void UKestruneLocalPlayer::ReceivedPlayerController(APlayerController* NewController)
{
	Super::ReceivedPlayerController(NewController);
	K2_PlayerControllerReceived(NewController);
}
