/*
 * Finds primary assets among the content files, gives each an id, and loads or unloads them by
 * that id. CreateConfiguredAssetManager starts the work: content classes are scanned, then the
 * paths of each configured type go through ScanPathsForPrimaryAssets to RegisterAssetFile or
 * RegisterClassFile, and both end in AddPrimaryAsset. That method fills three maps that must
 * agree: id to entry, path to id, and type to ids. The load methods look entries up, send their
 * paths to StreamableManager and leave the handle in the entry, where the unload methods find it.
 */
#include "Engine/Assets/AssetManager.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineLog.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/Package.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
	const TCHAR* const EngineSection = TEXT("/Script/Engine.Engine");
	// Shared by ReadBundles and the scratch copy in RegisterAssetFile, which must strip the same
	// key that is read here.
	const TCHAR* const BundlesKey = "$Bundles";

	// Succeeds just for a file whose top level is a JSON object, so callers can use find and erase
	// on the result without checking its kind.
	bool ReadAssetJson(const FContentPath& Path, nlohmann::json& OutJson, FString& OutError)
	{
		FString Text;
		if (!FPaths::FileExists(Path.FilePath) || !FFileHelper::LoadFileToString(Text, *Path.FilePath))
		{
			OutError = FString::Printf(TEXT("no asset file %s"), *Path.FilePath);
			return false;
		}
		FString ParseError;
		if (!FPropertyJson::ParseJson(Text, OutJson, &ParseError) || !OutJson.is_object())
		{
			OutError = FString::Printf(TEXT("%s is not a JSON object: %s"), *Path.FilePath, *ParseError);
			return false;
		}
		return true;
	}

	// "$Bundles": { "Name": ["/Game/...", ...] }. False (with a message) for a malformed entry.
	bool ReadBundles(const nlohmann::json& Json, TMap<FName, TArray<FSoftObjectPath>>& OutBundles, FString& OutError)
	{
		const auto It = Json.find(BundlesKey);
		// Bundles are optional: a file without the key succeeds and leaves OutBundles as it was.
		if (It == Json.end())
		{
			return true;
		}
		if (!It->is_object())
		{
			OutError = TEXT("\"$Bundles\" must be an object of bundle names to path lists");
			return false;
		}
		for (auto Bundle = It->begin(); Bundle != It->end(); ++Bundle)
		{
			if (!Bundle.value().is_array())
			{
				OutError = FString::Printf(TEXT("bundle '%s' must be a list of paths"), Bundle.key().c_str());
				return false;
			}
			// The entry is made before its paths are read, so an empty list still yields a bundle
			// with no paths. After a failure OutBundles may hold the bundles read so far; both
			// callers then drop the whole entry.
			TArray<FSoftObjectPath>& Paths = OutBundles.FindOrAdd(FName(Bundle.key().c_str()));
			for (const nlohmann::json& Entry : Bundle.value())
			{
				if (!Entry.is_string())
				{
					OutError = FString::Printf(TEXT("bundle '%s' holds a value that is not a path"), Bundle.key().c_str());
					return false;
				}
				FSoftObjectPath Path;
				const FString PathText(Entry.get<std::string>().c_str());
				if (!Path.SetPath(PathText) || Path.IsNull())
				{
					OutError = FString::Printf(TEXT("bundle '%s' holds the invalid path '%s'"), Bundle.key().c_str(), *PathText);
					return false;
				}
				// A path listed twice in one bundle is kept once; the same path may still appear
				// in several bundles.
				Paths.AddUnique(Path);
			}
		}
		return true;
	}
}

// Use this where a manager must exist, since it stops the program otherwise. Code that may run
// before the engine has made one goes through GetIfInitialized.
UAssetManager& UAssetManager::Get()
{
	UAssetManager* Manager = GetIfInitialized();
	checkf(Manager, TEXT("UAssetManager::Get: there is no asset manager (the engine creates it in Init)."));
	return *Manager;
}

void FlushAsyncLoading()
{
	// Without a manager there is nothing to flush here, so the call does nothing.
	if (UAssetManager* Manager = UAssetManager::GetIfInitialized())
	{
		Manager->StreamableManager.FlushAsyncLoads();
	}
}

UAssetManager* UAssetManager::GetIfInitialized()
{
	// The engine's pointer is the single source: a manager that is not stored there, or is already
	// marked as garbage, is not found.
	return (GEngine && IsValid(GEngine->AssetManager)) ? GEngine->AssetManager : nullptr;
}

