// UGameplayStatics: the engine's static gameplay helpers. This part holds the save-game slots.
//
// A slot is the file Saved/SaveGames/<SlotName>.sav (user index 0) or
// Saved/SaveGames/User<N>/<SlotName>.sav (user index N > 0), in the save container of
// FSaveGameFile. Slot names from outside are checked as plain file names, so that they cannot leave
// the save folder; a bad name is refused with an error in the log. Saving replaces the slot
// atomically: a failed save keeps the previous one.
// Game thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "Object/UObject/SubclassOf.h"

class USaveGame;

class UGameplayStatics : public UBlueprintFunctionLibrary
{
	KCLASS(UGameplayStatics, UBlueprintFunctionLibrary)

public:
	// A new, empty save game of SaveGameClass (null for a null or abstract class).
	static USaveGame* CreateSaveGameObject(TSubclassOf<USaveGame> SaveGameClass);

	static bool SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, const int32 UserIndex);
	// The save game stored in the slot, or null (no slot, a bad name, a damaged file or an unknown
	// class, each with an error in the log except the missing slot).
	static USaveGame* LoadGameFromSlot(const FString& SlotName, const int32 UserIndex);
	static bool DoesSaveGameExist(const FString& SlotName, const int32 UserIndex);
	static bool DeleteGameInSlot(const FString& SlotName, const int32 UserIndex);

	// The file of a slot; false (with OutError) for a bad slot name or user index.
	static bool GetSaveGameSlotPath(const FString& SlotName, int32 UserIndex, FString& OutPath, FString* OutError = nullptr);
	// In-memory forms: the slot payload of a save game, and the save game of a payload (with the
	// reason when it is refused).
	static bool SaveGameToMemory(USaveGame* SaveGameObject, FString& OutPayload, FString* OutError = nullptr);
	static USaveGame* LoadGameFromMemory(const FString& Payload, FString* OutError = nullptr);
};
