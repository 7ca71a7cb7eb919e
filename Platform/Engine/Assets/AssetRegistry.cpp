#include "Engine/Assets/AssetRegistry.h"

IAssetRegistry& IAssetRegistry::Get()
{
	static IAssetRegistry Registry;
	return Registry;
}

void IAssetRegistry::BroadcastFilesLoaded()
{
	bFilesLoaded = true;
	FilesLoaded.Broadcast();
}

void IAssetRegistry::BroadcastAssetUpdated(UObject* Asset)
{
	AssetUpdated.Broadcast(Asset);
}