UClass* UAssetManager::GetConfiguredAssetManagerClass()
{
	FString ClassName;
	if (GConfig && GConfig->GetString(EngineSection, TEXT("AssetManagerClassName"), ClassName, GEngineIni))
	{
		// Whitespace is trimmed before the quotes, because a quote followed by a blank would not
		// be at the end of the text. An empty name or None then selects the default class without
		// an error.
		ClassName = ClassName.TrimStartAndEnd().TrimQuotes();
		if (!ClassName.IsEmpty() && ClassName != TEXT("None"))
		{
			UClass* Class = FindClass(ClassName);
			// The class must derive from UAssetManager and be concrete, as
			// CreateConfiguredAssetManager instantiates it directly.
			if (Class && Class->IsChildOf(UAssetManager::StaticClass()) && !Class->HasAnyClassFlags(CLASS_Abstract))
			{
				return Class;
			}
			UE_LOG(LogAssets, Error, TEXT("AssetManagerClassName=%s is not a known asset manager class; using AssetManager."), *ClassName);
		}
	}
	return UAssetManager::StaticClass();
}

UAssetManager* UAssetManager::CreateConfiguredAssetManager(UEngine* Engine)
{
	UAssetManager* Manager = NewObject<UAssetManager>(Engine, GetConfiguredAssetManagerClass());
	if (!Manager)
	{
		return nullptr;
	}
	if (Engine)
	{
		// The manager is published before the initial loading so that code run by the scan can
		// already reach it through Get. With a null Engine it still scans, but Get will not find
		// it.
		Engine->AssetManager = Manager;
	}
	Manager->StartInitialLoading();
	return Manager;
}

void UAssetManager::StartInitialLoading()
{
	// Content classes first: primary assets and their classes may be content classes.
	ContentClasses::ScanContent();
	ScanPrimaryAssetTypesFromConfig();
	// Set last, once both scans have returned; entries skipped with an error do not hold it back.
	bFinishedInitialLoading = true;
}

// Each configured type is handled on its own: an entry without a type name or with a base class
// that cannot be loaded is logged and skipped, and the next one goes on.
void UAssetManager::ScanPrimaryAssetTypesFromConfig()
{
	const UAssetManagerSettings* Settings = GetDefault<UAssetManagerSettings>();
	for (const FPrimaryAssetTypeInfo& Info : Settings->PrimaryAssetTypesToScan)
	{
		if (Info.PrimaryAssetType.IsNone())
		{
			UE_LOG(LogAssets, Error, TEXT("PrimaryAssetTypesToScan: an entry names no PrimaryAssetType; skipped."));
			continue;
		}
		// Null stays in place when the settings name no base class, and the scan then accepts
		// assets of every class. A named class that fails to load must not fall through to that,
		// hence the skip below.
		UClass* BaseClass = nullptr;
		if (!Info.AssetBaseClass.IsNull())
		{
			BaseClass = Info.AssetBaseClass.LoadSynchronous();
			if (!BaseClass)
			{
				UE_LOG(LogAssets, Error, TEXT("PrimaryAssetTypesToScan: type %s has the unknown base class '%s'; skipped."),
					*Info.PrimaryAssetType.ToString(), *Info.AssetBaseClass.ToString());
				continue;
			}
		}
		TArray<FString> Paths;
		for (const FDirectoryPath& Directory : Info.Directories)
		{
			Paths.Add(Directory.Path);
		}
		for (const FSoftObjectPath& Asset : Info.SpecificAssets)
		{
			// Specific assets join the folders in one list. Written as "/Game/Items/Sword.Sword"
			// they contain a dot, which is how the scan tells them from folders.
			Paths.Add(Asset.ToString());
		}
		FPrimaryAssetTypeData& TypeData = AssetTypeMap.FindOrAdd(Info.PrimaryAssetType);
		// Stored before the scan, which fills in type information just where none is present. The
		// type is therefore known afterwards even if it found 0 assets.
		TypeData.Info = Info;
		const int32 Added = ScanPathsForPrimaryAssets(Info.PrimaryAssetType, Paths, BaseClass, Info.bHasBlueprintClasses, Info.bIsEditorOnly);
		UE_LOG(LogAssets, Log, TEXT("Primary asset type %s: %d assets."), *Info.PrimaryAssetType.ToString(), Added);
	}
}

