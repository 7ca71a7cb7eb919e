/*
 * Registers the population's classes through their StaticClass calls, then pairs the subsystem and
 * the manager with the handlers that save and load them.
 */
#include "KestruneGame/Character/Population/KestrunePopulationTypes.h"

#include "KestruneGame/Character/Population/GX_CharacterPopulationCheats.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSaveLoadHandlers.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSettings.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnBlockingVolume.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

void KestrunePopulationTypes::RegisterTypes()
{
	// The results are dropped, as the calls are made for the registration they cause. The two save
	// handler classes are not in this list; their StaticClass calls stand in the pairings below. A
	// new population class needs a line here, and one with a save handler a pairing as well.
	UGX_CharacterPopulationSettings::StaticClass();
	UGX_CharacterSpawnConfig::StaticClass();
	UGX_CharacterPopulationManager::StaticClass();
	UGX_CharacterPopulationSubsystem::StaticClass();
	AGX_CharacterSpawnBlockingVolume::StaticClass();
	UGX_CharacterPopulationCheats::StaticClass();
	UGX_SaveSubsystem::RegisterSaveLoadHandler(UGX_CharacterPopulationSubsystem::StaticClass(), UGX_CharacterPopulation_SaveLoadHandler::StaticClass());
	UGX_SaveSubsystem::RegisterSaveLoadHandler(UGX_CharacterPopulationManager::StaticClass(),
		UGX_CharacterPopulationManager_SaveLoadHandler::StaticClass());
}
