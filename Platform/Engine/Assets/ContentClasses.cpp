/*
 * Builds runtime classes from JSON files that name a parent, and registers each at most once.
 * Loading by path and scanning the whole content both end in the same registration step, which
 * resolves the parent, builds the class, checks its values and then publishes it. Parents and
 * values can name further content classes, so this recurses on one thread while the content
 * loader's mutex is held, and that mutex must allow re-entry. One shared state owns the classes
 * and tracks the unfinished ones, which is how the recursion tells a permitted mutual reference
 * from a parent loop.
 */
#include "Engine/Assets/ContentClasses.h"

#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Assets/ContentLoaderPrivate.h"
#include "Engine/Engine/EngineLog.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/BlueprintGeneratedClass.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/SoftObjectPath.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
	const char* const ParentKey = "$Parent";
	const char* const AbstractKey = "$Abstract";
	const char* const BundlesKey = "$Bundles";

	std::string ToLower(std::string_view Text)
	{
		std::string Result(Text);
		for (char& Character : Result)
		{
			// The cast matters: std::tolower is undefined for negative values, which a plain char
			// can hold for non-ASCII bytes.
			Character = char(std::tolower(static_cast<unsigned char>(Character)));
		}
		return Result;
	}

	struct FContentClassState
	{
		// Every class made from a file, registered or refused: classes are never freed (objects made while
		// checking a refused one may still point at it until they are collected).
		std::vector<std::unique_ptr<UClass>> Classes;
		// Classes whose file is being read, by lower-case class path; a value may name them meanwhile.
		std::unordered_map<std::string, UClass*> InProgress;
		// Classes whose file is being read, from its first step (their parents are resolved before
		// their class exists), by lower-case class path.
		std::unordered_set<std::string> Registering;
		// Grows only when a file's class passes its check; ScanContent takes the difference of two
		// readings.
		int32 NumRegistered = 0;
	};

	FContentClassState& GetState()
	{
		// Allocated and never deleted, so the classes remain valid even while other statics are
		// destroyed at exit.
		static FContentClassState* State = new FContentClassState();
		return *State;
	}

	// Returns false in every case, so a caller can report and leave in one statement; OutError may
	// be null.
	bool Fail(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	}

	// "/Game/Folder/Name.Name_C" -> the file of "/Game/Folder/Name". False when the path is not one of a
	// content class.
	bool ResolveClassPath(const FString& ClassPath, FString& OutClassPath, FContentPath& OutFile, FString* OutError)
	{
		FSoftObjectPath Path;
		FString ParseError;
		if (!FSoftObjectPath::TryParse(ClassPath, Path, &ParseError) || Path.IsNull())
		{
			return Fail(OutError, FString::Printf(TEXT("'%s' is not a class path%s%s"), *ClassPath, ParseError.IsEmpty() ? TEXT("") : TEXT(": "),
				*ParseError));
		}
		const FString& PackageName = Path.GetLongPackageName();
		const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		const FString AssetName = PackageName.Mid(Slash + 1);
		const FString ExpectedName = AssetName + FString(TEXT("_C"));
		// The object name must be the asset name plus "_C": "/Game/A/Foo.Foo_C" passes,
		// "/Game/A/Foo.Bar_C" and a subobject path do not. Case is ignored.
		if (Path.IsSubobject() || !Path.GetAssetName().Equals(ExpectedName, ESearchCase::IgnoreCase))
		{
			return Fail(OutError, FString::Printf(TEXT("'%s' is not a content class path (the class of %s is %s.%s)"), *ClassPath, *PackageName,
				*PackageName, *ExpectedName));
		}
		if (!ContentLoader::ResolveObjectPath(PackageName + FString(TEXT(".")) + AssetName, OutFile, OutError))
		{
			return false;
		}
		// Built from the package name the loader resolved rather than the caller's text, and used
		// from here on for lookups and messages.
		OutClassPath = ContentClasses::MakeClassPath(OutFile.PackageName);
		return true;
	}

	bool ReadJsonFile(const FContentPath& File, nlohmann::json& OutJson, FString* OutError)
	{
		FString Text;
		if (!FPaths::FileExists(File.FilePath) || !FFileHelper::LoadFileToString(Text, *File.FilePath))
		{
			return Fail(OutError, FString::Printf(TEXT("no class file %s"), *File.FilePath));
		}
		FString ParseError;
		if (!FPropertyJson::ParseJson(Text, OutJson, &ParseError))
		{
			return Fail(OutError, FString::Printf(TEXT("%s is not valid JSON: %s"), *File.FilePath, *ParseError));
		}
		return true;
	}

	UClass* RegisterClassFile(const FString& ClassPath, const FContentPath& File, nlohmann::json Json, FString* OutError);

	// The parent named by a class file, registering a content parent first.
	UClass* ResolveParent(const FString& ParentName, const FString& ClassPath, FString* OutError)
	{
		const FString Trimmed = ParentName.TrimStartAndEnd();
		if (Trimmed.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive))
		{
			FString ParentPath;
			FContentPath ParentFile;
			if (!ResolveClassPath(Trimmed, ParentPath, ParentFile, OutError))
			{
				return nullptr;
			}
			const std::string Key = ToLower(ParentPath.ToView());
			// Must come before LoadClass. If A names B and B names A, A is not yet in InProgress
			// while its parent is resolved, so loading it again would recurse without end; finding
			// it in Registering stops that.
			if (Key == ToLower(ClassPath.ToView()) || GetState().Registering.contains(Key))
			{
				Fail(OutError, FString::Printf(TEXT("the parent chain of %s leads back to %s"), *ClassPath, *ParentPath));
				return nullptr;
			}
			return ContentClasses::LoadClass(ParentPath, OutError);
		}
		UClass* Parent = FindClass(Trimmed);
		if (Parent == nullptr)
		{
			Fail(OutError, FString::Printf(TEXT("unknown class '%s'"), *Trimmed));
		}
		return Parent;
	}

	// Takes the JSON by value because the control keys are erased from it below. A refusal returns
	// null with a message that starts with the file path; logging is left to the callers.
	UClass* RegisterClassFile(const FString& ClassPath, const FContentPath& File, nlohmann::json Json, FString* OutError)
	{
		const auto Refuse = [&](const FString& Message) -> UClass* {
			Fail(OutError, FString::Printf(TEXT("%s: %s"), *File.FilePath, *Message));
			return nullptr;
		};
		// A guard object, so that every early return below also takes the key out again.
		struct FScopedRegistering
		{
			std::string Key;
			explicit FScopedRegistering(std::string InKey) : Key(std::move(InKey)) { GetState().Registering.insert(Key); }
			~FScopedRegistering() { GetState().Registering.erase(Key); }
		};
		const FScopedRegistering Registering(ToLower(ClassPath.ToView()));
		if (!Json.is_object() || !Json.contains(ParentKey))
		{
			return Refuse(TEXT("the file declares no class (it names no \"$Parent\")"));
		}
		if (!Json[ParentKey].is_string())
		{
			return Refuse(TEXT("$Parent: expected a class path or name"));
		}
		bool bAbstract = false;
		if (Json.contains(AbstractKey))
		{
			if (!Json[AbstractKey].is_boolean())
			{
				return Refuse(TEXT("$Abstract: expected true or false"));
			}
			bAbstract = Json[AbstractKey].get<bool>();
		}
		FString ParentError;
		UClass* Parent = ResolveParent(FString(Json[ParentKey].get<std::string>()), ClassPath, &ParentError);
		if (Parent == nullptr)
		{
			// Messages nest: a child whose parent file is missing reports its own file, then
			// "$Parent:", then "no class file" with the parent's file. The parent's failure has
			// been logged separately by LoadClass.
			return Refuse(FString::Printf(TEXT("$Parent: %s"), *ParentError));
		}
		if (Parent->IsInterface() || Parent->IsChildOf(UPackage::StaticClass()) || Parent->GetFactory() == nullptr)
		{
			return Refuse(FString::Printf(TEXT("$Parent: %s cannot be the parent of a content class"), *Parent->GetName()));
		}
		// What remains after these erasures must be property values. The loop then refuses any
		// other top-level key starting with "$", such as a "$Class" beside "$Parent"; keys inside
		// nested values are not looked at.
		Json.erase(ParentKey);
		Json.erase(AbstractKey);
		Json.erase(BundlesKey);
		for (auto It = Json.begin(); It != Json.end(); ++It)
		{
			if (!It.key().empty() && It.key()[0] == '$')
			{
				return Refuse(FString::Printf(TEXT("%s: not a key of class files"), It.key().c_str()));
			}
		}

		FContentClassState& State = GetState();
		auto Owned = std::make_unique<UBlueprintGeneratedClass>(File.PackageName, Parent, Json, File.FilePath);
		UBlueprintGeneratedClass* Class = Owned.get();
		// Ownership moves to the state before the check, which may load further classes and grow
		// this vector. The raw pointer stays good because only the owning pointers move, not the
		// class.
		State.Classes.push_back(std::move(Owned));
		const std::string Key = ToLower(ClassPath.ToView());
		// Listed only while the values are checked. If A's values name B and B's name A, loading B
		// gets A's unfinished class from here instead of reading A's file again.
		State.InProgress.emplace(Key, Class);
		FString CheckError;
		const bool bValid = Class->FinishAndCheck(bAbstract, &CheckError);
		// Removed whatever the outcome: a refused class must no longer be handed out, and an
		// accepted one is found by FindClass once registered.
		State.InProgress.erase(Key);
		if (!bValid)
		{
			return Refuse(CheckError);
		}
		if (bAbstract)
		{
			// Set before Register, so the class is already marked abstract when others can find
			// it.
			Class->AddClassFlags(CLASS_Abstract);
		}
		Class->Register();
		++State.NumRegistered;
		Class->GetDefaultObject();
		UE_LOG(LogAssets, Verbose, TEXT("Registered the content class %s (parent %s) from %s."), *ClassPath, *Parent->GetName(), *File.FilePath);
		return Class;
	}

	void LogRefused(const FString& ClassPath, const FString& Error)
	{
		UE_LOG(LogAssets, Error, TEXT("Content class %s is not registered: %s."), *ClassPath, *Error);
	}
}

