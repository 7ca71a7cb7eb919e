/*
 * Carries out the population console commands on the world's population subsystem, which is looked
 * up afresh for each command. Two commands drive the subsystem, while the two dumps only read its
 * managers and write to the log. The numbers printed are the managers' zone counts, the same ones
 * that are compared with the target when new characters are tried.
 */
#include "KestruneGame/Character/Population/GX_CharacterPopulationCheats.h"

#include "Core/Logging/Log.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "KestruneGame/System/KestruneLogChannels.h"

namespace
{
	// Manager must not be null; both dumps test it first. A manager without a config gives an
	// empty name.
	FString TagNameOf(const UGX_CharacterPopulationManager* Manager)
	{
		const UGX_CharacterSpawnConfig* Config = Manager->GetCharacterSpawnConfig();
		return Config ? Config->CharacterTag.GetTagName().ToString() : FString();
	}
}

UGX_CharacterPopulationSubsystem* UGX_CharacterPopulationCheats::GetPopulationSubsystem() const
{
	UWorld* World = GetWorld();
	UGX_CharacterPopulationSubsystem* Population = World ? World->GetSubsystem<UGX_CharacterPopulationSubsystem>() : nullptr;
	// An invalid subsystem is turned into null, so the commands need only a null test.
	return IsValid(Population) ? Population : nullptr;
}

void UGX_CharacterPopulationCheats::Population_Initialize() const
{
	UGX_CharacterPopulationSubsystem* Population = GetPopulationSubsystem();
	if (Population == nullptr)
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("Character Population Subsystem is not valid."));
		return;
	}
	Population->InitializeCharacterPopulation();
}

void UGX_CharacterPopulationCheats::Population_ForcePopulate() const
{
	if (UGX_CharacterPopulationSubsystem* Population = GetPopulationSubsystem())
	{
		Population->ProcessCharacterPopulation();
	}
}

void UGX_CharacterPopulationCheats::Population_DumpCharacterPopulations() const
{
	const UGX_CharacterPopulationSubsystem* Population = GetPopulationSubsystem();
	if (Population == nullptr)
	{
		return;
	}
	for (const UGX_CharacterPopulationManager* Manager : Population->GetCharacterPopulations())
	{
		if (!IsValid(Manager))
		{
			continue;
		}
		const FString TagName = TagNameOf(Manager);
		UE_LOG(LogGXCharacterPopulationSubsystem, Log, TEXT("START: Population for %s:"), *TagName);
		// A zone that has emptied is still listed, with 0, because the manager lowers its count
		// but keeps the entry.
		for (const auto& Pair : Manager->GetPopulationCountPerCell())
		{
			UE_LOG(LogGXCharacterPopulationSubsystem, Log, TEXT("(%d, %d, Level %d): %d"), Pair.Key.X, Pair.Key.Y, Pair.Key.Level, int32(Pair.Value));
		}
		UE_LOG(LogGXCharacterPopulationSubsystem, Log, TEXT("END: Population for %s."), *TagName);
	}
}

void UGX_CharacterPopulationCheats::Population_DumpCharacterPopulationInCurrentZone() const
{
	const APlayerController* Controller = GetPlayerController();
	const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	// A pawn whose destruction has begun is treated as no pawn.
	if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed())
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("Player pawn is not valid."));
		return;
	}
	const UGX_CharacterPopulationSubsystem* Population = GetPopulationSubsystem();
	if (Population == nullptr)
	{
		return;
	}
	const USceneComponent* Root = Pawn->GetRootComponent();
	// A pawn without a root component is taken to stand at the world origin, so the origin's zone
	// is reported.
	const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	for (const UGX_CharacterPopulationManager* Manager : Population->GetCharacterPopulations())
	{
		// The config is required here, unlike in the full dump, because GetCellOf needs its cell
		// size and would otherwise work with 0.
		if (!IsValid(Manager) || !IsValid(Manager->GetCharacterSpawnConfig()))
		{
			continue;
		}
		const FGX_HashableCellLocation Cell = Manager->GetCellOf(Location);
		const FString TagName = TagNameOf(Manager);
		// No entry means that nothing has been counted in this cell; an emptied cell takes the
		// first branch and prints 0.
		if (const uint32* Count = Manager->GetPopulationCountPerCell().Find(Cell))
		{
			UE_LOG(LogGXCharacterPopulationSubsystem, Log, TEXT("%s in current zone (Cell (%d, %d, Level %d)): %d"), *TagName, Cell.X, Cell.Y, 0,
				int32(*Count));
		}
		else
		{
			UE_LOG(LogGXCharacterPopulationSubsystem, Log, TEXT("No %s in current zone (Cell (%d, %d, Level %d))."), *TagName, Cell.X, Cell.Y, 0);
		}
	}
}
