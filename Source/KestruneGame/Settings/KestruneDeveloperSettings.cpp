/*
 * Reads the developer settings from the class default object and hands out the cheat list only
 * while its switch is on.
 */
#include "KestruneGame/Settings/KestruneDeveloperSettings.h"

const UKestruneDeveloperSettings* UKestruneDeveloperSettings::Get()
{
	const UKestruneDeveloperSettings* Settings = GetDefault<UKestruneDeveloperSettings>();
	return IsValid(Settings) ? Settings : nullptr;
}

TArray<FKestruneCheatToRun> UKestruneDeveloperSettings::GetCheatsToRun() const
{
	return EnableCheatsToRun ? CheatsToRun : TArray<FKestruneCheatToRun>();
}
