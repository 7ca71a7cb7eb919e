// UGX_WorldFunctionLibrary: script access to world queries the engine does not expose.
// Game thread only.
#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;
class UObject;

class UGX_WorldFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_WorldFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The world's teleport-spot search (UWorld::FindTeleportSpot) for TestActor at PlaceLocation and
	// PlaceRotation: true with PlaceLocation moved to a free spot at or near it; false when none is free
	// or when the context has no world.
	static bool FindTeleportSpot(const AActor* TestActor, FVector& PlaceLocation, FRotator PlaceRotation,
		const UObject* WorldContextObject = nullptr);
};
