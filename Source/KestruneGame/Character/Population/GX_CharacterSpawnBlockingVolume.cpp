/*
 * Puts the volume on the population subsystem's blocking list at BeginPlay and takes it off at
 * EndPlay, behind the same authority test both times so that the two calls pair up; without the
 * removal the subsystem's plain pointer would stay listed after the volume is gone.
 */
#include "KestruneGame/Character/Population/GX_CharacterSpawnBlockingVolume.h"

#include "Engine/Components/BrushComponent.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"

AGX_CharacterSpawnBlockingVolume::AGX_CharacterSpawnBlockingVolume()
{
	if (UBrushComponent* Brush = GetBrushComponent())
	{
		Brush->SetCollisionProfileName(FName(TEXT("IntangibleVisionBlocker")));
	}
}

void AGX_CharacterSpawnBlockingVolume::BeginPlay()
{
	Super::BeginPlay();
	if (HasAuthority())
	{
		if (UGX_CharacterPopulationSubsystem* Population = UGX_CharacterPopulationSubsystem::Get(this))
		{
			Population->AddBlockingVolume(this);
		}
	}
}

void AGX_CharacterSpawnBlockingVolume::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (HasAuthority())
	{
		if (UGX_CharacterPopulationSubsystem* Population = UGX_CharacterPopulationSubsystem::Get(this))
		{
			Population->RemoveBlockingVolume(this);
		}
	}
}
