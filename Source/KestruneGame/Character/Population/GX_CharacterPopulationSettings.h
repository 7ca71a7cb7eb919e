// UGX_CharacterPopulationSettings ("Character Population", game config, section
// [/Script/KestruneGame.GX_CharacterPopulationSettings]): how often the population updates and how many
// spawn tries each player gets per update.
#pragma once

#include "Engine/Settings/DeveloperSettings.h"

class UGX_CharacterPopulationSettings : public UDeveloperSettings
{
	KCLASS(UGX_CharacterPopulationSettings, UDeveloperSettings, KCLASS_CONFIG(Game), KCLASS_META("DisplayName", "Character Population"),
		KPROPERTY(TickInterval, CPF_Config | CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(MaxQueryTriesPerTick, CPF_Config | CPF_Edit | CPF_DisableEditOnInstance))

public:
	UGX_CharacterPopulationSettings() = default;

	// "Time interval in seconds between population processing ticks."
	float TickInterval = 5.f;
	// "Maximum number of spawn queries to perform per tick." (tries per player per population update)
	uint32 MaxQueryTriesPerTick = 5;

	static const UGX_CharacterPopulationSettings* Get() { return GetDefault<UGX_CharacterPopulationSettings>(); }
};
