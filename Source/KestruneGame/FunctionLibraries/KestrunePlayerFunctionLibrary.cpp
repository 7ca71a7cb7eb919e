/*
 * Finds players along two separate routes. One reads the game state's PlayerArray, and the
 * controller and pawn lists are built from its filtered result. The other asks the game instance
 * or the world's controller iterator, for the local player and for the random draw. Pointers are
 * tested for validity before they are handed out, so a caller tests just for null or an empty
 * array.
 */
#include "KestruneGame/FunctionLibraries/KestrunePlayerFunctionLibrary.h"

#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Core/Math/MathUtility.h"
#include "Engine/World/World.h"
#include "KestruneGame/Player/KestrunePlayerController.h"

namespace
{
	UWorld* WorldOf(const UObject* WorldContextObject)
	{
		return IsValid(WorldContextObject) ? WorldContextObject->GetWorld() : nullptr;
	}
}

TArray<APlayerState*> UKestrunePlayerFunctionLibrary::GetAllValidPlayerStates(const UObject* WorldContextObject)
{
	TArray<APlayerState*> Result;
	const UWorld* World = WorldOf(WorldContextObject);
	const AGameStateBase* GameState = World != nullptr ? World->GetGameState() : nullptr;
	if (!IsValid(GameState))
	{
		return Result;
	}
	// Null and dying entries are dropped here once, which lets the two list functions below
	// dereference each state without a test of their own.
	for (APlayerState* PlayerState : GameState->PlayerArray)
	{
		if (IsValid(PlayerState))
		{
			Result.Add(PlayerState);
		}
	}
	return Result;
}

TArray<APlayerController*> UKestrunePlayerFunctionLibrary::GetAllPlayerControllers(const UObject* WorldContextObject)
{
	TArray<APlayerController*> Result;
	// A state without a valid controller is skipped, so indexes do not line up with
	// GetAllValidPlayerStates: of three states where the second has no controller, index 1 here is
	// the third player.
	for (const APlayerState* PlayerState : GetAllValidPlayerStates(WorldContextObject))
	{
		if (APlayerController* Controller = PlayerState->GetPlayerController(); IsValid(Controller))
		{
			Result.Add(Controller);
		}
	}
	return Result;
}

TArray<APawn*> UKestrunePlayerFunctionLibrary::GetAllPlayerPawns(const UObject* WorldContextObject)
{
	TArray<APawn*> Result;
	for (const APlayerState* PlayerState : GetAllValidPlayerStates(WorldContextObject))
	{
		if (APawn* Pawn = PlayerState->GetPawn(); IsValid(Pawn))
		{
			Result.Add(Pawn);
		}
	}
	return Result;
}

ULocalPlayer* UKestrunePlayerFunctionLibrary::GetLocalPlayer(const AController* Controller)
{
	const APlayerController* PlayerController = Cast<APlayerController>(Controller);
	if (!IsValid(PlayerController))
	{
		return nullptr;
	}
	// The player behind a controller can also be a network connection, as for a remote player on a
	// server; the cast then fails and the answer is null.
	ULocalPlayer* LocalPlayer = Cast<ULocalPlayer>(PlayerController->GetPlayer());
	return IsValid(LocalPlayer) ? LocalPlayer : nullptr;
}

APlayerController* UKestrunePlayerFunctionLibrary::GetLocalPlayerController(const UObject* WorldContextObject)
{
	const UWorld* World = WorldOf(WorldContextObject);
	const UGameInstance* GameInstance = World != nullptr ? World->GetGameInstance() : nullptr;
	if (!IsValid(GameInstance))
	{
		return nullptr;
	}
	APlayerController* Controller = GameInstance->GetFirstLocalPlayerController(World);
	return IsValid(Controller) ? Controller : nullptr;
}

APawn* UKestrunePlayerFunctionLibrary::GetLocalPlayerPawn(const UObject* WorldContextObject)
{
	const APlayerController* Controller = GetLocalPlayerController(WorldContextObject);
	// A plain null test is enough, since GetLocalPlayerController has already turned an invalid
	// controller into null.
	if (Controller == nullptr)
	{
		return nullptr;
	}
	APawn* Pawn = Controller->GetPawn();
	return IsValid(Pawn) ? Pawn : nullptr;
}

AKestrunePlayerController* UKestrunePlayerFunctionLibrary::GetRandomPlayer(const UObject* WorldContextObject)
{
	const UWorld* World = WorldOf(WorldContextObject);
	if (World == nullptr || World->GetNumPlayerControllers() == 0)
	{
		return nullptr;
	}
	TArray<APlayerController*> Controllers;
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		Controllers.Add(It->Get());
	}
	// Keeps the draw below from running on an empty array, where the range would be 0 to -1 and
	// the index out of bounds.
	if (Controllers.IsEmpty())
	{
		return nullptr;
	}
	// RandRange includes both ends, hence Num() - 1: three controllers give an index from 0 to 2.
	// The cast comes after the draw and nothing is drawn again, so picking a stale entry or a
	// controller of another class gives null even if a suitable one exists.
	AKestrunePlayerController* Controller = Cast<AKestrunePlayerController>(Controllers[FMath::RandRange(0, Controllers.Num() - 1)]);
	return IsValid(Controller) ? Controller : nullptr;
}

void UKestrunePlayerFunctionLibrary::ToggleShowMouseCursor(APawn* InPawn, bool NewShow, const FString& Caller)
{
	if (!IsValid(InPawn))
	{
		return;
	}
	AKestrunePlayerController* Controller = Cast<AKestrunePlayerController>(InPawn->GetController());
	if (IsValid(Controller))
	{
		Controller->ToggleShowMouseCursor(NewShow);
	}
}
