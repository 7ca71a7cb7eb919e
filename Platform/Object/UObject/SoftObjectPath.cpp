/*
 * Parses, prints, compares and resolves soft paths held as package, asset and subobject strings.
 * Text enters through TryParse, which SetPath and the string constructors use, so a rejected
 * string ends as the null path. Lookups try memory first, and loading then falls back to hooks
 * kept in one process-wide record under a mutex. Classes returned by the class hook are remembered
 * there by path, so that a later ResolveClass can find them without loading again.
 */
#include "Object/UObject/SoftObjectPath.h"

#include "Core/Logging/Log.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/UObjectGlobals.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

DEFINE_LOG_CATEGORY_STATIC(LogSoftObjectPath, Log, All);

namespace
{
	struct FLoaderHooks
	{
		// Guards the two hooks and LoadedClasses; it is not recursive, so no hook may be called
		// while it is held.
		std::mutex Mutex;
		FSoftObjectPath::FLoadObjectHook LoadObject;
		FSoftObjectPath::FLoadClassHook LoadClass;
		// Classes the class hook loaded (content classes are not in the native class registry), by lower-case path.
		std::unordered_map<std::string, UClass*> LoadedClasses;
	};

	// Lower-cases the path so that map lookups ignore case as operator== does: "/Game/A.B_C"
	// becomes "/game/a.b_c".
	std::string ClassKey(const FSoftObjectPath& Path)
	{
		std::string Key(Path.ToString().ToView());
		for (char& Character : Key)
		{
			// The cast matters because std::tolower is undefined for negative values, which a
			// plain char can hold for non-ASCII bytes.
			Character = char(std::tolower(static_cast<unsigned char>(Character)));
		}
		return Key;
	}

	FLoaderHooks& GetLoaderHooks()
	{
		// Never deleted, so the hooks stay usable while other static objects are destroyed at
		// exit.
		static FLoaderHooks* Hooks = new FLoaderHooks();
		return *Hooks;
	}

	bool Fail(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	}

	bool IsBadPathCharacter(char Character)
	{
		return Character == '\\' || Character == '"' || Character == '\'' || Character == ',' || Character == ' ' ||
			Character == '\t' || Character == '\r' || Character == '\n' || Character == '\0';
	}
}

FSoftObjectPath::FSoftObjectPath(const FString& Path)
{
	SetPath(Path);
}

FSoftObjectPath::FSoftObjectPath(const TCHAR* Path)
{
	SetPath(FString(Path));
}

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
	if (Object != nullptr)
	{
		SetPath(Object->GetPathName());
	}
}

