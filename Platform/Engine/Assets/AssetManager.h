// UAssetManager: the engine's registry of primary assets and the owner of the streamable manager.
//
// The engine creates one at start-up, of the class named by AssetManagerClassName in
// [/Script/Engine.Engine] of the engine config (UAssetManager when unset; a name that is not an
// asset manager class is an error and the base class is used), and calls StartInitialLoading on it
// before the game instance exists. The base StartInitialLoading scans the primary asset types of
// UAssetManagerSettings: each JSON asset under the listed Content folders whose class derives from
// the type's base class is registered under its primary asset id (the asset's own
// GetPrimaryAssetId for primary data assets, else (type, asset name)). A class file (a content class,
// Engine/Assets/ContentClasses.h) whose class derives from the base class is registered by its class
// path ("/Game/Folder/Name.Name_C") under the name of its asset; its loads load the class.
//
// Bundles: an asset file may list further paths under named bundles,
//     "$Bundles": { "Client": ["/Game/UI/Icon.Icon"], "Server": [ ... ] }
// and loading a primary asset with those bundle names loads the listed paths with it.
//
// Paths are validated by the content loader: nothing outside Content/ is ever read.
// Leaves out: the asset registry, chunking, cooking rules, bundle state changes of loaded assets,
// and the editor's redirects.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Assets/AssetManagerSettings.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Assets/StreamableManager.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/SubclassOf.h"

#include <nlohmann/json_fwd.hpp>

class UEngine;
struct FContentPath;

// Waits for the engine's outstanding asynchronous loads: the engine asset manager's streamable
// manager completes all its queued handles now (FStreamableManager::FlushAsyncLoads). Nothing before
// the engine has an asset manager. Game thread only.
void FlushAsyncLoading();

class UAssetManager : public UObject
{
	KCLASS(UAssetManager, UObject)

public:
	UAssetManager() = default;

	// The engine's asset manager. Stops the program when there is none (no engine, or before
	// the engine's Init), as the engine does; use GetIfInitialized to ask.
	static UAssetManager& Get();
	static UAssetManager* GetIfInitialized();
	static bool IsInitialized() { return GetIfInitialized() != nullptr; }
	// The streamable manager of the engine's asset manager.
	static FStreamableManager& GetStreamableManager() { return Get().StreamableManager; }

	// Engine start-up: creates the configured asset manager for Engine and runs its initial loading.
	static UAssetManager* CreateConfiguredAssetManager(UEngine* Engine);
	// The configured class (see the header comment).
	static UClass* GetConfiguredAssetManagerClass();

	// Scans the configured primary asset types. Subclasses add their own start-up work; call Super first.
	virtual void StartInitialLoading();
	virtual void FinishInitialLoading() {}
	bool HasFinishedInitialLoading() const { return bFinishedInitialLoading; }

	// Scanning.
	void ScanPrimaryAssetTypesFromConfig();
	// Registers the assets found under Paths (folders, with their sub-folders, or single asset
	// paths) as primary assets of PrimaryAssetType; answers how many were added.
	int32 ScanPathsForPrimaryAssets(FPrimaryAssetType PrimaryAssetType, const TArray<FString>& Paths, UClass* BaseClass,
		bool bHasBlueprintClasses = false, bool bIsEditorOnly = false);
	bool GetPrimaryAssetTypeInfo(FPrimaryAssetType PrimaryAssetType, FPrimaryAssetTypeInfo& OutInfo) const;
	void GetPrimaryAssetTypeInfoList(TArray<FPrimaryAssetTypeInfo>& OutInfos) const;

