/*
 * Hands out the class default object of the effect settings; both accessors give mutable access,
 * so a write through either changes the values for all readers.
 */
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"

#include "Core/Misc/AssertionMacros.h"

UKestruneGameplayEffectsSettings* UKestruneGameplayEffectsSettings::Get()
{
	UKestruneGameplayEffectsSettings* Settings = GetMutableDefault<UKestruneGameplayEffectsSettings>();
	return IsValid(Settings) ? Settings : nullptr;
}

UKestruneGameplayEffectsSettings& UKestruneGameplayEffectsSettings::GetRef()
{
	UKestruneGameplayEffectsSettings* Settings = Get();
	check(Settings != nullptr);
	return *Settings;
}
