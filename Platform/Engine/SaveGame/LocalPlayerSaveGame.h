// ULocalPlayerSaveGame: a save game that belongs to one local player, stored in a named slot of that
// player's user index (the local player's controller id), with a data version so that subclasses can
// upgrade older data after loading.
//
// Loading gives a fresh object (ResetToDefault) when the slot is empty, damaged or holds another
// class; a damaged slot is reported in the log and stays on disk until the next save replaces it. A
// slot name that is not a plain file name is refused (null), since such a slot could never be saved.
// The asynchronous forms read and write the file on a worker thread and finish on the game thread
// (the game-thread queue the engine tick drains); the save object itself is only touched there.
// Asynchronous saves of one slot land in the order they were started.
// Game thread, except where said.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Engine/SaveGame/SaveGame.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class ULocalPlayer;
class ULocalPlayerSaveGame;

DECLARE_DELEGATE_OneParam(FOnLocalPlayerSaveGameLoadedNative, ULocalPlayerSaveGame*);

class ULocalPlayerSaveGame : public USaveGame
{
	KCLASS(ULocalPlayerSaveGame, USaveGame, KPROPERTY(SavedDataVersion))

public:
	ULocalPlayerSaveGame() = default;

	static constexpr int32 InvalidDataVersion = -1;

	// Loads the slot for the player now, or makes a fresh object. Null for a bad slot name, an
	// abstract class or a null class.
	static ULocalPlayerSaveGame* LoadOrCreateSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
		const ULocalPlayer* LocalPlayer, const FString& SlotName);
	// The same with the file read on a worker; Delegate receives the object on the game thread. False
	// (and no call) when the request is refused at once.
	static bool AsyncLoadOrCreateSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
		const ULocalPlayer* LocalPlayer, const FString& SlotName, FOnLocalPlayerSaveGameLoadedNative Delegate);
	// A fresh object for the slot, without looking at the disk.
	static ULocalPlayerSaveGame* CreateNewSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
		const ULocalPlayer* LocalPlayer, const FString& SlotName);

	// Saves now; false when the slot could not be written (the previous one is kept).
	bool SaveGameToSlotForLocalPlayer();
	// Saves on a worker; HandlePostSave tells the outcome on the game thread.
	void AsyncSaveGameToSlotForLocalPlayer();
	// Asynchronous saves started and not finished yet.
	int32 GetNumPendingSaves() const { return NumPendingSaves; }

	const ULocalPlayer* GetLocalPlayer() const { return OwningPlayer.Get(); }
	void SetLocalPlayer(const ULocalPlayer* LocalPlayer);
	// The local player's controller id; 0 without a player.
	int32 GetPlatformUserIndex() const;
	const FString& GetSaveSlotName() const { return SaveSlotName; }
	void SetSaveSlotName(const FString& SlotName) { SaveSlotName = SlotName; }

	// The version this class writes now (override to upgrade data).
	virtual int32 GetLatestDataVersion() const { return 0; }
	// The version of the data as it was loaded; InvalidDataVersion for a fresh object.
	int32 GetSavedDataVersion() const { return LoadedDataVersion; }
	bool WasLoaded() const { return bWasLoaded; }

	// Hooks: a fresh object was made; data was loaded (GetSavedDataVersion tells its version); a save
	// is about to be written; a save finished.
	virtual void ResetToDefault() {}
	virtual void HandlePostLoad() {}
	virtual void HandlePreSave();
	virtual void HandlePostSave(bool bSuccess) {}

protected:
	// Written with the data: the version the data was saved with.
	int32 SavedDataVersion = InvalidDataVersion;

private:
	static ULocalPlayerSaveGame* FinishLoad(UClass* Class, const ULocalPlayer* LocalPlayer, const FString& SlotName,
		bool bFound, bool bReadable, const FString& Payload, const FString& ReadError);
	void InitializeForPlayer(const ULocalPlayer* LocalPlayer, const FString& SlotName);

	TWeakObjectPtr<const ULocalPlayer> OwningPlayer;
	FString SaveSlotName;
	int32 LoadedDataVersion = InvalidDataVersion;
	int32 NumPendingSaves = 0;
	bool bWasLoaded = false;
};