	// Lookups. Ids of a type come in scan order.
	bool GetPrimaryAssetIdList(FPrimaryAssetType PrimaryAssetType, TArray<FPrimaryAssetId>& OutPrimaryAssetIdList) const;
	// The object path of the id; the null path for an unknown id.
	FSoftObjectPath GetPrimaryAssetPath(const FPrimaryAssetId& PrimaryAssetId) const;
	FPrimaryAssetId GetPrimaryAssetIdForPath(const FSoftObjectPath& ObjectPath) const;
	// The asset when it is in memory, else null (never loads).
	UObject* GetPrimaryAssetObject(const FPrimaryAssetId& PrimaryAssetId) const;
	// The class of a primary asset that is a content class (types with bHasBlueprintClasses), when it
	// is registered; null otherwise (classes are no objects here).
	UClass* GetPrimaryAssetObjectClass(const FPrimaryAssetId& PrimaryAssetId) const;
	template <class T>
	TSubclassOf<T> GetPrimaryAssetObjectClass(const FPrimaryAssetId& PrimaryAssetId) const
	{
		return TSubclassOf<T>(GetPrimaryAssetObjectClass(PrimaryAssetId));
	}
	template <class T>
	T* GetPrimaryAssetObject(const FPrimaryAssetId& PrimaryAssetId) const
	{
		return Cast<T>(GetPrimaryAssetObject(PrimaryAssetId));
	}
	// The paths of one bundle of the asset (empty when it has none of that name).
	TArray<FSoftObjectPath> GetAssetBundleEntries(const FPrimaryAssetId& PrimaryAssetId, FName BundleName) const;

	// Asynchronous loads of primary assets with the named bundles. The handle completes on a
	// later frame; unknown ids are logged and skipped; null when no id is known.
	TSharedPtr<FStreamableHandle> LoadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToLoad,
		const TArray<FName>& LoadBundles = TArray<FName>(), FStreamableDelegate DelegateToCall = FStreamableDelegate(),
		TAsyncLoadPriority Priority = FStreamableManager::DefaultAsyncLoadPriority);
	TSharedPtr<FStreamableHandle> LoadPrimaryAsset(const FPrimaryAssetId& AssetToLoad,
		const TArray<FName>& LoadBundles = TArray<FName>(), FStreamableDelegate DelegateToCall = FStreamableDelegate(),
		TAsyncLoadPriority Priority = FStreamableManager::DefaultAsyncLoadPriority);
	TSharedPtr<FStreamableHandle> LoadPrimaryAssetsWithType(FPrimaryAssetType PrimaryAssetType,
		const TArray<FName>& LoadBundles = TArray<FName>(), FStreamableDelegate DelegateToCall = FStreamableDelegate(),
		TAsyncLoadPriority Priority = FStreamableManager::DefaultAsyncLoadPriority);
	// Drops the manager's handle of the asset; answers how many ids were known.
	int32 UnloadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToUnload);
	int32 UnloadPrimaryAsset(const FPrimaryAssetId& AssetToUnload);
	// The handle of the latest load of the id, null when none.
	TSharedPtr<FStreamableHandle> GetPrimaryAssetHandle(const FPrimaryAssetId& PrimaryAssetId) const;

	// Loads the object now through the streamable manager.
	static UObject* GetStreamableAssetSynchronously(const FSoftObjectPath& Path);

	FStreamableManager StreamableManager;

protected:
	struct FPrimaryAssetEntry
	{
		FSoftObjectPath AssetPath;
		TMap<FName, TArray<FSoftObjectPath>> Bundles;
		TSharedPtr<FStreamableHandle> Handle;
	};
	struct FPrimaryAssetTypeData
	{
		FPrimaryAssetTypeInfo Info;
		TArray<FPrimaryAssetId> Ids;
	};

	bool bFinishedInitialLoading = false;
	TMap<FName, FPrimaryAssetTypeData> AssetTypeMap;
	TMap<FPrimaryAssetId, FPrimaryAssetEntry> AssetMap;
	TMap<FSoftObjectPath, FPrimaryAssetId> PathToId;

private:
	bool RegisterAssetFile(FPrimaryAssetType PrimaryAssetType, const FString& ObjectPath, UClass* BaseClass);
	bool RegisterClassFile(FPrimaryAssetType PrimaryAssetType, const FContentPath& Path, const nlohmann::json& Json, UClass* BaseClass);
	bool AddPrimaryAsset(FPrimaryAssetType PrimaryAssetType, const FPrimaryAssetId& Id, FPrimaryAssetEntry&& Entry);
};
