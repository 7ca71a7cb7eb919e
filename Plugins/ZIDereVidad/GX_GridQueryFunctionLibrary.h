// UGX_GridQueryFunctionLibrary: script helpers over grid query results.
// Thread rules: as the subsystem's reads (any thread while nothing registers).
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "ZIDereVidad/GX_GridQueryTypes.h"

class AActor;

class UGX_GridQueryFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_GridQueryFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The actors behind the items, each once, in the order first met: a manager owned by an actor
	// gives that actor, one owned by a component gives the component's owner. Items whose manager the
	// context's world does not know, whose owner is gone or whose actor is being destroyed are left out.
	static TArray<AActor*> ConvertToActorArray(const UObject* WorldContextObject, const TArray<FGX_GridQueryItem>& QueryItems);
	// The owning object of the item's manager; null when the world does not know the manager.
	static UObject* GetItemOwner(const UObject* WorldContextObject, const FGX_GridQueryItem& Item);
};