// Each path may be a folder, searched with its subfolders, or a single asset. The result counts
// newly added assets: files that are skipped, or were registered by an earlier scan, add nothing.
// A path that cannot be resolved is logged and does not stop the rest.
int32 UAssetManager::ScanPathsForPrimaryAssets(FPrimaryAssetType PrimaryAssetType, const TArray<FString>& Paths, UClass* BaseClass,
	bool bHasBlueprintClasses, bool bIsEditorOnly)
{
	FPrimaryAssetTypeData& TypeData = AssetTypeMap.FindOrAdd(PrimaryAssetType.GetName());
	// A type that already has information keeps it, so a later scan with other arguments adds
	// assets without changing what GetPrimaryAssetTypeInfo reports.
	if (TypeData.Info.PrimaryAssetType.IsNone())
	{
		TypeData.Info.PrimaryAssetType = PrimaryAssetType.GetName();
		TypeData.Info.AssetBaseClass = TSoftClassPtr<UObject>(BaseClass);
		TypeData.Info.bHasBlueprintClasses = bHasBlueprintClasses;
		TypeData.Info.bIsEditorOnly = bIsEditorOnly;
	}
	int32 Added = 0;
	for (const FString& RawPath : Paths)
	{
		const FString Path = RawPath.TrimStartAndEnd();
		FContentPath Resolved;
		FString Error;
		if (!ContentLoader::ResolveObjectPath(Path, Resolved, &Error))
		{
			UE_LOG(LogAssets, Error, TEXT("Scan of %s: %s."), *PrimaryAssetType.ToString(), *Error);
			continue;
		}
		// A folder: the resolved file path without its ".json".
		const std::filesystem::path Folder(std::string(*Resolved.FilePath.LeftChop(5)));
		// The error_code overloads keep file system failures from throwing.
		std::error_code Ignored;
		// A path without a dot can mean a folder or an asset. When a folder of that name exists
		// the folder is scanned; otherwise the path is registered as one asset.
		if (!Path.Contains(TEXT(".")) && std::filesystem::is_directory(Folder, Ignored))
		{
			// Symbolic links to folders are not followed: a scan never leaves Content/.
			std::vector<std::string> Files;
			// If opening or advancing the iterator fails it becomes the end iterator, so the loop
			// ends with the files gathered so far.
			for (auto It = std::filesystem::recursive_directory_iterator(Folder, Ignored);
				 It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored))
			{
				if (It->is_regular_file(Ignored) && It->path().extension() == ".json")
				{
					// Paths are kept relative to the folder, without the extension and with
					// forward slashes, so that they can be appended to a package name on any
					// platform.
					Files.push_back(std::filesystem::relative(It->path(), Folder, Ignored).replace_extension().generic_string());
				}
			}
			// Scan order does not depend on the file system's.
			std::sort(Files.begin(), Files.end());
			for (const std::string& Relative : Files)
			{
				// For the folder "/Game/Items" and the file Weapons/Sword.json, Relative is
				// "Weapons/Sword", the package "/Game/Items/Weapons/Sword", and the object path
				// "/Game/Items/Weapons/Sword.Sword".
				const FString Package = Resolved.PackageName + FString(TEXT("/")) + FString(Relative.c_str());
				const FString Name(std::filesystem::path(Relative).filename().string().c_str());
				Added += RegisterAssetFile(PrimaryAssetType, Package + FString(TEXT(".")) + Name, BaseClass) ? 1 : 0;
			}
			continue;
		}
		Added += RegisterAssetFile(PrimaryAssetType, Resolved.ObjectPath, BaseClass) ? 1 : 0;
	}
	return Added;
}

