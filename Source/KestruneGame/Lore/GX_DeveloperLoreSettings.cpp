/*
 * Hands out the class default object as read-only lore settings.
 */
#include "KestruneGame/Lore/GX_DeveloperLoreSettings.h"

const UGX_DeveloperLoreSettings* UGX_DeveloperLoreSettings::GetDefaultSettings()
{
	return GetDefault<UGX_DeveloperLoreSettings>();
}
