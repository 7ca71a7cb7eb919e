/*
 * Gives access to the one class default object that holds the revel settings, as a pointer, a
 * checked reference or a writable reference.
 */
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"

#include "Core/Misc/AssertionMacros.h"

const UGX_RevelDeveloperSettings* UGX_RevelDeveloperSettings::Get()
{
	const UGX_RevelDeveloperSettings* Settings = GetDefault<UGX_RevelDeveloperSettings>();
	return IsValid(Settings) ? Settings : nullptr;
}

const UGX_RevelDeveloperSettings& UGX_RevelDeveloperSettings::GetRef()
{
	const UGX_RevelDeveloperSettings* Settings = Get();
	check(Settings != nullptr);
	return *Settings;
}

UGX_RevelDeveloperSettings& UGX_RevelDeveloperSettings::GetRefUnsafe()
{
	// Mutable access to the shared default object: a change made through it is seen by every later
	// reader.
	UGX_RevelDeveloperSettings* Settings = GetMutableDefault<UGX_RevelDeveloperSettings>();
	check(IsValid(Settings));
	return *Settings;
}
