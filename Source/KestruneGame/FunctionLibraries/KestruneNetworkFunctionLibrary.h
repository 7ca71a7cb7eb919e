// UKestruneNetworkFunctionLibrary: network helpers. PrintMessageToAllClients sends a text from the
// world's first player controller to every client through its message component; without either it
// does nothing. Game thread only.
#pragma once

#include "Core/String/String.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UWorld;

class UKestruneNetworkFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneNetworkFunctionLibrary, UBlueprintFunctionLibrary)

public:
	UKestruneNetworkFunctionLibrary() = default;

	static void PrintMessageToAllClients(const FString& Message, const UWorld* World);
};