// Strips blanks and quotes, splits at the first '.' and the first ':' after it, then checks each
// piece. For "Class'/Game/Map.Map:PersistentLevel.Actor_0'" the package is "/Game/Map", the asset
// "Map" and the subobject path "PersistentLevel.Actor_0". The pieces are views into InPath until
// the end.
bool FSoftObjectPath::TryParse(const FString& InPath, FSoftObjectPath& Out, FString* OutError)
{
	std::string_view Text = InPath.ToView();
	while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
	{
		Text.remove_prefix(1);
	}
	while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
	{
		Text.remove_suffix(1);
	}
	// Export form: ClassName'/Path/To.Object'
	if (Text.size() >= 2 && Text.back() == '\'')
	{
		const size_t Open = Text.find('\'');
		// The first quote is also the last one, so nothing opens the quoted part.
		if (Open == Text.size() - 1)
		{
			return Fail(OutError, FString::Printf(TEXT("\"%s\" has an unmatched quote"), *InPath));
		}
		// Drops the class name and both quotes: in "A'/B'" the size is 5 and Open is 1, so 2
		// characters from index 2 remain, "/B".
		Text = Text.substr(Open + 1, Text.size() - Open - 2);
	}
	else if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"')
	{
		Text = Text.substr(1, Text.size() - 2);
	}
	// The null path counts as success, so a caller that needs a real path must also test IsNull.
	if (Text.empty() || Text == "None")
	{
		Out = FSoftObjectPath();
		return true;
	}
	if (Text.front() != '/')
	{
		return Fail(OutError, FString::Printf(TEXT("\"%s\" is not an object path (it must start with '/')"), *InPath));
	}
	for (char Character : Text)
	{
		if (IsBadPathCharacter(Character))
		{
			return Fail(OutError, FString::Printf(TEXT("\"%s\" contains a character not allowed in an object path"), *InPath));
		}
	}

	const size_t Dot = Text.find('.');
	// Without a dot, Dot is npos and substr takes the whole text; asset and subobject path then
	// stay empty.
	const std::string_view Package = Text.substr(0, Dot);
	std::string_view Asset;
	std::string_view SubPath;
	if (Dot != std::string_view::npos)
	{
		const std::string_view Rest = Text.substr(Dot + 1);
		// The colon is found before the asset is checked for dots, since dots are allowed after
		// it, as in "Map:PersistentLevel.Actor_0".
		const size_t Colon = Rest.find(':');
		Asset = Rest.substr(0, Colon);
		if (Colon != std::string_view::npos)
		{
			SubPath = Rest.substr(Colon + 1);
			if (SubPath.empty() || SubPath.front() == '.' || SubPath.back() == '.' || SubPath.find(':') != std::string_view::npos ||
				SubPath.find("..") != std::string_view::npos || SubPath.find('/') != std::string_view::npos)
			{
				return Fail(OutError, FString::Printf(TEXT("\"%s\" has a malformed subobject path"), *InPath));
			}
		}
		// Refuses a second dot before the colon: "/Game/A.B.C" would give the asset "B.C".
		if (Asset.empty() || Asset.find('/') != std::string_view::npos || Asset.find('.') != std::string_view::npos)
		{
			return Fail(OutError, FString::Printf(TEXT("\"%s\" has a malformed asset name"), *InPath));
		}
	}
	if (Package.find(':') != std::string_view::npos)
	{
		return Fail(OutError, FString::Printf(TEXT("\"%s\" has ':' in its package name"), *InPath));
	}
	// Every folder segment of the package must be a plain name: no empty, "." or ".." segments.
	size_t Start = 1;
	// The <= catches a trailing slash: for "/Game/" (size 6) Start reaches 6, and the empty
	// segment there is refused. "/" alone fails the same way at Start 1.
	while (Start <= Package.size())
	{
		const size_t End = std::min(Package.find('/', Start), Package.size());
		const std::string_view Segment = Package.substr(Start, End - Start);
		if (Segment.empty() || Segment == "." || Segment == "..")
		{
			return Fail(OutError, FString::Printf(TEXT("\"%s\" has an empty, '.' or '..' folder"), *InPath));
		}
		Start = End + 1;
	}

	// Out is first written here, after the last check, which keeps it untouched on failure.
	Out.PackageName = FString(Package);
	Out.AssetName = FString(Asset);
	Out.SubPathString = FString(SubPath);
	return true;
}

bool FSoftObjectPath::SetPath(const FString& Path)
{
	FString Error;
	if (!TryParse(Path, *this, &Error))
	{
		// TryParse left the old path in place, so it has to be cleared here.
		Reset();
		UE_LOG(LogSoftObjectPath, Warning, TEXT("%s; using the null path"), *Error);
		return false;
	}
	return true;
}

void FSoftObjectPath::Reset()
{
	PackageName.Reset();
	AssetName.Reset();
	SubPathString.Reset();
}

bool FSoftObjectPath::IsScriptPath() const
{
	// The closing slash keeps a root such as "/Scripted/" from matching.
	return PackageName.StartsWith(TEXT("/Script/"), ESearchCase::IgnoreCase);
}

FString FSoftObjectPath::ToString() const
{
	FString Result = GetAssetPathString();
	if (!SubPathString.IsEmpty())
	{
		Result += TEXT(":");
		Result += SubPathString;
	}
	return Result;
}

FString FSoftObjectPath::GetAssetPathString() const
{
	if (IsNull())
	{
		return FString();
	}
	if (AssetName.IsEmpty())
	{
		return PackageName;
	}
	return PackageName + TEXT(".") + AssetName;
}

UObject* FSoftObjectPath::ResolveObject() const
{
	if (IsNull())
	{
		return nullptr;
	}
	return StaticFindObject(nullptr, nullptr, ToString());
}