bool ContentClasses::IsClassFile(const nlohmann::json& Json)
{
	// Only the presence of the key counts. A file with "$Parent": 5 is still a class file, so a
	// scan reports it as refused rather than passing over it.
	return Json.is_object() && Json.contains(ParentKey);
}

FString ContentClasses::MakeClassPath(const FString& PackageName)
{
	const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	return PackageName + FString(TEXT(".")) + PackageName.Mid(Slash + 1) + FString(TEXT("_C"));
}

bool ContentClasses::IsClassPath(const FString& Path)
{
	const FString Trimmed = Path.TrimStartAndEnd();
	if (!Trimmed.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive))
	{
		return false;
	}
	const int32 Dot = Trimmed.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	// Rebuilds the path from the part before the last dot and compares: "/Game/A/Foo.Foo_C" gives
	// itself back, "/Game/A/Foo.Foo" does not. Case is ignored here, but not in the "/Game/"
	// prefix.
	return Dot != INDEX_NONE && MakeClassPath(Trimmed.Left(Dot)).Equals(Trimmed, ESearchCase::IgnoreCase);
}

UClass* ContentClasses::LoadClass(const FString& InClassPath, FString* OutError)
{
	// Held for the whole load and taken again by the nested loads of parents.
	std::lock_guard Lock(ContentLoader::GetLoadMutex());
	FString ClassPath;
	FContentPath File;
	FString Error;
	if (!ResolveClassPath(InClassPath.TrimStartAndEnd(), ClassPath, File, &Error))
	{
		LogRefused(InClassPath, Error);
		Fail(OutError, Error);
		return nullptr;
	}
	if (UClass* Registered = FindClass(ClassPath))
	{
		return Registered;
	}
	// FindClass cannot know a class that is still being checked, so the unfinished ones are looked
	// up separately before any file is read.
	const auto InProgress = GetState().InProgress.find(ToLower(ClassPath.ToView()));
	if (InProgress != GetState().InProgress.end())
	{
		// A value of the class (or of a class it names) names it back: the reference is fine.
		return InProgress->second;
	}
	nlohmann::json Json;
	UClass* Class = nullptr;
	if (ReadJsonFile(File, Json, &Error))
	{
		Class = RegisterClassFile(ClassPath, File, std::move(Json), &Error);
	}
	// A failure is not remembered: the next request for this path reads the file again and logs
	// again.
	if (Class == nullptr)
	{
		LogRefused(ClassPath, Error);
		Fail(OutError, Error);
	}
	return Class;
}

