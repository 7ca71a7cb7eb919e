/*
 * Ties saving and loading to the population: a load rebuilds each manager's unsaved state and
 * restarts the updates through the subsystem, while a save writes the state of characters that
 * exist right now.
 */
#include "KestruneGame/Character/Population/GX_CharacterPopulationSaveLoadHandlers.h"

#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"

void UGX_CharacterPopulation_SaveLoadHandler::OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const
{
	Super::OnLoaded(Object, Record);
	UGX_CharacterPopulationSubsystem* Population = Cast<UGX_CharacterPopulationSubsystem>(Object);
	if (IsValid(Population))
	{
		Population->InitializeCharacterPopulation();
	}
}

void UGX_CharacterPopulationManager_SaveLoadHandler::OnSaved(UObject* Object, FGX_SaveRecordPtr Record) const
{
	Super::OnSaved(Object, Record);
	UGX_CharacterPopulationManager* Manager = Cast<UGX_CharacterPopulationManager>(Object);
	UGX_SaveLoadObject* SaveObject = GetSaveLoadObject();
	if (!IsValid(Manager) || !IsValid(SaveObject))
	{
		return;
	}
	// Inactive records are passed over: a culled one had its character's state saved by CullActor
	// before it left this list. A key with no record is skipped.
	for (const FGX_CharacterRecordKey& Key : Manager->GetActiveCharacters())
	{
		if (FGX_CharacterRecord* CharacterRecord = Manager->FindRecord(Key))
		{
			CharacterRecord->Serialize(Manager, SaveObject);
		}
	}
}

void UGX_CharacterPopulationManager_SaveLoadHandler::OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const
{
	UGX_CharacterPopulationManager* Manager = Cast<UGX_CharacterPopulationManager>(Object);
	if (IsValid(Manager) && IsValid(GetSaveLoadObject()))
	{
		Manager->RefreshAfterLoad();
	}
}