// Turns one file into an entry: it reads the JSON, checks the class against BaseClass, collects
// the bundles and settles the id. Any failure returns false before AddPrimaryAsset, so the maps
// stay untouched.
bool UAssetManager::RegisterAssetFile(FPrimaryAssetType PrimaryAssetType, const FString& ObjectPath, UClass* BaseClass)
{
	FContentPath Path;
	FString Error;
	nlohmann::json Json;
	if (!ContentLoader::ResolveObjectPath(ObjectPath, Path, &Error) || !ReadAssetJson(Path, Json, Error))
	{
		UE_LOG(LogAssets, Error, TEXT("Scan of %s: '%s': %s."), *PrimaryAssetType.ToString(), *ObjectPath, *Error);
		return false;
	}
	// Class files branch off before "$Class" is looked up, since they are registered under the
	// class they define.
	if (ContentClasses::IsClassFile(Json))
	{
		return RegisterClassFile(PrimaryAssetType, Path, Json, BaseClass);
	}
	const auto ClassIt = Json.find("$Class");
	UClass* AssetClass =
		(ClassIt != Json.end() && ClassIt->is_string()) ? ContentClasses::FindOrLoadClass(FString(ClassIt->get<std::string>().c_str())) : nullptr;
	if (!AssetClass)
	{
		UE_LOG(LogAssets, Error, TEXT("Scan of %s: '%s' names no known \"$Class\"; skipped."), *PrimaryAssetType.ToString(), *Path.ObjectPath);
		return false;
	}
	if (BaseClass && !AssetClass->IsChildOf(BaseClass))
	{
		// Other kinds of assets may share the folder.
		UE_LOG(LogAssets, Verbose, TEXT("Scan of %s: '%s' is a %s, not a %s; skipped."), *PrimaryAssetType.ToString(), *Path.ObjectPath,
			*AssetClass->GetName(), *BaseClass->GetName());
		return false;
	}
	FPrimaryAssetEntry Entry;
	Entry.AssetPath = FSoftObjectPath(Path.ObjectPath);
	if (!ReadBundles(Json, Entry.Bundles, Error))
	{
		UE_LOG(LogAssets, Error, TEXT("Scan of %s: '%s': %s; skipped."), *PrimaryAssetType.ToString(), *Path.ObjectPath, *Error);
		return false;
	}

	// The file's name is the id for classes other than UPrimaryDataAsset, and also for an abstract
	// one that is not loaded, since no scratch copy can be made of it.
	FPrimaryAssetId Id(PrimaryAssetType, FName(*Path.ObjectName));
	if (AssetClass->IsChildOf(UPrimaryDataAsset::StaticClass()))
	{
		// The asset decides its own id (it may come from its properties): ask it, from the loaded
		// asset when it is in memory, else from a scratch copy that is thrown away.
		if (const UPrimaryDataAsset* Loaded = Cast<UPrimaryDataAsset>(Entry.AssetPath.ResolveObject()))
		{
			Id = Loaded->GetPrimaryAssetId();
		}
		else if (!AssetClass->HasAnyClassFlags(CLASS_Abstract))
		{
			// The counter gives each scratch copy a package of its own, so it cannot collide with
			// the real asset or with an earlier copy still awaiting collection. The object keeps
			// the asset's name, so an id built from the name comes out the same.
			static std::atomic<int32> ScratchCounter{0};
			UPackage* ScratchPackage = CreatePackage(FString::Printf(TEXT("/Temp/AssetScan%d"), ScratchCounter.fetch_add(1)));
			UPrimaryDataAsset* Scratch = ScratchPackage
				? NewObject<UPrimaryDataAsset>(ScratchPackage, AssetClass, FName(*Path.ObjectName), RF_Transient)
				: nullptr;
			nlohmann::json Properties = Json;
			// The two "$" keys describe the file and are not properties of the object, so they are
			// removed from a copy; Json itself stays whole.
			Properties.erase("$Class");
			Properties.erase(BundlesKey);
			FString ReadError;
			const bool bRead = Scratch && FPropertyJson::JsonToObject(Properties, Scratch, &ReadError);
			if (bRead)
			{
				// The id must be taken before the scratch object and its package are marked as
				// garbage below.
				Id = Scratch->GetPrimaryAssetId();
			}
			if (Scratch)
			{
				Scratch->MarkAsGarbage();
			}
			if (ScratchPackage)
			{
				ScratchPackage->MarkAsGarbage();
			}
			if (!bRead)
			{
				UE_LOG(LogAssets, Error, TEXT("Scan of %s: '%s': %s; skipped."), *PrimaryAssetType.ToString(), *Path.ObjectPath, *ReadError);
				return false;
			}
		}
	}
	return AddPrimaryAsset(PrimaryAssetType, Id, MoveTemp(Entry));
}

