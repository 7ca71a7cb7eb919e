/*
 * Resolves query items back to the objects behind them. An item holds only a manager id, so each
 * lookup goes from the context's world to its subsystem, from the id to the manager, and from
 * there to the weakly held owner. Any missing link gives null, or leaves the item out of the
 * array.
 */
#include "ZIDereVidad/GX_GridQueryFunctionLibrary.h"

#include "Core/Containers/Set.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "ZIDereVidad/GX_GridQueryManager.h"
#include "ZIDereVidad/GX_GridQuerySubsystem.h"

namespace
{
	UObject* OwnerOf(const UGX_GridQuerySubsystem& Subsystem, const FGX_GridQueryItem& Item)
	{
		const UGX_GridQueryManager* Manager = Subsystem.GetManager(Item.ManagerId);
		return Manager ? Manager->GetOwner() : nullptr;
	}
}

UObject* UGX_GridQueryFunctionLibrary::GetItemOwner(const UObject* WorldContextObject, const FGX_GridQueryItem& Item)
{
	const UGX_GridQuerySubsystem* Subsystem = UGX_GridQuerySubsystem::Get(WorldContextObject);
	return Subsystem ? OwnerOf(*Subsystem, Item) : nullptr;
}

TArray<AActor*> UGX_GridQueryFunctionLibrary::ConvertToActorArray(const UObject* WorldContextObject, const TArray<FGX_GridQueryItem>& QueryItems)
{
	TArray<AActor*> Actors;
	const UGX_GridQuerySubsystem* Subsystem = UGX_GridQuerySubsystem::Get(WorldContextObject);
	if (Subsystem == nullptr)
	{
		return Actors;
	}
	// Many items usually share few actors (every instance of a foliage component is one actor).
	TSet<AActor*> Seen;
	for (const FGX_GridQueryItem& Item : QueryItems)
	{
		UObject* Owner = OwnerOf(*Subsystem, Item);
		// The owner may be the actor itself or a component such as a mesh; the second cast is only
		// needed when the first fails.
		AActor* Actor = Cast<AActor>(Owner);
		if (Actor == nullptr)
		{
			if (const UActorComponent* Component = Cast<UActorComponent>(Owner))
			{
				Actor = Component->GetOwner();
			}
		}
		// The set answers the duplicate test quickly, while the array keeps the order of first
		// meeting.
		if (IsValid(Actor) && !Actor->IsActorBeingDestroyed() && !Seen.Contains(Actor))
		{
			Seen.Add(Actor);
			Actors.Add(Actor);
		}
	}
	return Actors;
}
