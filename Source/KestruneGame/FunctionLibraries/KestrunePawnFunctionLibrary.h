// UKestrunePawnFunctionLibrary: pawn helpers for scripts. Every function answers null for a null or
// destroyed pawn.
#pragma once

#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AKestrunePlayerController;
class APawn;

class UKestrunePawnFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestrunePawnFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// Will return nullptr if no controller was found: the pawn's controller when it is an
	// AKestrunePlayerController.
	static AKestrunePlayerController* GetKestrunePlayerController(const APawn* InPawn);
};
