/*
 * Brings up the characters of a hosted world and reports on them later. StartPopulation asks the
 * world's population subsystem to initialize, then drives the engine loop itself until the work is
 * no longer pending, so the rest of the engine also advances during the call. LogPopulation reads
 * the same subsystem without starting anything.
 */
#include "ServerPopulation.h"

#include "Core/Logging/Log.h"
#include "Engine/Engine/EngineLoop.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerPopulation, Log, All)

namespace KestruneServer
{
	namespace
	{
		// Frames the spawn configs may take to load (they arrive on the next frame).
		constexpr int32 MaxLoadFrames = 300;
	}

	bool StartPopulation(FEngineLoop& EngineLoop, UWorld* World)
	{
		UGX_CharacterPopulationSubsystem* Population = World ? World->GetSubsystem<UGX_CharacterPopulationSubsystem>() : nullptr;
		if (Population == nullptr)
		{
			UE_LOG(LogKestruneServerPopulation, Error, TEXT("The server's world has no character population."));
			return false;
		}
		if (Population->IsCharacterPopulationInitialized())
		{
			// Restored from the save that the session loaded: its update already runs.
			return true;
		}
		// Asked before initializing, so that content without configs counts as success and costs
		// no frame.
		if (!UGX_CharacterPopulationSubsystem::HasAnyCharacterSpawnConfig())
		{
			UE_LOG(LogKestruneServerPopulation, Log, TEXT("No character spawn configs: the world has no population."));
			return true;
		}
		Population->InitializeCharacterPopulation();
		// The configs arrive during engine frames, so the wait has to tick. When nothing is
		// pending at the start, no frame is run.
		for (int32 Frame = 0; Frame < MaxLoadFrames && Population->IsCharacterPopulationInitializationPending(); ++Frame)
		{
			EngineLoop.Tick();
		}
		// Asked again because the loop ends for two reasons: a load that completes in the 300th
		// tick is still a success.
		if (Population->IsCharacterPopulationInitializationPending())
		{
			UE_LOG(LogKestruneServerPopulation, Error, TEXT("The character spawn configs did not load within %d frames."), MaxLoadFrames);
			return false;
		}
		return true;
	}

	void LogPopulation(UWorld* World)
	{
		const UGX_CharacterPopulationSubsystem* Population = World ? World->GetSubsystem<UGX_CharacterPopulationSubsystem>() : nullptr;
		if (Population == nullptr)
		{
			return;
		}
		for (const UGX_CharacterPopulationManager* Manager : Population->GetCharacterPopulations())
		{
			// The log line is named by the config's character tag, so a manager without a config
			// is passed over.
			const UGX_CharacterSpawnConfig* Config = Manager ? Manager->GetCharacterSpawnConfig() : nullptr;
			if (Config)
			{
				UE_LOG(LogKestruneServerPopulation, Log, TEXT("Population of %s: %d records in %d zones, %d active."),
					*Config->CharacterTag.ToString(), Manager->GetAllCharacterRecords().Num(), Manager->GetPopulationCountPerCell().Num(),
					Manager->GetActiveCharacters().Num());
			}
		}
	}
}
