/*
 * Three views of the one class default object of the localization settings: Get answers null when
 * it is not valid, while GetRef and the writable GetRefUnsafe check for that and hand out a
 * reference.
 */
#include "KestruneGame/Localization/GX_LocalizationDeveloperSettings.h"

#include "Core/Misc/AssertionMacros.h"

const UGX_LocalizationDeveloperSettings* UGX_LocalizationDeveloperSettings::Get()
{
	const UGX_LocalizationDeveloperSettings* Settings = GetDefault<UGX_LocalizationDeveloperSettings>();
	return IsValid(Settings) ? Settings : nullptr;
}

const UGX_LocalizationDeveloperSettings& UGX_LocalizationDeveloperSettings::GetRef()
{
	const UGX_LocalizationDeveloperSettings* Settings = Get();
	check(Settings != nullptr);
	return *Settings;
}

UGX_LocalizationDeveloperSettings& UGX_LocalizationDeveloperSettings::GetRefUnsafe()
{
	UGX_LocalizationDeveloperSettings* Settings = GetMutableDefault<UGX_LocalizationDeveloperSettings>();
	check(IsValid(Settings));
	return *Settings;
}
