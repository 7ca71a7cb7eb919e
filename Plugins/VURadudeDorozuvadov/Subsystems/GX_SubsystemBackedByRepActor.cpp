#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemBackedByRepActor.h"

#include "Engine/World/World.h"
#include "Net/NetLog.h"
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemActor.h"

void UGX_SubsystemBackedByRepActor::PostInitialize()
{
	Super::PostInitialize();
	if (!IsDeferredSpawning())
	{
		SpawnSubsystemActor();
	}
}

void UGX_SubsystemBackedByRepActor::Deinitialize()
{
	SubsystemActor.Reset();
	Super::Deinitialize();
}

TSubclassOf<AGX_SubsystemActor> UGX_SubsystemBackedByRepActor::GetSubsystemActorClass() const
{
	return AGX_SubsystemActor::StaticClass();
}

AGX_SubsystemActor* UGX_SubsystemBackedByRepActor::SpawnSubsystemActor()
{
	if (AGX_SubsystemActor* Existing = GetActor())
	{
		return Existing;
	}
	UWorld* World = GetWorld();
	if (!World || World->IsNetMode(NM_Client) || World->bIsTearingDown)
	{
		return nullptr;
	}
	UClass* ActorClass = GetSubsystemActorClass().Get();
	if (!ActorClass)
	{
		UE_LOG(LogNet, Error, TEXT("%s: no subsystem actor class"), *GetClass()->GetCppName());
		return nullptr;
	}
	AGX_SubsystemActor* Actor = Cast<AGX_SubsystemActor>(World->SpawnActor(ActorClass, nullptr));
	if (Actor)
	{
		// BeginPlay offers it too once the world plays; adopt it now so that GetActor answers at once.
		OfferSubsystemActor(Actor);
	}
	return Actor;
}

AGX_SubsystemActor* UGX_SubsystemBackedByRepActor::GetActor() const
{
	return SubsystemActor.Get();
}

void UGX_SubsystemBackedByRepActor::OfferSubsystemActor(AGX_SubsystemActor* Actor)
{
	UClass* Wanted = GetSubsystemActorClass().Get();
	if (!IsValid(Actor) || !Wanted || !Actor->IsA(Wanted) || SubsystemActor.Get() == Actor)
	{
		return;
	}
	if (AGX_SubsystemActor* Current = SubsystemActor.Get())
	{
		// A world that became a client after it started had spawned an actor of its own then: the
		// server's actor replaces it as it arrives.
		const UWorld* World = GetWorld();
		const bool bServerActorArrived = World && World->IsNetMode(NM_Client) && Current->HasAuthority() && !Actor->HasAuthority();
		if (!bServerActorArrived)
		{
			return;
		}
		Current->Destroy();
	}
	SubsystemActor = Actor;
	OnSubsystemActorReady(Actor);
}
