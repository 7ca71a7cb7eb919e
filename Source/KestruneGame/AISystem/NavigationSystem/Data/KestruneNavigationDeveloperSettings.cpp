#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"

const UKestruneNavigationDeveloperSettings* UKestruneNavigationDeveloperSettings::Get()
{
	const UKestruneNavigationDeveloperSettings* Settings = GetDefault<UKestruneNavigationDeveloperSettings>();
	return IsValid(Settings) ? Settings : nullptr;
}