bool UAssetManager::RegisterClassFile(FPrimaryAssetType PrimaryAssetType, const FContentPath& Path, const nlohmann::json& Json, UClass* BaseClass)
{
	// A content class is a primary asset of the type when it derives from the type's base class; its id
	// is its default object's (the name of its asset, not of the class).
	FString Error;
	// The class has to be loaded here, not just named, because both the base class check and the
	// id need it.
	UClass* Class = ContentClasses::LoadClass(ContentClasses::MakeClassPath(Path.PackageName), &Error);
	if (!Class)
	{
		UE_LOG(LogAssets, Error, TEXT("Scan of %s: '%s': %s; skipped."), *PrimaryAssetType.ToString(), *Path.ObjectPath, *Error);
		return false;
	}
	if (BaseClass && !Class->IsChildOf(BaseClass))
	{
		UE_LOG(LogAssets, Verbose, TEXT("Scan of %s: '%s' is a %s, not a %s; skipped."), *PrimaryAssetType.ToString(), *Class->GetPathName(),
			*Class->GetSuperClass()->GetName(), *BaseClass->GetName());
		return false;
	}
	FPrimaryAssetEntry Entry;
	// The entry points at the class, not at the asset name in the file, so loading this id loads
	// the class and GetPrimaryAssetObjectClass can resolve it.
	Entry.AssetPath = FSoftObjectPath(Class->GetPathName());
	if (!ReadBundles(Json, Entry.Bundles, Error))
	{
		UE_LOG(LogAssets, Error, TEXT("Scan of %s: '%s': %s; skipped."), *PrimaryAssetType.ToString(), *Class->GetPathName(), *Error);
		return false;
	}
	// Stands when the default object is not a UPrimaryDataAsset and so has no id of its own to
	// give.
	FPrimaryAssetId Id(PrimaryAssetType, FName(*Path.ObjectName));
	if (const UPrimaryDataAsset* Default = Cast<UPrimaryDataAsset>(Class->GetDefaultObject()))
	{
		const FPrimaryAssetId OwnId = Default->GetPrimaryAssetId();
		if (OwnId.IsValid() && OwnId.PrimaryAssetType == PrimaryAssetType)
		{
			Id = OwnId;
		}
		else
		{
			// A class's own id names its native class as the type; the scan's type is the one asked for.
			Id = FPrimaryAssetId(PrimaryAssetType, OwnId.IsValid() ? OwnId.PrimaryAssetName : FName(*Path.ObjectName));
		}
	}
	return AddPrimaryAsset(PrimaryAssetType, Id, MoveTemp(Entry));
}

// The last gate for both kinds of file, and the place where the three maps are written together.
// An id of another type is refused here; RegisterClassFile avoids that by rebuilding the id with
// the scanned type, while a data asset's own id is taken as it is.
bool UAssetManager::AddPrimaryAsset(FPrimaryAssetType PrimaryAssetType, const FPrimaryAssetId& Id, FPrimaryAssetEntry&& Entry)
{
	if (!Id.IsValid())
	{
		UE_LOG(LogAssets, Warning, TEXT("Scan of %s: '%s' has no valid primary asset id; skipped."), *PrimaryAssetType.ToString(),
			*Entry.AssetPath.ToString());
		return false;
	}
	if (Id.PrimaryAssetType != PrimaryAssetType)
	{
		UE_LOG(LogAssets, Warning, TEXT("Scan of %s: '%s' reports the id %s of another type; skipped."), *PrimaryAssetType.ToString(),
			*Entry.AssetPath.ToString(), *Id.ToString());
		return false;
	}
	if (const FPrimaryAssetEntry* Existing = AssetMap.Find(Id))
	{
		// Finding the same path again is normal when scans overlap, so it is passed over silently.
		// Two different paths with one id are a conflict: the first stays, and because files are
		// sorted the winner within a folder is predictable.
		if (Existing->AssetPath != Entry.AssetPath)
		{
			UE_LOG(LogAssets, Error, TEXT("Scan of %s: '%s' and '%s' both have the id %s; the first is kept."), *PrimaryAssetType.ToString(),
				*Existing->AssetPath.ToString(), *Entry.AssetPath.ToString(), *Id.ToString());
		}
		return false;
	}
	// The path is recorded before the entry is moved into AssetMap, as Entry must not be read
	// after the move.
	PathToId.Add(Entry.AssetPath, Id);
	AssetMap.Add(Id, MoveTemp(Entry));
	AssetTypeMap.FindOrAdd(PrimaryAssetType.GetName()).Ids.Add(Id);
	return true;
}

