// UGX_PlayerSaveComponent: saves one player's data. Put on the player's actor (the player state).
//
// Server data: SaveServerPlayerData stores the owner's state (its properties and its components')
// in the "Players" section of a save object (the level save), under the player's save key;
// LoadServerPlayerData restores it. Data reaches the disk when that save object is saved. A player
// who joins after the level was loaded gets his record when the component begins play.
//
// Local data: a save object of LocalPlayerSaveLoadObjectClass, named after the player's save key, in
// the folder "Players" under the given parent, saved and loaded on demand.
// Game thread.
#pragma once

#include "Core/String/String.h"
#include "Engine/Components/ActorComponent.h"
#include "Object/UObject/SubclassOf.h"

class UGX_LocalPlayerSaveLoadObject;
class UGX_SaveLoadObject;

class UGX_PlayerSaveComponent : public UActorComponent
{
	KCLASS_DECLARE(UGX_PlayerSaveComponent, UActorComponent)

public:
	UGX_PlayerSaveComponent();

	// The name of the section in which save objects keep the players' records.
	static constexpr const TCHAR* PlayersSectionName = TEXT("Players");
	// The folder of the local-player save objects under their parent.
	static constexpr const TCHAR* PlayersFolderName = TEXT("Players");

	// The class of the local-player save object.
	TSubclassOf<UGX_LocalPlayerSaveLoadObject> LocalPlayerSaveLoadObjectClass;

	// The key of the player's record: the one set, else the unique net id of an owning player state
	// (when it is a plain file name), else the owner's name.
	FString GetPlayerSaveKey() const;
	// A stable key (a player id); refused (false) unless it is a plain file name.
	bool SetPlayerSaveKey(const FString& InKey);

	// False (and a warning) without a valid save object or owner.
	bool SaveServerPlayerData(UGX_SaveLoadObject* SaveLoadObject);
	// False when the save object holds no record for this player or the record was refused.
	bool LoadServerPlayerData(UGX_SaveLoadObject* SaveLoadObject);

	// The local-player save object, made on first use; its parent is set to Parent on every call.
	UGX_LocalPlayerSaveLoadObject* GetOrCreateLocalPlayerSaveLoadObject(UGX_SaveLoadObject* Parent);
	bool SaveLocalPlayerData(UGX_SaveLoadObject* Parent);
	bool LoadLocalPlayerData(UGX_SaveLoadObject* Parent);

	void BeginPlay() override;

private:
	FString PlayerSaveKey;
	TWeakObjectPtr<UGX_LocalPlayerSaveLoadObject> LocalPlayerSaveLoadObject;
};
