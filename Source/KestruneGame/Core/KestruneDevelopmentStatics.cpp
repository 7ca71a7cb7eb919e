/*
 * Answers development switches by first looking for a live play-in-editor world and only then
 * reading the developer settings.
 */
#include "KestruneGame/Core/KestruneDevelopmentStatics.h"

#include "Engine/World/World.h"
#include "KestruneGame/Settings/KestruneDeveloperSettings.h"
#include "Object/UObject/UObjectGlobals.h"

bool UKestruneDevelopmentStatics::IsPlayingInEditor()
{
	// Every call walks all live worlds, so the answer follows a play session as it starts and
	// ends.
	for (const UWorld* World : GetObjectsOfClass<UWorld>())
	{
		if (World->IsPlayInEditor() && !World->bIsTearingDown)
		{
			return true;
		}
	}
	return false;
}

bool UKestruneDevelopmentStatics::ShouldRunGameFlowInPIE()
{
	if (!IsPlayingInEditor())
	{
		return false;
	}
	const UKestruneDeveloperSettings* Settings = GetDefault<UKestruneDeveloperSettings>();
	return Settings && Settings->TestFullGameFlowInPIE;
}

bool UKestruneDevelopmentStatics::ShouldLoadCosmeticBackgrounds()
{
	if (!IsPlayingInEditor())
	{
		// Outside the editor the setting is not even read, so a forgotten skip cannot affect the
		// game.
		return true;
	}
	const UKestruneDeveloperSettings* Settings = GetDefault<UKestruneDeveloperSettings>();
	return !(Settings && Settings->SkipLoadingCosmeticBackgroundsInPIE);
}
