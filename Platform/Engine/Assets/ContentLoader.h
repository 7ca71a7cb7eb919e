// Loading of data assets from the project's Content/ folder.
//
// An object path "/Game/Folder/Name.Name" names the asset "Name" in the package "/Game/Folder/Name",
// stored in Content/Folder/Name.json (the object part may be left out: "/Game/Folder/Name"). The
// file holds one asset, in the object layer's JSON form of an instanced object:
//     { "$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset", "StatTag": "Stats.Health", ... }
// where "$Class" is a registered class (path or name) or a content class ("/Game/.../Name.Name_C",
// ContentClasses.h) and the other keys are the asset's reflected properties. A class file (one that
// names a "$Parent") is no asset: loading it as one is an error that names its class.
//
// Paths come from content and from config, so they are validated before any file is touched:
// only "/Game/" paths, segments of letters, digits, '_' and '-', no "." or ".." segments, the
// object name equal to the package's last segment, and the resolved file inside Content/ (also
// through symbolic links). A refused path or a bad file gives null and a clear error.
//
// An asset whose references lead back to it (A refers to A, or A -> B -> A) is refused with an error
// naming the cycle, and so is every asset of the cycle that was being loaded. An asset whose
// IsDataValid answers Invalid is refused with the errors it reported.
//
// Loaded assets stay in memory (rooted) for the rest of the run and are found again by path.
// Thread-safe (loads are serialised).
//
// A class may register its own reader (RegisterAssetReader) for assets that keep the fields they can read
// instead of refusing the whole file; it is used for the class and its subclasses. SaveAsset writes an
// asset back in the form loading reads, atomically.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <nlohmann/json_fwd.hpp>

class UClass;
class UObject;

struct FContentPath
{
	// "/Game/Folder/Name"
	FString PackageName;
	// "Name"
	FString ObjectName;
	// "/Game/Folder/Name.Name"
	FString ObjectPath;
	// Absolute path of the JSON file.
	FString FilePath;
};

namespace ContentLoader
{
	// Validates an object path and maps it to its file. False with OutError filled when refused.
	bool ResolveObjectPath(const FString& ObjectPath, FContentPath& OutPath, FString* OutError = nullptr);
	// Validates a content folder ("/Game" or "/Game/Folder/Sub", a trailing '/' allowed) and gives its path
	// below Content/ ("Folder/Sub"; empty for "/Game"). False with OutError filled when refused.
	bool ResolveFolderPath(const FString& FolderPath, FString& OutRelativeFolder, FString* OutError = nullptr);

	// Installs the soft object and soft class loader hooks (soft pointers' LoadSynchronous reaches
	// this loader; "/Script/..." class paths resolve to registered native classes, "/Game/..." class
	// paths to content classes, ContentClasses.h). Idempotent.
	void InstallLoaderHooks();

	// Reads an asset's document (without its "$" keys) into a new object of the asset's class. False with
	// OutError filled refuses the file.
	using FAssetReader = bool (*)(const nlohmann::json& Json, UObject* Asset, FString* OutError);
	// Assets of Class and its subclasses are read with Reader (the nearest registered class wins). Game
	// start-up, before assets load.
	void RegisterAssetReader(const UClass* Class, FAssetReader Reader);

	// Writes Asset to the file of ObjectPath (validated as for loading) atomically: "$Class" and its
	// reflected properties, keeping the other "$" keys (bundles) of the file it replaces. False with
	// OutError filled (and the file untouched) when the path is refused or the file cannot be written.
	bool SaveAsset(const UObject* Asset, const FString& ObjectPath, FString* OutError = nullptr);
}

// The asset at ObjectPath, loaded on first use. Null (logged, and in OutError) when the path is
// refused, the file is missing or malformed, its references form a cycle, its validation fails, or the
// asset is not of Class. Outer is accepted for the
// engine's signature; assets always live in their own package.
UObject* StaticLoadObject(UClass* Class, UObject* Outer, const FString& ObjectPath, FString* OutError = nullptr);

template <class T>
T* LoadObject(UObject* Outer, const FString& ObjectPath, FString* OutError = nullptr)
{
	return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, ObjectPath, OutError));
}
