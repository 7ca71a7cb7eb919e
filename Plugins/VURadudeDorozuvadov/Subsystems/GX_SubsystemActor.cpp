/*
 * Offers the actor to every actor-backed subsystem of its world rather than to a particular one;
 * each compares the actor's class with the one it wants and ignores a mismatch.
 */
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemActor.h"

#include "Engine/World/World.h"
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemBackedByRepActor.h"

AGX_SubsystemActor::AGX_SubsystemActor()
{
	SetReplicates(true);
	bAlwaysRelevant = true;
}

void AGX_SubsystemActor::BeginPlay()
{
	Super::BeginPlay();
	if (UWorld* World = GetWorld())
	{
		for (UGX_SubsystemBackedByRepActor* Subsystem : World->GetSubsystemArrayCopy<UGX_SubsystemBackedByRepActor>())
		{
			Subsystem->OfferSubsystemActor(this);
		}
	}
}