UObject* FSoftObjectPath::TryLoad() const
{
	// An object already in memory is returned without calling the hook.
	if (UObject* Found = ResolveObject())
	{
		return Found;
	}
	if (IsNull())
	{
		return nullptr;
	}
	return CallLoadObjectHook(*this);
}

void FSoftObjectPath::SetLoadObjectHook(FLoadObjectHook Hook)
{
	FLoaderHooks& Hooks = GetLoaderHooks();
	std::lock_guard<std::mutex> Lock(Hooks.Mutex);
	Hooks.LoadObject = std::move(Hook);
}

void FSoftObjectPath::SetLoadClassHook(FLoadClassHook Hook)
{
	FLoaderHooks& Hooks = GetLoaderHooks();
	std::lock_guard<std::mutex> Lock(Hooks.Mutex);
	Hooks.LoadClass = std::move(Hook);
}

UObject* FSoftObjectPath::CallLoadObjectHook(const FSoftObjectPath& Path)
{
	FLoadObjectHook Hook;
	{
		FLoaderHooks& Hooks = GetLoaderHooks();
		std::lock_guard<std::mutex> Lock(Hooks.Mutex);
		// Copied under the lock and called after it is released, so a hook may itself load other
		// paths or replace the hooks without deadlock.
		Hook = Hooks.LoadObject;
	}
	return Hook.IsSet() ? Hook(Path) : nullptr;
}

// Takes the lock twice, once to copy the hook and once to record the result, leaving it free while
// the hook runs.
UClass* FSoftObjectPath::CallLoadClassHook(const FSoftObjectPath& Path)
{
	FLoadClassHook Hook;
	FLoaderHooks& Hooks = GetLoaderHooks();
	{
		std::lock_guard<std::mutex> Lock(Hooks.Mutex);
		Hook = Hooks.LoadClass;
	}
	UClass* Loaded = Hook.IsSet() ? Hook(Path) : nullptr;
	// A failed load is not recorded, so the next attempt asks the hook again.
	if (Loaded != nullptr)
	{
		std::lock_guard<std::mutex> Lock(Hooks.Mutex);
		Hooks.LoadedClasses[ClassKey(Path)] = Loaded;
	}
	return Loaded;
}

bool FSoftObjectPath::operator==(const FSoftObjectPath& Other) const
{
	return PackageName.Equals(Other.PackageName, ESearchCase::IgnoreCase) && AssetName.Equals(Other.AssetName, ESearchCase::IgnoreCase) &&
		SubPathString.Equals(Other.SubPathString, ESearchCase::IgnoreCase);
}

// Hashes the lower-cased text so that paths differing only in case hash alike, as operator==
// requires: "/a" and "/A" both give 47 * 31 + 97 = 1554. Overflow wraps, being unsigned.
uint32 GetTypeHash(const FSoftObjectPath& Path)
{
	uint32 Hash = 0;
	const FString Text = Path.ToString();
	for (char Character : Text.ToView())
	{
		Hash = Hash * 31u + uint32(std::tolower(static_cast<unsigned char>(Character)));
	}
	return Hash;
}

// ---- FSoftClassPath -----------------------------------------------------------------------------

FSoftClassPath::FSoftClassPath(const UClass* Class)
{
	if (Class != nullptr)
	{
		SetPath(Class->GetPathName());
	}
}

UClass* FSoftClassPath::ResolveClass() const
{
	if (IsNull())
	{
		return nullptr;
	}
	// Native classes are looked up by class name alone; the package part of the path plays no
	// role.
	if (IsScriptPath())
	{
		return FindClass(GetAssetName());
	}
	{
		FLoaderHooks& Hooks = GetLoaderHooks();
		std::lock_guard<std::mutex> Lock(Hooks.Mutex);
		// Searched under the lock because CallLoadClassHook may be adding an entry on another
		// thread.
		const auto It = Hooks.LoadedClasses.find(ClassKey(*this));
		if (It != Hooks.LoadedClasses.end())
		{
			return It->second;
		}
	}
	// A content class that is already registered.
	return FindClass(ToString());
}

UClass* FSoftClassPath::TryLoadClass() const
{
	if (UClass* Found = ResolveClass())
	{
		return Found;
	}
	if (IsNull())
	{
		return nullptr;
	}
	return CallLoadClassHook(*this);
}
