/*
 * Finds the world through the context object and forwards the search to it; with the default null
 * context it returns false and leaves PlaceLocation as it was.
 */
#include "KestruneGame/World/GX_WorldFunctionLibrary.h"

#include "Engine/World/World.h"

bool UGX_WorldFunctionLibrary::FindTeleportSpot(const AActor* TestActor, FVector& PlaceLocation, FRotator PlaceRotation,
	const UObject* WorldContextObject)
{
	const UWorld* World = IsValid(WorldContextObject) ? WorldContextObject->GetWorld() : nullptr;
	if (!World)
	{
		return false;
	}
	return World->FindTeleportSpot(TestActor, PlaceLocation, PlaceRotation);
}
