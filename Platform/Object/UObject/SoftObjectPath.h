// FSoftObjectPath and FSoftClassPath: the string path of an object that may or may not be loaded,
// "/Game/Folder/Name.Name" for an asset, "/Game/Map.Map:PersistentLevel.Actor_0" for a subobject and
// "/Script/Package.ClassName" for a native class.
//
// Resolving looks the object up in memory; loading asks the loader hooks that the asset layer installs
// (SetLoadObjectHook / SetLoadClassHook). Without a hook, loading only finds what is already in memory.
// Paths are validated when parsed: they start with '/', have no empty, "." or ".." folder segments and no
// backslashes, so a path from content can never name something outside its root.
// Leaves out: redirectors, package renames, tags for async loading priority.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Core/Templates/Function.h"

class UObject;
class UClass;

class FSoftObjectPath
{
public:
	using FLoadObjectHook = TFunction<UObject*(const FSoftObjectPath&)>;
	using FLoadClassHook = TFunction<UClass*(const FSoftObjectPath&)>;

	FSoftObjectPath() = default;
	// An invalid string gives the null path and a warning in the log (as the engine does).
	FSoftObjectPath(const FString& Path);
	FSoftObjectPath(const TCHAR* Path);
	FSoftObjectPath(const UObject* Object);

	// Parses Path; returns false and fills OutError (leaving Out untouched) when it is not a valid path.
	// "" and "None" parse to the null path. Quotes and the export form Class'/Path.Name' are accepted.
	static bool TryParse(const FString& Path, FSoftObjectPath& Out, FString* OutError = nullptr);

	// Replaces the path; returns false (and leaves this path null) when the string is not valid.
	bool SetPath(const FString& Path);
	void Reset();

	[[nodiscard]] bool IsNull() const { return PackageName.IsEmpty(); }
	[[nodiscard]] bool IsValid() const { return !IsNull(); }
	[[nodiscard]] bool IsAsset() const { return !IsNull() && SubPathString.IsEmpty(); }
	[[nodiscard]] bool IsSubobject() const { return !SubPathString.IsEmpty(); }
	// True for "/Script/..." paths, which name native classes.
	[[nodiscard]] bool IsScriptPath() const;

	// "" for the null path.
	[[nodiscard]] FString ToString() const;
	[[nodiscard]] FString GetAssetPathString() const;
	[[nodiscard]] const FString& GetLongPackageName() const { return PackageName; }
	[[nodiscard]] const FString& GetAssetName() const { return AssetName; }
	[[nodiscard]] const FString& GetSubPathString() const { return SubPathString; }

	// The object if it is in memory (and not garbage), else null. Thread-safe.
	[[nodiscard]] UObject* ResolveObject() const;
	// ResolveObject, else the loader hook. Game thread.
	UObject* TryLoad() const;

	static void SetLoadObjectHook(FLoadObjectHook Hook);
	static void SetLoadClassHook(FLoadClassHook Hook);
	static UObject* CallLoadObjectHook(const FSoftObjectPath& Path);
	static UClass* CallLoadClassHook(const FSoftObjectPath& Path);

	// Paths compare without regard to case, as names do.
	bool operator==(const FSoftObjectPath& Other) const;
	bool operator!=(const FSoftObjectPath& Other) const { return !(*this == Other); }
	friend uint32 GetTypeHash(const FSoftObjectPath& Path);

private:
	FString PackageName;
	FString AssetName;
	FString SubPathString;
};

// A soft path that names a class.
class FSoftClassPath : public FSoftObjectPath
{
public:
	using FSoftObjectPath::FSoftObjectPath;
	FSoftClassPath() = default;
	FSoftClassPath(const FSoftObjectPath& Path) : FSoftObjectPath(Path) {}
	FSoftClassPath(const UClass* Class);

	// The class if it is registered or loaded, else null.
	[[nodiscard]] UClass* ResolveClass() const;
	// ResolveClass, else the class loader hook.
	UClass* TryLoadClass() const;
};