UClass* ContentClasses::FindOrLoadClass(const FString& NameOrPath, FString* OutError)
{
	const FString Trimmed = NameOrPath.TrimStartAndEnd();
	if (Trimmed.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive))
	{
		return LoadClass(Trimmed, OutError);
	}
	// Other names are only looked up, never loaded, and a miss here goes to OutError without being
	// logged, unlike a failed LoadClass.
	UClass* Class = FindClass(Trimmed);
	if (Class == nullptr)
	{
		Fail(OutError, FString::Printf(TEXT("unknown class '%s'"), *Trimmed));
	}
	return Class;
}

std::vector<std::string> ContentClasses::ListContentFiles()
{
	const std::filesystem::path Root{std::string(*FPaths::ProjectContentDir())};
	std::error_code Ignored;
	std::vector<std::string> Files;
	// The error-code forms do not throw: a missing content folder gives an empty list, and an
	// error while advancing ends the walk with the files found so far.
	for (auto It = std::filesystem::recursive_directory_iterator(Root, Ignored); It != std::filesystem::recursive_directory_iterator();
		 It.increment(Ignored))
	{
		// Maps/ holds map documents (Engine/GameFramework/GameMapContent.h), which are not assets.
		if (It.depth() == 0 && It->is_directory(Ignored) && It->path().filename() == "Maps")
		{
			// The loop still advances after the continue and would otherwise step into the folder.
			// Only a top-level Maps is left out; a folder of that name deeper down is listed.
			It.disable_recursion_pending();
			continue;
		}
		if (It->is_regular_file(Ignored) && It->path().extension() == ".json")
		{
			// "UI/Icon.json" becomes "UI/Icon", with forward slashes on every platform, as package
			// names need.
			Files.push_back(std::filesystem::relative(It->path(), Root, Ignored).replace_extension().generic_string());
		}
	}
	// Directory order is unspecified; sorting keeps the order of registration and of error
	// messages the same between runs.
	std::sort(Files.begin(), Files.end());
	return Files;
}

