// IAssetRegistry: the editor's index of the content, as far as game code asks it: the assets under a
// content folder, the files-loaded event (the first scan of the content has finished) and the
// asset-updated event (an asset was changed and saved). The content loader needs no index, so a query
// reads the folder as it is on disk (and the content library's classes, which have no file), and the
// events are raised by whoever plays the editor's part (tools and tests, through the Broadcast
// functions); IsLoadingAssets answers whether the files-loaded event is still to come.
// Leaves out: dependencies, tags and filters beyond the folder (the asset manager answers what game code
// asks of primary assets).
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/Name.h"
#include "Engine/Assets/AssetData.h"

class UObject;

DECLARE_MULTICAST_DELEGATE(FAssetRegistryFilesLoaded);
DECLARE_MULTICAST_DELEGATE_OneParam(FAssetRegistryAssetUpdated, UObject* /*Asset*/);

class IAssetRegistry
{
public:
	static IAssetRegistry& Get();

	// Every asset in the content folder PackagePath ("/Game/Folder"), with those of its sub-folders when
	// bRecursive, sorted by object path: the files on disk and, unless bIncludeOnlyOnDiskAssets, the
	// content library's classes whose package lies there. False (logged, nothing added) when the path is
	// not a content folder; an existing folder without assets or a missing one is a success with none.
	bool GetAssetsByPath(FName PackagePath, TArray<FAssetData>& OutAssetData, bool bRecursive = false,
		bool bIncludeOnlyOnDiskAssets = false) const;

	FAssetRegistryFilesLoaded& OnFilesLoaded() { return FilesLoaded; }
	FAssetRegistryAssetUpdated& OnAssetUpdated() { return AssetUpdated; }
	bool IsLoadingAssets() const { return !bFilesLoaded; }

	// The first scan finished: IsLoadingAssets turns false and the event is raised.
	void BroadcastFilesLoaded();
	void BroadcastAssetUpdated(UObject* Asset);
	// Back to before the first scan (tests).
	void ResetForTests() { bFilesLoaded = false; }

private:
	FAssetRegistryFilesLoaded FilesLoaded;
	FAssetRegistryAssetUpdated AssetUpdated;
	bool bFilesLoaded = false;
};
