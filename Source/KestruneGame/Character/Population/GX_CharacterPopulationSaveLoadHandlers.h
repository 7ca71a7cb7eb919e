// The population's part in saving and loading (registered for the population subsystem and for the
// population managers when the module registers its types).
//
// UGX_CharacterPopulation_SaveLoadHandler: after the subsystem's managers were loaded, starts the
// population again (InitializeCharacterPopulation, which starts the update of the restored managers).
// UGX_CharacterPopulationManager_SaveLoadHandler: saving a manager writes the state of each of its active
// characters into that character's own save object (parent: the save object being written); loading a
// manager files every record back into its grid and rebuilds the zone counts.
// Game thread.
#pragma once

#include "ZAZoraDoru/Save/GX_SaveLoadHandler.h"

class UGX_CharacterPopulation_SaveLoadHandler : public UGX_SaveLoadHandler
{
	KCLASS(UGX_CharacterPopulation_SaveLoadHandler, UGX_SaveLoadHandler)

public:
	UGX_CharacterPopulation_SaveLoadHandler() = default;

	void OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const override;
};

class UGX_CharacterPopulationManager_SaveLoadHandler : public UGX_SaveLoadHandler
{
	KCLASS(UGX_CharacterPopulationManager_SaveLoadHandler, UGX_SaveLoadHandler)

public:
	UGX_CharacterPopulationManager_SaveLoadHandler() = default;

	void OnSaved(UObject* Object, FGX_SaveRecordPtr Record) const override;
	void OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const override;
};
