#include "KestruneGame/Stats/GX_StatsSubsystem.h"

#include "Core/Async/Async.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "KestruneGame/Stats/GX_StatPrimaryDataAsset.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{
	const FPrimaryAssetType StatsAssetType(TEXT("Stats"));

	// "/Game/Folder/Name.Name" for Content/Folder/Name.json; empty when the file name cannot be one.
	FString ObjectPathOfContentFile(const std::filesystem::path& ContentDir, const std::filesystem::path& File)
	{
		std::error_code Error;
		const std::filesystem::path Relative = std::filesystem::relative(File, ContentDir, Error);
		if (Error || Relative.empty())
		{
			return FString();
		}
		std::filesystem::path WithoutExtension = Relative;
		WithoutExtension.replace_extension();
		const std::string Package = "/Game/" + WithoutExtension.generic_string();
		const std::string Object = WithoutExtension.filename().string();
		return FString((Package + "." + Object).c_str());
	}

	// The class an asset file names, or null when the file is not a readable asset of a known class.
	UClass* ClassOfContentFile(const std::filesystem::path& File)
	{
		std::ifstream Stream(File);
		if (!Stream)
		{
			return nullptr;
		}
		const nlohmann::json Json = nlohmann::json::parse(Stream, nullptr, false);
		if (Json.is_discarded() || !Json.is_object())
		{
			UE_LOG(LogKestruneAssetManager, Warning, TEXT("Skipping %s: not a JSON asset."), File.string().c_str());
			return nullptr;
		}
		const auto ClassIt = Json.find("$Class");
		if (ClassIt == Json.end() || !ClassIt->is_string())
		{
			return nullptr;
		}
		return FindClass(FString(ClassIt->get<std::string>().c_str()));
	}
}

TArray<TPair<FPrimaryAssetId, FString>> UGX_StatsSubsystem::ListPrimaryAssets(FPrimaryAssetType Type)
{
	TArray<TPair<FPrimaryAssetId, FString>> Result;
	const std::filesystem::path ContentDir{std::string(*FPaths::ProjectContentDir())};
	std::error_code Error;
	if (!std::filesystem::is_directory(ContentDir, Error))
	{
		return Result;
	}
	std::vector<std::filesystem::path> Files;
	for (auto It = std::filesystem::recursive_directory_iterator(ContentDir, Error);
		 !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error))
	{
		if (It->is_regular_file(Error) && It->path().extension() == ".json")
		{
			Files.push_back(It->path());
		}
	}
	std::sort(Files.begin(), Files.end());

	for (const std::filesystem::path& File : Files)
	{
		UClass* AssetClass = ClassOfContentFile(File);
		if (AssetClass == nullptr || !AssetClass->IsChildOf(UPrimaryDataAsset::StaticClass()))
		{
			continue;
		}
		const FString ObjectPath = ObjectPathOfContentFile(ContentDir, File);
		const UPrimaryDataAsset* Asset = ObjectPath.IsEmpty() ? nullptr : LoadObject<UPrimaryDataAsset>(nullptr, ObjectPath);
		if (Asset == nullptr)
		{
			continue;
		}
		const FPrimaryAssetId Id = Asset->GetPrimaryAssetId();
		if (Id.IsValid() && Id.PrimaryAssetType == Type)
		{
			Result.Add(TPair<FPrimaryAssetId, FString>(Id, ObjectPath));
		}
	}
	return Result;
}

void UGX_StatsSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	LoadStats();
}

void UGX_StatsSubsystem::LoadStats()
{
	TArray<FPrimaryAssetId> AssetIds;
	for (const TPair<FPrimaryAssetId, FString>& Entry : ListPrimaryAssets(StatsAssetType))
	{
		if (!AssetPaths.Contains(Entry.Key))
		{
			AssetPaths.Add(Entry.Key, Entry.Value);
			AssetIds.Add(Entry.Key);
		}
		else
		{
			UE_LOG(LogKestruneAssetManager, Warning, TEXT("UGX_StatsSubsystem::LoadStats: %s is used by %s and %s; keeping the first."),
				*Entry.Key.ToString(), **AssetPaths.Find(Entry.Key), *Entry.Value);
		}
	}
	// The load completes on a later tick, as an asynchronous load does.
	TWeakObjectPtr<UGX_StatsSubsystem> WeakThis(this);
	AsyncTask(ENamedThreads::GameThread, [WeakThis, AssetIds]() {
		if (UGX_StatsSubsystem* Subsystem = WeakThis.Get())
		{
			Subsystem->OnStatsListLoaded(AssetIds);
		}
	});
}

void UGX_StatsSubsystem::OnStatsListLoaded(const TArray<FPrimaryAssetId>& AssetIds)
{
	StatToAsset.Reserve(AssetIds.Num());
	for (const FPrimaryAssetId& AssetId : AssetIds)
	{
		if (const UGX_StatPrimaryDataAsset* Stat = Cast<UGX_StatPrimaryDataAsset>(LoadPrimaryAsset(AssetId)))
		{
			StatToAsset.FindOrAdd(Stat->StatTag) = Stat->GetPrimaryAssetId();
		}
	}
}

UObject* UGX_StatsSubsystem::LoadPrimaryAsset(const FPrimaryAssetId& AssetId) const
{
	const FString* ObjectPath = AssetPaths.Find(AssetId);
	return ObjectPath ? StaticLoadObject(UObject::StaticClass(), nullptr, *ObjectPath) : nullptr;
}

FPrimaryAssetId UGX_StatsSubsystem::GetStatAssetId(FGameplayTag StatTag) const
{
	const FPrimaryAssetId* AssetId = StatToAsset.Find(StatTag);
	return AssetId ? *AssetId : FPrimaryAssetId();
}

void UGX_StatsSubsystem::GetStatsInfo(const TArray<FGameplayTag>& StatTags, const FOnStatLoaded& OnStatsLoaded)
{
	TArray<FPrimaryAssetId> AssetIds;
	for (const FGameplayTag& StatTag : StatTags)
	{
		if (const FPrimaryAssetId* AssetId = StatToAsset.Find(StatTag))
		{
			AssetIds.Add(*AssetId);
		}
	}
	TWeakObjectPtr<UGX_StatsSubsystem> WeakThis(this);
	AsyncTask(ENamedThreads::GameThread, [WeakThis, AssetIds, OnStatsLoaded]() {
		const UGX_StatsSubsystem* Subsystem = WeakThis.Get();
		if (Subsystem == nullptr)
		{
			return;
		}
		TArray<UGX_StatPrimaryDataAsset*> LoadedAssets;
		LoadedAssets.Reserve(AssetIds.Num());
		for (const FPrimaryAssetId& AssetId : AssetIds)
		{
			LoadedAssets.Add(Cast<UGX_StatPrimaryDataAsset>(Subsystem->LoadPrimaryAsset(AssetId)));
		}
		OnStatsLoaded.ExecuteIfBound(LoadedAssets);
	});
}
