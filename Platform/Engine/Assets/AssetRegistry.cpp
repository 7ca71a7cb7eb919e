/*
 * Answers questions about the content folder straight from disk, so nothing is cached between
 * queries and a file added meanwhile shows up in the next one. A query turns the package path into
 * a folder prefix, filters the content file list by it, peeks into each match for its class, and
 * then merges in registered classes that no file accounted for. The single shared instance holds
 * just the two events and the files-loaded flag; queries do not look at that flag.
 */
#include "Engine/Assets/AssetRegistry.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/Paths.h"
#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Engine/EngineLog.h"
#include "Object/UObject/Class.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>

namespace
{
	// The class an asset file names, without loading it: "$Class", or a content class for a class file.
	// Empty for a file that does not parse (loading it reports why).
	FString ReadAssetClass(const std::string& RelativePath)
	{
		std::ifstream Stream(std::string(*FPaths::ProjectContentDir()) + RelativePath + ".json", std::ios::binary);
		// With exceptions off, a missing or malformed file gives a discarded value, which fails
		// the object test below instead of throwing.
		const nlohmann::json Json = nlohmann::json::parse(Stream, nullptr, false);
		if (!Json.is_object())
		{
			return FString();
		}
		if (ContentClasses::IsClassFile(Json))
		{
			return FString(FAssetData::AssetClassBlueprint);
		}
		const auto Class = Json.find("$Class");
		return Class != Json.end() && Class->is_string() ? FString(Class->get<std::string>().c_str()) : FString();
	}

	FAssetData MakeAssetData(const FString& PackageName, const FString& AssetClassPath)
	{
		FAssetData Data;
		const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		Data.PackageName = FName(*PackageName);
		Data.PackagePath = FName(*PackageName.Left(Slash));
		Data.AssetName = FName(*PackageName.Mid(Slash + 1));
		Data.AssetClassPath = AssetClassPath;
		return Data;
	}
}

IAssetRegistry& IAssetRegistry::Get()
{
	static IAssetRegistry Registry;
	return Registry;
}

bool IAssetRegistry::GetAssetsByPath(FName PackagePath, TArray<FAssetData>& OutAssetData, bool bRecursive, bool bIncludeOnlyOnDiskAssets) const
{
	FString RelativeFolder;
	FString Error;
	if (!ContentLoader::ResolveFolderPath(PackagePath.ToString(), RelativeFolder, &Error))
	{
		UE_LOG(LogAssets, Warning, TEXT("GetAssetsByPath: %s."), *Error);
		return false;
	}
	// The closing slash keeps a query for "UI" from matching "UIKit/Icon"; the content root has an
	// empty prefix, which matches every file.
	const std::string Prefix = RelativeFolder.IsEmpty() ? std::string() : std::string(*RelativeFolder) + "/";
	const FString FolderName = RelativeFolder.IsEmpty() ? FString(TEXT("/Game")) : FString(TEXT("/Game/")) + RelativeFolder;

	TArray<FAssetData> Found;
	for (const std::string& Relative : ContentClasses::ListContentFiles())
	{
		if (Relative.compare(0, Prefix.size(), Prefix) != 0 || (!bRecursive && Relative.find('/', Prefix.size()) != std::string::npos))
		{
			continue;
		}
		Found.Add(MakeAssetData(FString(TEXT("/Game/")) + FString(Relative.c_str()), ReadAssetClass(Relative)));
	}
	if (!bIncludeOnlyOnDiskAssets)
	{
		TArray<UClass*> Classes;
		ContentClasses::GetContentClassesUnder(FolderName, Classes);
		for (const UClass* Class : Classes)
		{
			const FString PackageName = Class->GetPackageName();
			// A class lies directly in the folder when its last slash sits where the folder name
			// ends: for "/Game/UI" (length 8), "/Game/UI/Icon" has it at 8, "/Game/UI/Sub/Icon"
			// further on.
			const bool bDirect = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd) == FolderName.Len();
			// A class made from a file was already added by the loop over the files.
			const bool bListed = Found.ContainsByPredicate([&PackageName](const FAssetData& Data) { return Data.PackageName == FName(*PackageName); });
			if ((bRecursive || bDirect) && !bListed)
			{
				Found.Add(MakeAssetData(PackageName, FString(FAssetData::AssetClassBlueprint)));
			}
		}
	}
	// Sorts this query's results alone; entries the caller already had in OutAssetData stay in
	// front, untouched.
	Found.Sort([](const FAssetData& A, const FAssetData& B) { return A.GetObjectPathString() < B.GetObjectPathString(); });
	OutAssetData.Append(Found);
	return true;
}

void IAssetRegistry::BroadcastFilesLoaded()
{
	// Set before the broadcast, so a listener that asks IsLoadingAssets gets false.
	bFilesLoaded = true;
	FilesLoaded.Broadcast();
}

void IAssetRegistry::BroadcastAssetUpdated(UObject* Asset)
{
	AssetUpdated.Broadcast(Asset);
}
