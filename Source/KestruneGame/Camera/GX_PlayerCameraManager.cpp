/*
 * Starts a five-second interpolation to the default colour scale, and changes nothing when there
 * is no world or settings.
 */
#include "KestruneGame/Camera/GX_PlayerCameraManager.h"

#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"

void AGX_PlayerCameraManager::SetDefaultColorScale()
{
	const UWorld* World = GetWorld();
	const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
	if (Settings)
	{
		SetDesiredColorScale(Settings->DefaultColorScale, 5.f);
	}
}
