// Memory investigation: "KS.ObjListToCollection" writes every asset loaded right now into a static
// asset collection file under Saved/Collections, for the editor's collection browser.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"

class UObject;
class UWorld;

namespace KestruneMemoryDebugCommands
{
	// The console command's handler: collects the loaded assets, names the collection
	// "_LoadedAssets_<HHMMSS>_<Map>[_<Arg0>]", writes it and logs where it went.
	void ObjListToCollection(const TArray<FString>& Args, UWorld* World);

	// The object paths of the loaded assets (class default objects and transient objects left out),
	// sorted ascending ignoring case.
	TArray<FString> GatherLoadedAssetPaths();

	// Whether Object is an asset: a public, non-transient object directly inside a content package.
	bool IsLoadedAsset(const UObject* Object);

	// The collection's name for a local time of HHMMSS in the map, with the command's arguments.
	// Empty when the first argument is not a plain file name (it must not reach outside the folder).
	FString MakeCollectionName(const FString& TimeHHMMSS, const FString& MapName, const TArray<FString>& Args);

	// Writes Saved/Collections/<Name>.collection (replacing an existing one) and answers its absolute
	// path, or an empty string when the file cannot be written.
	FString WriteCollection(const FString& CollectionName, const TArray<FString>& ObjectPaths);
}
