// UKestrunePlayerFunctionLibrary: the players of a world, for scripts. Every function starts from a
// world context object and answers empty or null without a valid world, game state or player.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AController;
class APawn;
class APlayerController;
class APlayerState;
class AKestrunePlayerController;
class ULocalPlayer;

class UKestrunePlayerFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestrunePlayerFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The valid entries of the game state's player array, in its order.
	static TArray<APlayerState*> GetAllValidPlayerStates(const UObject* WorldContextObject);
	// The valid player controllers of the valid player states, in order.
	static TArray<APlayerController*> GetAllPlayerControllers(const UObject* WorldContextObject);
	// The valid pawns of the valid player states, in order.
	static TArray<APawn*> GetAllPlayerPawns(const UObject* WorldContextObject);
	// The controller's player when it is a valid player controller of a local player.
	static ULocalPlayer* GetLocalPlayer(const AController* Controller);
	// The first local player controller of the context's game instance.
	static APlayerController* GetLocalPlayerController(const UObject* WorldContextObject);
	// The pawn of the first local player controller.
	static APawn* GetLocalPlayerPawn(const UObject* WorldContextObject);
	// A player controller of the world drawn at random (every one equally likely), when it is an
	// AKestrunePlayerController; null otherwise and when the world has none.
	static AKestrunePlayerController* GetRandomPlayer(const UObject* WorldContextObject);
	// Shows or hides the mouse cursor of the pawn's controller (AKestrunePlayerController::
	// ToggleShowMouseCursor) when the pawn is valid and controlled by a valid AKestrunePlayerController.
	// Caller names who asks, for scripts' own bookkeeping; it is not used.
	static void ToggleShowMouseCursor(APawn* InPawn, bool NewShow, const FString& Caller);
};
