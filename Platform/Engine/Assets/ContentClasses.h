// Content classes: classes declared under Content/, where the engine's projects have script classes.
//
// A class file is a JSON file under Content/ that names a "$Parent" instead of a "$Class":
//     Content/GAS/Effects/GE_AttackInProgress.json
//     { "$Parent": "/Script/KestruneGameplayAbilities.GameplayEffect",
//       "DurationPolicy": "HasDuration",
//       "GEComponents": [ { "$Class": "/Script/KestruneGameplayAbilities.TargetTagsGameplayEffectComponent", ... } ] }
// declares the class GE_AttackInProgress_C at "/Game/GAS/Effects/GE_AttackInProgress.GE_AttackInProgress_C",
// whose default object "Default__GE_AttackInProgress_C" holds the values of the other keys (the object
// layer's JSON form, instanced subobjects written inline). "$Parent" is a native class (path or name)
// or another content class ("/Game/.../Base.Base_C"); "$Abstract": true makes the class abstract;
// "$Bundles" is the asset manager's. Classes with behaviour are C++ classes of the content library
// (Source/KestruneContent) with KCLASS_CONTENT: they are content classes as well, found the same way.
//
// A class is registered when the content is scanned (the asset manager's start-up scans it all) or
// when something first names it (soft class paths, class properties in JSON and config, "$Class" of a
// data asset, "$Parent"). An unknown parent, a key that names no property, a value of the wrong kind
// or an unknown class of a subobject is an error naming the file and the property, and the class is not
// registered; so is a class (not abstract) whose default values its IsDataValid answers Invalid for. Classes may refer to each other in their values; a parent chain may not lead back to
// itself. Registered classes stay for the rest of the run.
//
// Thread-safe (serialised with the content loader's loads).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

class UClass;

namespace ContentClasses
{
	// Whether a parsed content file declares a class.
	bool IsClassFile(const nlohmann::json& Json);

	// "/Game/Folder/Name" -> "/Game/Folder/Name.Name_C".
	FString MakeClassPath(const FString& PackageName);
	// Whether Path has the form of a content class path ("/Game/Folder/Name.Name_C"); nothing is read.
	bool IsClassPath(const FString& Path);

	// The content class at ClassPath ("/Game/Folder/Name.Name_C"), registered from its class file on first
	// use. Null (logged, and in OutError) when the path is refused, there is no class file there, or the
	// file is bad.
	UClass* LoadClass(const FString& ClassPath, FString* OutError = nullptr);

	// A class as content names it: a registered class by name or path, else a content class loaded from
	// its file. Null (with OutError) when there is none.
	UClass* FindOrLoadClass(const FString& NameOrPath, FString* OutError = nullptr);

	// Registers every class file under Content/, in path order; answers how many classes this call
	// registered. Each refused file is logged and its message (naming the file) appended to OutErrors.
	int32 ScanContent(TArray<FString>* OutErrors = nullptr);

	// Every JSON file under Content/ but the map documents of Content/Maps/, as its path below Content/
	// without the extension ("Folder/Name"),
	// sorted. Symbolic links to folders are not followed: the listing never leaves Content/.
	std::vector<std::string> ListContentFiles();

	// The registered content classes (both kinds) whose package lies below the folder "/Game/Folder".
	void GetContentClassesUnder(const FString& FolderPath, TArray<UClass*>& OutClasses);
}
