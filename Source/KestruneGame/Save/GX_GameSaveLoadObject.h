// UGX_GameSaveLoadObject: the save object of one game (a level): the world seed and the map it was
// saved in, with the level's own state and its players' data. It follows the game instance's world
// changes and loads itself once the voxel world of a new world is ready.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"

class AActor;
class UWorld;

class UGX_GameSaveLoadObject : public UGX_LevelSaveLoadObject
{
	KCLASS(UGX_GameSaveLoadObject, UGX_LevelSaveLoadObject,
		KPROPERTY(WorldSeed, CPF_SaveGame),
		KPROPERTY(MapAssetIdText, CPF_SaveGame))

public:
	UGX_GameSaveLoadObject() = default;

	int32 GetWorldSeed() const { return WorldSeed; }
	const FPrimaryAssetId& GetMapAssetId() const { return MapAssetId; }
	// The map id as the record holds it (which may not parse as an id at all).
	const FString& GetMapAssetIdText() const { return MapAssetIdText; }

	void Initialize(const FString& InSaveName, UGX_SaveLoadObject* InParent, const FString& InFolderName) override;
	void SerializeSaveLoadObject() override;
	bool DeserializeSaveLoadObject() override;

	// The voxel world of the object's world is ready: the object loads (a null or destroyed voxel
	// world loads nothing). Called by the world generation when its terrain is built.
	void OnVoxelWorldReady(AActor* VoxelWorld);

	// The map id of a world: type "Map", the world's long package name.
	static FPrimaryAssetId MakeMapAssetId(const UWorld* World);

protected:
	void OnSave() override;
	void OnLoad() override;

private:
	void OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld);
	void OnWorldBeginPlay();

	int32 WorldSeed = 0;
	FPrimaryAssetId MapAssetId;
	// MapAssetId as "Map:<package>" in the record.
	FString MapAssetIdText;
};