bool UAssetManager::GetPrimaryAssetTypeInfo(FPrimaryAssetType PrimaryAssetType, FPrimaryAssetTypeInfo& OutInfo) const
{
	if (const FPrimaryAssetTypeData* Data = AssetTypeMap.Find(PrimaryAssetType.GetName()))
	{
		OutInfo = Data->Info;
		return true;
	}
	return false;
}

void UAssetManager::GetPrimaryAssetTypeInfoList(TArray<FPrimaryAssetTypeInfo>& OutInfos) const
{
	OutInfos.Reset();
	for (const auto& Pair : AssetTypeMap)
	{
		OutInfos.Add(Pair.Value.Info);
	}
}

// Appends to the list without emptying it, unlike GetPrimaryAssetTypeInfoList. The result tells
// whether this type has ids: a known type with no assets gives false, whatever the list already
// held.
bool UAssetManager::GetPrimaryAssetIdList(FPrimaryAssetType PrimaryAssetType, TArray<FPrimaryAssetId>& OutPrimaryAssetIdList) const
{
	if (const FPrimaryAssetTypeData* Data = AssetTypeMap.Find(PrimaryAssetType.GetName()))
	{
		OutPrimaryAssetIdList.Append(Data->Ids);
		return !Data->Ids.IsEmpty();
	}
	return false;
}

FSoftObjectPath UAssetManager::GetPrimaryAssetPath(const FPrimaryAssetId& PrimaryAssetId) const
{
	const FPrimaryAssetEntry* Entry = AssetMap.Find(PrimaryAssetId);
	return Entry ? Entry->AssetPath : FSoftObjectPath();
}

FPrimaryAssetId UAssetManager::GetPrimaryAssetIdForPath(const FSoftObjectPath& ObjectPath) const
{
	const FPrimaryAssetId* Id = PathToId.Find(ObjectPath);
	return Id ? *Id : FPrimaryAssetId();
}

UObject* UAssetManager::GetPrimaryAssetObject(const FPrimaryAssetId& PrimaryAssetId) const
{
	const FPrimaryAssetEntry* Entry = AssetMap.Find(PrimaryAssetId);
	// Resolving finds an object already in memory and does not load it, so null can mean an
	// unknown id or an asset not loaded yet.
	return Entry ? Entry->AssetPath.ResolveObject() : nullptr;
}

UClass* UAssetManager::GetPrimaryAssetObjectClass(const FPrimaryAssetId& PrimaryAssetId) const
{
	const FPrimaryAssetEntry* Entry = AssetMap.Find(PrimaryAssetId);
	// The stored path is itself resolved as a class, which suits the entries made by
	// RegisterClassFile.
	return Entry ? FSoftClassPath(Entry->AssetPath).ResolveClass() : nullptr;
}

// An unknown id, an unknown bundle and an empty bundle all give an empty list.
TArray<FSoftObjectPath> UAssetManager::GetAssetBundleEntries(const FPrimaryAssetId& PrimaryAssetId, FName BundleName) const
{
	const FPrimaryAssetEntry* Entry = AssetMap.Find(PrimaryAssetId);
	const TArray<FSoftObjectPath>* Paths = Entry ? Entry->Bundles.Find(BundleName) : nullptr;
	return Paths ? *Paths : TArray<FSoftObjectPath>();
}

