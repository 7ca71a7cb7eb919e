// UKestruneNetworkFunctionLibrary: the script library class of network helpers; its functions belong to
// the script side.
#pragma once

#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UKestruneNetworkFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneNetworkFunctionLibrary, UBlueprintFunctionLibrary)

public:
	UKestruneNetworkFunctionLibrary() = default;
};
