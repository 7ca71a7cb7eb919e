// FGX_Mutators: the per-session modifiers chosen before a map loads (a world seed, a change to the
// number of spawned characters, skipping the tutorial, point-of-interest cameras).
#pragma once

#include "Core/CoreTypes.h"
#include "Object/UObject/Class.h"

struct FGX_Mutators
{
	KSTRUCT(FGX_Mutators,
		KPROPERTY(Seed, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(SpawnCharactersModifier, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(SkipTutorial, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(UsePOICameras, CPF_Edit | CPF_BlueprintVisible))

	// -1: no seed chosen; the world seed then comes from the other sources.
	int32 Seed = -1;
	int32 SpawnCharactersModifier = 0;
	bool SkipTutorial = false;
	bool UsePOICameras = false;

	bool operator==(const FGX_Mutators& Other) const = default;
};
