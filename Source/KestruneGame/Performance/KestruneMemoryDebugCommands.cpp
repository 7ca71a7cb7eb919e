/*
 * A console command handler turns the objects in memory into a collection file. It gathers and
 * sorts the paths of loaded assets, builds a name from the time, the map and an optional argument,
 * and writes the text in one go. An empty string stands for failure between the steps: a rejected
 * argument gives an empty name, and then nothing is written.
 */
#include "KestruneGame/Performance/KestruneMemoryDebugCommands.h"

#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Guid.h"
#include "Core/Misc/Paths.h"
#include "Engine/World/World.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

#include <ctime>

namespace KestruneMemoryDebugCommands
{
	namespace
	{
		FString LocalTimeHHMMSS()
		{
			const std::time_t Now = std::time(nullptr);
			std::tm Local{};
			localtime_r(&Now, &Local);
			// Six digits and the terminator fit easily: 14:05:09 becomes "140509".
			char Buffer[16] = {};
			std::strftime(Buffer, sizeof(Buffer), "%H%M%S", &Local);
			return FString(Buffer);
		}
	}

	bool IsLoadedAsset(const UObject* Object)
	{
		if (Object == nullptr || !IsValid(Object) || Object->IsTemplate() || Object->HasAnyFlags(RF_Transient) ||
			!Object->HasAnyFlags(RF_Public))
		{
			return false;
		}
		// The direct outer must be the package, so objects nested inside an asset are not listed
		// beside it.
		const UPackage* Package = Cast<UPackage>(Object->GetOuter());
		return Package != nullptr && Package != GetTransientPackage();
	}

	TArray<FString> GatherLoadedAssetPaths()
	{
		// The platform has no script-generated classes: every listed object is an asset.
		TArray<UObject*> Objects;
		GetObjectsOfClass(UObject::StaticClass(), Objects);
		TArray<FString> Paths;
		for (const UObject* Object : Objects)
		{
			if (IsLoadedAsset(Object))
			{
				Paths.Add(Object->GetPathName());
			}
		}
		Paths.Sort();
		return Paths;
	}

	FString MakeCollectionName(const FString& TimeHHMMSS, const FString& MapName, const TArray<FString>& Args)
	{
		FString Suffix;
		if (Args.Num() > 0)
		{
			FString Reason;
			// Only the first argument is used, and it is checked because it becomes part of the
			// file's name.
			if (!FPaths::IsValidPlainFileName(Args[0], &Reason))
			{
				UE_LOG(LogKestrune, Error, TEXT("KS.ObjListToCollection: '%s' cannot be part of a file name: %s"), *Args[0],
					*Reason);
				return FString();
			}
			Suffix = TEXT("_") + Args[0];
		}
		// Time 140509, map Town and argument before give "_LoadedAssets_140509_Town_before";
		// without an argument the name ends after the map.
		return FString::Printf(TEXT("_LoadedAssets_%s_%s%s"), *TimeHHMMSS, *MapName, *Suffix);
	}

	FString WriteCollection(const FString& CollectionName, const TArray<FString>& ObjectPaths)
	{
		const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("Collections"));
		const FString File = FPaths::Combine(Folder, CollectionName + TEXT(".collection"));
		FString Text;
		Text += TEXT("FileVersion:2\n");
		Text += TEXT("Type:Static\n");
		// Each write makes a new Guid, even when it replaces a file of the same name.
		Text += FString::Printf(TEXT("Guid:%s\n"), *FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens));
		Text += TEXT("\n");
		for (const FString& Path : ObjectPaths)
		{
			Text += Path + TEXT("\n");
		}
		if (!FFileHelper::SaveStringToFile(Text, *File))
		{
			return FString();
		}
		return FPaths::ConvertRelativePathToFull(File);
	}

	void ObjListToCollection(const TArray<FString>& Args, UWorld* World)
	{
		const TArray<FString> Paths = GatherLoadedAssetPaths();
		const FString MapName = World != nullptr ? World->GetName() : FString();
		const FString Name = MakeCollectionName(LocalTimeHHMMSS(), MapName, Args);
		const FString Written = Name.IsEmpty() ? FString() : WriteCollection(Name, Paths);
		UE_LOG(LogKestrune, Warning, TEXT("Wrote collection of loaded assets to %s"), *Written);
	}
}