int32 ContentClasses::ScanContent(TArray<FString>* OutErrors)
{
	std::lock_guard Lock(ContentLoader::GetLoadMutex());
	const std::vector<std::string> Files = ListContentFiles();
	const int32 RegisteredBefore = GetState().NumRegistered;
	for (const std::string& Relative : Files)
	{
		const FString PackageName = FString(TEXT("/Game/")) + FString(Relative.c_str());
		const FString ClassPath = MakeClassPath(PackageName);
		if (FindClass(ClassPath) != nullptr)
		{
			continue;
		}
		FContentPath File;
		nlohmann::json Json;
		FString Error;
		const int32 Slash = PackageName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
		if (!ContentLoader::ResolveObjectPath(PackageName + FString(TEXT(".")) + PackageName.Mid(Slash + 1), File, nullptr)
			|| !ReadJsonFile(File, Json, nullptr) || !IsClassFile(Json))
		{
			// Not a class file (or not a readable one): the content loader reports data assets.
			continue;
		}
		// A parent registered on the way counts where its own file comes.
		if (FindClass(ClassPath) != nullptr)
		{
			continue;
		}
		// A bad parent reached through its child is logged by LoadClass but not added to
		// OutErrors; it gets its entry when the scan comes to its own file.
		if (!RegisterClassFile(ClassPath, File, std::move(Json), &Error))
		{
			LogRefused(ClassPath, Error);
			if (OutErrors)
			{
				OutErrors->Add(Error);
			}
		}
	}
	// Includes parents registered on the way, and not those known before. The lock keeps loads on
	// other threads out of the difference.
	return GetState().NumRegistered - RegisteredBefore;
}

void ContentClasses::GetContentClassesUnder(const FString& FolderPath, TArray<UClass*>& OutClasses)
{
	FString Prefix = FolderPath.TrimStartAndEnd();
	// With the slash, "/Game/UI" does not take in classes under "/Game/UIKit".
	if (!Prefix.EndsWith(TEXT("/")))
	{
		Prefix += TEXT("/");
	}
	for (UClass* Class : GetAllClasses())
	{
		if (Class->IsContentClass() && (Class->GetPackageName() + FString(TEXT("/"))).StartsWith(Prefix, ESearchCase::IgnoreCase))
		{
			OutClasses.Add(Class);
		}
	}
}
