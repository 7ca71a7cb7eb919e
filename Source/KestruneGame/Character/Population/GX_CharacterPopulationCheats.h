// UGX_CharacterPopulationCheats: console commands for testing the character population, part of every
// cheat manager (see UGX_CheatManagerExtension). Each acts on the population subsystem of the
// extension's world; where there is none (a client) they change nothing.
//   Population_Initialize                            InitializeCharacterPopulation
//   Population_ForcePopulate                         one population update now
//   Population_DumpCharacterPopulations              every zone count of every population
//   Population_DumpCharacterPopulationInCurrentZone  each population's count in the player's zone
// Game thread only.
#pragma once

#include "GXCheatManagerExtensions/GX_CheatManagerExtension.h"

class UGX_CharacterPopulationSubsystem;

class UGX_CharacterPopulationCheats : public UGX_CheatManagerExtension
{
	KCLASS(UGX_CharacterPopulationCheats, UGX_CheatManagerExtension)
	KEXEC_FUNCTIONS(KEXEC(Population_Initialize), KEXEC(Population_ForcePopulate), KEXEC(Population_DumpCharacterPopulations),
		KEXEC(Population_DumpCharacterPopulationInCurrentZone))

public:
	UGX_CharacterPopulationCheats() = default;

	void Population_Initialize() const;
	void Population_ForcePopulate() const;
	void Population_DumpCharacterPopulations() const;
	void Population_DumpCharacterPopulationInCurrentZone() const;

private:
	UGX_CharacterPopulationSubsystem* GetPopulationSubsystem() const;
};
