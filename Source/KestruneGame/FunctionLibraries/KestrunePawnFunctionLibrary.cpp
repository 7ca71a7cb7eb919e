/*
 * Narrows a pawn's controller to the game's own controller class; a pawn without a controller, or
 * with one of another class, fails the cast and gives null.
 */
#include "KestruneGame/FunctionLibraries/KestrunePawnFunctionLibrary.h"

#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/Player/KestrunePlayerController.h"

AKestrunePlayerController* UKestrunePawnFunctionLibrary::GetKestrunePlayerController(const APawn* InPawn)
{
	if (!IsValid(InPawn))
	{
		return nullptr;
	}
	AKestrunePlayerController* Controller = Cast<AKestrunePlayerController>(InPawn->GetController());
	return IsValid(Controller) ? Controller : nullptr;
}
