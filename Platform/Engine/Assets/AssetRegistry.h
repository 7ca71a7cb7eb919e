// IAssetRegistry: the editor's index of the content, as far as game code listens to it: the
// files-loaded event (the first scan of the content has finished) and the asset-updated event (an asset
// was changed and saved). Here the content loader needs no index, so the events are raised by whoever
// plays the editor's part (tools and tests, through the Broadcast functions); IsLoadingAssets answers
// whether the files-loaded event is still to come.
// Leaves out: asset data queries, dependencies, tags (the asset manager answers what game code asks).
//
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"

class UObject;

DECLARE_MULTICAST_DELEGATE(FAssetRegistryFilesLoaded);
DECLARE_MULTICAST_DELEGATE_OneParam(FAssetRegistryAssetUpdated, UObject* /*Asset*/);

class IAssetRegistry
{
public:
	static IAssetRegistry& Get();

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