// Makes one request per known id, covering the asset and its chosen bundles, and returns one
// handle for the whole. With three ids of which one is unknown, two requests are made and
// combined; with a single request its own handle is returned. If no request succeeds the result is
// null and the delegate is not bound.
TSharedPtr<FStreamableHandle> UAssetManager::LoadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToLoad, const TArray<FName>& LoadBundles,
	FStreamableDelegate DelegateToCall, TAsyncLoadPriority Priority)
{
	TArray<TSharedPtr<FStreamableHandle>> Handles;
	TArray<FPrimaryAssetId> LoadedIds;
	for (const FPrimaryAssetId& Id : AssetsToLoad)
	{
		FPrimaryAssetEntry* Entry = AssetMap.Find(Id);
		if (!Entry)
		{
			UE_LOG(LogAssets, Warning, TEXT("LoadPrimaryAssets: unknown primary asset id '%s'."), *Id.ToString());
			continue;
		}
		TArray<FSoftObjectPath> Paths;
		Paths.Add(Entry->AssetPath);
		for (const FName& Bundle : LoadBundles)
		{
			// A bundle the asset does not have is skipped quietly, so one list of bundle names can
			// serve assets with different bundles.
			if (const TArray<FSoftObjectPath>* BundlePaths = Entry->Bundles.Find(Bundle))
			{
				Paths.Append(*BundlePaths);
			}
		}
		// Each request gets an empty delegate; the caller's is bound once to the final handle, so
		// it is not attached to every asset separately.
		TSharedPtr<FStreamableHandle> Handle = StreamableManager.RequestAsyncLoad(MoveTemp(Paths), FStreamableDelegate(), Priority,
			false, false, FString::Printf(TEXT("LoadPrimaryAssets(%s)"), *Id.ToString()));
		if (Handle)
		{
			// Stored per asset, so that one asset can be unloaded later even if it was loaded as
			// part of a group.
			Entry->Handle = Handle;
			Handles.Add(Handle);
		}
	}
	if (Handles.IsEmpty())
	{
		return nullptr;
	}
	TSharedPtr<FStreamableHandle> Result;
	if (Handles.Num() == 1)
	{
		Result = Handles[0];
	}
	else
	{
		Result = StreamableManager.CreateCombinedHandle(Handles, FString(TEXT("LoadPrimaryAssets")));
	}
	if (Result)
	{
		Result->BindCompleteDelegate(MoveTemp(DelegateToCall));
	}
	return Result;
}

TSharedPtr<FStreamableHandle> UAssetManager::LoadPrimaryAsset(const FPrimaryAssetId& AssetToLoad, const TArray<FName>& LoadBundles,
	FStreamableDelegate DelegateToCall, TAsyncLoadPriority Priority)
{
	TArray<FPrimaryAssetId> Ids;
	Ids.Add(AssetToLoad);
	return LoadPrimaryAssets(Ids, LoadBundles, MoveTemp(DelegateToCall), Priority);
}

TSharedPtr<FStreamableHandle> UAssetManager::LoadPrimaryAssetsWithType(FPrimaryAssetType PrimaryAssetType, const TArray<FName>& LoadBundles,
	FStreamableDelegate DelegateToCall, TAsyncLoadPriority Priority)
{
	TArray<FPrimaryAssetId> Ids;
	// A type without assets is reported here, because an empty id list would give null from
	// LoadPrimaryAssets without a message.
	if (!GetPrimaryAssetIdList(PrimaryAssetType, Ids))
	{
		UE_LOG(LogAssets, Warning, TEXT("LoadPrimaryAssetsWithType: no primary assets of type '%s'."), *PrimaryAssetType.ToString());
		return nullptr;
	}
	return LoadPrimaryAssets(Ids, LoadBundles, MoveTemp(DelegateToCall), Priority);
}

// The result counts known ids, loaded or not: for one loaded, one known but not loaded and one
// unknown id it is 2. The entries stay registered, so the assets can be loaded again by id.
int32 UAssetManager::UnloadPrimaryAssets(const TArray<FPrimaryAssetId>& AssetsToUnload)
{
	int32 Count = 0;
	for (const FPrimaryAssetId& Id : AssetsToUnload)
	{
		if (FPrimaryAssetEntry* Entry = AssetMap.Find(Id))
		{
			if (Entry->Handle)
			{
				// The handle is released explicitly because the caller of the load may share it;
				// dropping this pointer alone would leave it active.
				Entry->Handle->ReleaseHandle();
				Entry->Handle.Reset();
			}
			++Count;
		}
	}
	return Count;
}

int32 UAssetManager::UnloadPrimaryAsset(const FPrimaryAssetId& AssetToUnload)
{
	TArray<FPrimaryAssetId> Ids;
	Ids.Add(AssetToUnload);
	return UnloadPrimaryAssets(Ids);
}

TSharedPtr<FStreamableHandle> UAssetManager::GetPrimaryAssetHandle(const FPrimaryAssetId& PrimaryAssetId) const
{
	const FPrimaryAssetEntry* Entry = AssetMap.Find(PrimaryAssetId);
	// Null for an unknown id and for an asset that has no load request stored.
	return Entry ? Entry->Handle : nullptr;
}

UObject* UAssetManager::GetStreamableAssetSynchronously(const FSoftObjectPath& Path)
{
	if (UAssetManager* Manager = GetIfInitialized())
	{
		return Manager->StreamableManager.LoadSynchronous(Path);
	}
	// Without a manager, as before the engine has made one, the path loads itself, so callers need
	// not check for one.
	return Path.TryLoad();
}
