// UGX_CharacterPopulationSettings ("Character Population", game config, section
// [/Script/KestruneGame.GX_CharacterPopulationSettings]): how often the population updates, how many
// spawn tries each player gets per update, and the voxel layer that answers the ground and biome queries
// of new characters.
#pragma once

#include "Engine/Settings/DeveloperSettings.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Voxel/Query/VoxelStackLayer.h"

class UGX_CharacterPopulationSettings : public UDeveloperSettings
{
	KCLASS(UGX_CharacterPopulationSettings, UDeveloperSettings, KCLASS_CONFIG(Game), KCLASS_META("DisplayName", "Character Population"),
		KPROPERTY(TickInterval, CPF_Config | CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(MaxQueryTriesPerTick, CPF_Config | CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(Stack, CPF_Config | CPF_Edit | CPF_DisableEditOnInstance), KPROPERTY(Layer, CPF_Config | CPF_Edit | CPF_DisableEditOnInstance))

public:
	UGX_CharacterPopulationSettings() = default;

	// "Time interval in seconds between population processing ticks."
	float TickInterval = 5.f;
	// "Maximum number of spawn queries to perform per tick." (tries per player per population update)
	uint32 MaxQueryTriesPerTick = 5;
	// The stack of the layer queried for spawn heights and biomes (a voxel layer stack), and the layer
	// within it (a voxel layer).
	TSoftObjectPtr<UObject> Stack;
	TSoftObjectPtr<UObject> Layer;

	// The stack layer of Stack and Layer, each loaded when not in memory and kept only when it is of its
	// kind (either may be null: the query then fails).
	FVoxelStackLayer GetVoxelLayer() const;

	static const UGX_CharacterPopulationSettings* Get() { return GetDefault<UGX_CharacterPopulationSettings>(); }
};
