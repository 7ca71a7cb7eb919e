/*
 * Turns content paths into files, files into rooted in-memory assets, and assets back into files.
 * A load resolves its path, looks for the object in memory, then reads the file twice: into a
 * scratch object that can be thrown away and, once that passes, into the real one. References met
 * while reading come back through the hooks into StaticLoadObject on the same thread, so a whole
 * chain of nested loads shares the recursive load mutex and the list of loads in progress. Hooks
 * must be installed, and readers registered, before the loads that depend on them.
 */
#include "Engine/Assets/ContentLoader.h"

#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoaderPrivate.h"

#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Engine/EngineLog.h"
#include "Object/Reflection/PropertyJson.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/SoftObjectPath.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>

namespace
{
	// The trailing slash is part of the prefix test: without it "/GameX/A" would pass as a content
	// path.
	const FString GameRoot = TEXT("/Game/");

	// Returns false so that a refusal fits in one statement, "return Fail(...)". A null OutError
	// just drops the message.
	bool Fail(FString* OutError, const FString& Message)
	{
		if (OutError)
		{
			*OutError = Message;
		}
		return false;
	}

	// An empty segment is refused, so "/Game/A//B" fails. Since '.' is not in the allowed set,
	// neither "." nor ".." can get through.
	bool IsValidSegment(const FString& Segment)
	{
		if (Segment.IsEmpty())
		{
			return false;
		}
		for (const TCHAR Char : std::string(*Segment))
		{
			const bool bAllowed = (Char >= 'a' && Char <= 'z') || (Char >= 'A' && Char <= 'Z') || (Char >= '0' && Char <= '9')
				|| Char == '_' || Char == '-';
			if (!bAllowed)
			{
				return false;
			}
		}
		return true;
	}

	// Whether Path lies inside Root once both are resolved (symbolic links included).
	bool IsInside(const std::filesystem::path& Root, const std::filesystem::path& Path)
	{
		std::error_code Error;
		// weakly_canonical also accepts a path whose tail does not exist yet, which SaveAsset
		// needs when it writes a new file.
		const std::filesystem::path CanonicalRoot = std::filesystem::weakly_canonical(Root, Error);
		if (Error)
		{
			return false;
		}
		const std::filesystem::path CanonicalPath = std::filesystem::weakly_canonical(Path, Error);
		if (Error)
		{
			return false;
		}
		auto RootIt = CanonicalRoot.begin();
		auto PathIt = CanonicalPath.begin();
		// Compares whole components, not characters: with the root /p/Content, the path
		// /p/Content2/A.json differs at the root's last component and is refused.
		for (; RootIt != CanonicalRoot.end(); ++RootIt, ++PathIt)
		{
			if (RootIt->empty())
			{
				// A trailing separator of the root.
				continue;
			}
			if (PathIt == CanonicalPath.end() || *RootIt != *PathIt)
			{
				return false;
			}
		}
		// The root itself does not count as inside; at least one component must remain below it.
		return PathIt != CanonicalPath.end();
	}


	// The loads in progress, outermost first. A load reads its file's references, which load in turn
	// (through the soft-object hook), so a file that refers back to one of these would recurse forever.
	// Touched only under the load mutex.
	struct FLoadInProgress
	{
		// The full "Package.Object" form built by ResolveObjectPath, so the short and long
		// spellings of one path compare equal.
		FString ObjectPath;
		// Set when a reference of this load led back to a load in progress.
		FString Cycle;
	};

	TArray<FLoadInProgress>& GetLoadsInProgress()
	{
		static TArray<FLoadInProgress> Loads;
		return Loads;
	}

	// Marks the loads from the one of ObjectPath to the innermost as failed by the cycle they form; returns
	// the cycle's text ("A -> B -> A"), empty when ObjectPath is not being loaded.
	FString MarkCycle(const FString& ObjectPath)
	{
		// With A, B and C in progress and B requested again, Start is 1, the text is "B -> C ->
		// B", and B and C are marked. A only refers into the cycle, so it stays unmarked.
		TArray<FLoadInProgress>& Loads = GetLoadsInProgress();
		int32 Start = INDEX_NONE;
		for (int32 Index = 0; Index < Loads.Num(); ++Index)
		{
			if (Loads[Index].ObjectPath == ObjectPath)
			{
				Start = Index;
				break;
			}
		}
		if (Start == INDEX_NONE)
		{
			return FString();
		}
		FString Cycle;
		for (int32 Index = Start; Index < Loads.Num(); ++Index)
		{
			Cycle += Loads[Index].ObjectPath + FString(TEXT(" -> "));
		}
		Cycle += ObjectPath;
		for (int32 Index = Start; Index < Loads.Num(); ++Index)
		{
			// The first cycle found is kept; a load whose references close several cycles reports
			// that one.
			if (Loads[Index].Cycle.IsEmpty())
			{
				Loads[Index].Cycle = Cycle;
			}
		}
		return Cycle;
	}

	// Keeps one entry on the list for as long as a load runs, whichever return ends it. Scopes
	// nest, so popping the last entry removes the scope's own; a copy would pop a second one,
	// hence the deleted copies.
	struct FScopedLoadInProgress
	{
		explicit FScopedLoadInProgress(const FString& ObjectPath) { GetLoadsInProgress().Add(FLoadInProgress{ObjectPath, FString()}); }
		~FScopedLoadInProgress() { GetLoadsInProgress().Pop(); }
		FScopedLoadInProgress(const FScopedLoadInProgress&) = delete;
		FScopedLoadInProgress& operator=(const FScopedLoadInProgress&) = delete;
		// The last entry is this load's own only when no nested load is running, which holds again
		// once a read has returned. The reference points into the array, so do not keep it across
		// another load, which may grow the array.
		const FString& GetCycle() const { return GetLoadsInProgress().Last().Cycle; }
	};

	struct FRegisteredReader
	{
		const UClass* Class = nullptr;
		ContentLoader::FAssetReader Reader = nullptr;
	};

	TArray<FRegisteredReader>& GetReaders()
	{
		static TArray<FRegisteredReader> Readers;
		return Readers;
	}

	// The reader of the nearest registered class of Class, else the all-or-nothing property read. Under the
	// load mutex.
	bool ReadAsset(const nlohmann::json& Json, UObject* Asset, FString* OutError)
	{
		// Walks from the asset's own class upwards, so the order of registration does not matter:
		// with readers for a base and for its child, an instance of the child gets the child's.
		for (const UClass* Class = Asset->GetClass(); Class; Class = Class->GetSuperClass())
		{
			for (const FRegisteredReader& Entry : GetReaders())
			{
				if (Entry.Class == Class)
				{
					return Entry.Reader(Json, Asset, OutError);
				}
			}
		}
		return FPropertyJson::JsonToObject(Json, Asset, OutError);
	}

	// Gives "first; second" for two errors and an empty string for none.
	FString JoinErrors(const FDataValidationContext& Context)
	{
		FString Joined;
		for (const FText& Error : Context.GetErrors())
		{
			if (!Joined.IsEmpty())
			{
				Joined += TEXT("; ");
			}
			Joined += Error.ToString();
		}
		return Joined;
	}
}

// Recursive because a reference read during a load calls StaticLoadObject again on the same
// thread; a plain mutex would deadlock there.
std::recursive_mutex& ContentLoader::GetLoadMutex()
{
	static std::recursive_mutex Mutex;
	return Mutex;
}

bool ContentLoader::ResolveFolderPath(const FString& InFolderPath, FString& OutRelativeFolder, FString* OutError)
{
	FString FolderPath = InFolderPath.TrimStartAndEnd();
	if (FolderPath.EndsWith(TEXT("/")))
	{
		// Takes off one slash only: "/Game/A/" becomes "/Game/A", while "/Game/A//" still ends in
		// a slash and is refused below for its empty segment.
		FolderPath = FolderPath.LeftChop(1);
	}
	const FString Root = GameRoot.LeftChop(1);
	if (FolderPath == Root)
	{
		OutRelativeFolder.Empty();
		return true;
	}
	if (!FolderPath.StartsWith(GameRoot, ESearchCase::CaseSensitive))
	{
		return Fail(OutError, FString::Printf(TEXT("'%s' is not a content folder (it must be /Game or start with /Game/)"), *InFolderPath));
	}
	const FString Relative = FolderPath.Mid(GameRoot.Len());
	TArray<FString> Segments;
	// False keeps empty segments in the array, so that doubled slashes reach IsValidSegment
	// instead of vanishing.
	Relative.ParseIntoArray(Segments, TEXT("/"), false);
	for (const FString& Segment : Segments)
	{
		if (!IsValidSegment(Segment))
		{
			return Fail(OutError, FString::Printf(TEXT("'%s' has an invalid path segment '%s' (letters, digits, '_' and '-' only)"),
				*InFolderPath, *Segment));
		}
	}
	// Written only after every segment has passed; a refused path leaves the caller's value as it
	// was.
	OutRelativeFolder = Relative;
	return true;
}

// Works on the text first and asks the file system last. OutPath is filled only on success, and
// the file need not exist, since SaveAsset resolves its target here too.
bool ContentLoader::ResolveObjectPath(const FString& InObjectPath, FContentPath& OutPath, FString* OutError)
{
	const FString ObjectPath = InObjectPath.TrimStartAndEnd();
	if (!ObjectPath.StartsWith(GameRoot, ESearchCase::CaseSensitive))
	{
		return Fail(OutError, FString::Printf(TEXT("'%s' is not a content path (it must start with /Game/)"), *ObjectPath));
	}
	if (ObjectPath.Contains(TEXT(":")) || ObjectPath.Contains(TEXT("\\")))
	{
		return Fail(OutError, FString::Printf(TEXT("'%s' is not a loadable asset path (subobject or backslash)"), *ObjectPath));
	}

	FString PackageName = ObjectPath;
	FString ObjectName;
	// Splits at the last dot. "/Game/A/B.B" gives "/Game/A/B" and "B"; "/Game/A.B/C" gives
	// "/Game/A" and "B/C", which fails the name comparison below; "/Game/A.A.A" leaves a dot in a
	// segment and fails there.
	const int32 Dot = ObjectPath.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	if (Dot != INDEX_NONE)
	{
		PackageName = ObjectPath.Left(Dot);
		ObjectName = ObjectPath.Mid(Dot + 1);
	}

	TArray<FString> Segments;
	PackageName.Mid(GameRoot.Len()).ParseIntoArray(Segments, TEXT("/"), false);
	if (Segments.IsEmpty())
	{
		return Fail(OutError, FString::Printf(TEXT("'%s' names no asset"), *ObjectPath));
	}
	for (const FString& Segment : Segments)
	{
		if (!IsValidSegment(Segment))
		{
			return Fail(OutError, FString::Printf(TEXT("'%s' has an invalid path segment '%s' (letters, digits, '_' and '-' only)"),
				*ObjectPath, *Segment));
		}
	}
	const FString& AssetName = Segments.Last();
	if (ObjectName.IsEmpty())
	{
		// Tells "/Game/A/B." (a dot with nothing after it, refused) from "/Game/A/B" (no dot, the
		// name is taken from the last segment).
		if (Dot != INDEX_NONE)
		{
			return Fail(OutError, FString::Printf(TEXT("'%s' has an empty object name"), *ObjectPath));
		}
		ObjectName = AssetName;
	}
	if (ObjectName != AssetName)
	{
		return Fail(OutError, FString::Printf(TEXT("'%s': the object name '%s' must equal the asset name '%s'"),
			*ObjectPath, *ObjectName, *AssetName));
	}

	const FString ContentDir = FPaths::ProjectContentDir();
	FString Relative = FString::Join(Segments, TEXT("/")) + FString(TEXT(".json"));
	const FString FilePath = FPaths::Combine(ContentDir, Relative);
	// The segments can hold no "..", so this check is for symbolic links below the content folder
	// that lead out of it.
	if (!IsInside(std::filesystem::path(*ContentDir), std::filesystem::path(*FilePath)))
	{
		return Fail(OutError, FString::Printf(TEXT("'%s' resolves outside the content folder"), *ObjectPath));
	}

	OutPath.PackageName = PackageName;
	OutPath.ObjectName = ObjectName;
	// Rebuilt rather than copied from the input, so that both spellings give the same key for the
	// object lookup and the cycle check.
	OutPath.ObjectPath = PackageName + FString(TEXT(".")) + ObjectName;
	OutPath.FilePath = FilePath;
	return true;
}

UObject* StaticLoadObject(UClass* Class, UObject* Outer, const FString& ObjectPath, FString* OutError)
{
	FString Error;
	UObject* Result = nullptr;
	{
		std::lock_guard Lock(ContentLoader::GetLoadMutex());
		// The lambda lets each refusal return early with Error set, while logging and OutError are
		// handled once, after this call has released its lock.
		Result = [&]() -> UObject*
		{
			FContentPath Path;
			if (!ContentLoader::ResolveObjectPath(ObjectPath, Path, &Error))
			{
				return nullptr;
			}
			// Has to come before the cycle check: an asset that already exists is returned, even
			// while its own load is finishing. A null Class accepts an object of any class.
			if (UObject* Existing = StaticFindObject(nullptr, nullptr, Path.ObjectPath))
			{
				if (Class && !Existing->IsA(Class))
				{
					Error = FString::Printf(TEXT("'%s' is a %s, not a %s"), *Path.ObjectPath, *Existing->GetClass()->GetName(), *Class->GetName());
					return nullptr;
				}
				return Existing;
			}
			// Has to run before this load adds its own entry, or every load would find itself and
			// be refused as a cycle.
			const FString Cycle = MarkCycle(Path.ObjectPath);
			if (!Cycle.IsEmpty())
			{
				Error = FString::Printf(TEXT("'%s' refers back to itself: %s"), *Path.ObjectPath, *Cycle);
				return nullptr;
			}
			const FScopedLoadInProgress InProgress(Path.ObjectPath);

			FString Text;
			if (!FPaths::FileExists(Path.FilePath) || !FFileHelper::LoadFileToString(Text, *Path.FilePath))
			{
				Error = FString::Printf(TEXT("'%s': no asset file %s"), *Path.ObjectPath, *Path.FilePath);
				return nullptr;
			}
			nlohmann::json Json;
			FString ParseError;
			if (!FPropertyJson::ParseJson(Text, Json, &ParseError))
			{
				Error = FString::Printf(TEXT("'%s': %s is not valid JSON: %s"), *Path.ObjectPath, *Path.FilePath, *ParseError);
				return nullptr;
			}
			if (!Json.is_object())
			{
				Error = FString::Printf(TEXT("'%s': %s does not hold a JSON object"), *Path.ObjectPath, *Path.FilePath);
				return nullptr;
			}
			if (ContentClasses::IsClassFile(Json))
			{
				Error = FString::Printf(TEXT("'%s' is a class file, not an asset: its class is %s"), *Path.ObjectPath,
					*ContentClasses::MakeClassPath(Path.PackageName));
				return nullptr;
			}
			const auto ClassIt = Json.find("$Class");
			if (ClassIt == Json.end() || !ClassIt->is_string())
			{
				Error = FString::Printf(TEXT("'%s': the file names no \"$Class\""), *Path.ObjectPath);
				return nullptr;
			}
			const FString ClassName(ClassIt->get<std::string>().c_str());
			FString ClassError;
			// May read a class file, whose values may load assets. This asset is already listed as
			// in progress, so a class that leads back to it is caught as a cycle.
			UClass* AssetClass = ContentClasses::FindOrLoadClass(ClassName, &ClassError);
			if (!AssetClass)
			{
				Error = FString::Printf(TEXT("'%s': \"$Class\": %s"), *Path.ObjectPath, *ClassError);
				return nullptr;
			}
			// Checked before anything is created, so a request for the wrong class leaves no
			// object behind.
			if (Class && !AssetClass->IsChildOf(Class))
			{
				Error = FString::Printf(TEXT("'%s' is a %s, not a %s"), *Path.ObjectPath, *AssetClass->GetName(), *Class->GetName());
				return nullptr;
			}
			if (AssetClass->HasAnyClassFlags(CLASS_Abstract))
			{
				Error = FString::Printf(TEXT("'%s': class '%s' is abstract"), *Path.ObjectPath, *AssetClass->GetName());
				return nullptr;
			}

			// Removed so that the reader does not meet it as a property. ClassIt is invalid from
			// here on; the name was copied out above.
			Json.erase("$Class");
			// Bundle lists are read by the asset manager's scan, not by the asset.
			Json.erase("$Bundles");
			// Check the document on a scratch object first, so that a bad file leaves no object
			// behind that would hold the asset's name.
			{
				// The scratch object carries the asset's name (its validation names it), in a package of
				// its own so that the name is free whatever an earlier failed load left for collection.
				static int32 ScratchCount = 0;
				// The counter needs no atomic, as the load mutex is held. Packages are named
				// Check0, Check1 and so on.
				UPackage* ScratchPackage = CreatePackage(FString::Printf(TEXT("/Temp/ContentLoader/Check%d"), ScratchCount++));
				UObject* Scratch = ScratchPackage ? NewObject<UObject>(ScratchPackage, AssetClass, FName(*Path.ObjectName)) : nullptr;
				FString ReadError;
				bool bValid = Scratch && ReadAsset(Json, Scratch, &ReadError);
				// Checked even though the read succeeded: a reader may accept a reference that
				// came back null, and then only the mark left by MarkCycle shows the cycle.
				if (bValid && !InProgress.GetCycle().IsEmpty())
				{
					ReadError = FString::Printf(TEXT("its references lead back to it: %s"), *InProgress.GetCycle());
					bValid = false;
				}
				if (bValid)
				{
					// The asset's own checks of its values.
					FDataValidationContext Validation;
					if (Scratch->IsDataValid(Validation) == EDataValidationResult::Invalid)
					{
						// The joined string is a temporary that lives until Printf returns, so its
						// pointer must not be stored first. The fixed text covers an Invalid
						// answer that came without errors.
						ReadError = FString::Printf(TEXT("%s is not valid: %s"), *Path.FilePath,
							Validation.GetNumErrors() > 0 ? *JoinErrors(Validation) : TEXT("refused by its validation"));
						bValid = false;
					}
				}
				// Discarded whether the check passed or not, and before the return below, so that
				// no outcome keeps the scratch pair.
				if (Scratch)
				{
					Scratch->MarkAsGarbage();
				}
				if (ScratchPackage)
				{
					ScratchPackage->MarkAsGarbage();
				}
				if (!bValid)
				{
					Error = FString::Printf(TEXT("'%s': %s"), *Path.ObjectPath, *ReadError);
					return nullptr;
				}
			}

			UPackage* Package = CreatePackage(Path.PackageName);
			if (!Package)
			{
				Error = FString::Printf(TEXT("'%s': invalid package name"), *Path.ObjectPath);
				return nullptr;
			}
			UObject* Asset = NewObject<UObject>(Package, AssetClass, FName(*Path.ObjectName), RF_Public | RF_WasLoaded);
			if (!Asset)
			{
				Error = FString::Printf(TEXT("'%s': could not create the asset"), *Path.ObjectPath);
				return nullptr;
			}
			FString ReadError;
			// The second read finds the references that the first one loaded by path, since loaded
			// assets are rooted.
			if (!ReadAsset(Json, Asset, &ReadError))
			{
				// Not reached after the check above; kept so that a failure can never pass silently.
				Error = FString::Printf(TEXT("'%s': %s"), *Path.ObjectPath, *ReadError);
				Asset->MarkAsGarbage();
				return nullptr;
			}
			// Rooted before PostLoad, so the asset is already held when its own code runs. The
			// scratch object never gets PostLoad.
			Asset->AddToRoot();
			Asset->PostLoad();
			UE_LOG(LogAssets, Verbose, TEXT("Loaded %s from %s."), *Path.ObjectPath, *Path.FilePath);
			return Asset;
		}();
	}
	if (!Result)
	{
		// Nested loads log here too, so a broken reference is reported under its own path before
		// the asset that refers to it.
		UE_LOG(LogAssets, Error, TEXT("StaticLoadObject: %s."), *Error);
		if (OutError)
		{
			*OutError = Error;
		}
	}
	return Result;
}

void ContentLoader::InstallLoaderHooks()
{
	FSoftObjectPath::SetLoadObjectHook([](const FSoftObjectPath& Path) -> UObject*
	{
		const FString PathString = Path.ToString();
		// Has to precede the prefix test below, because content class paths start with "/Game/" as
		// well.
		if (ContentClasses::IsClassPath(PathString))
		{
			// Classes are no objects here: soft class paths and the streamable manager load them as classes.
			UE_LOG(LogAssets, Error, TEXT("%s is a content class, not an object; load it as a class."), *PathString);
			return nullptr;
		}
		if (PathString.StartsWith(GameRoot, ESearchCase::CaseSensitive))
		{
			return StaticLoadObject(nullptr, nullptr, PathString);
		}
		// Paths outside "/Game/" are only looked up in memory; nothing is read from disk for them.
		return StaticFindObject(nullptr, nullptr, PathString);
	});
	FSoftObjectPath::SetLoadClassHook([](const FSoftObjectPath& Path) -> UClass*
	{
		const FString PathString = Path.ToString();
		if (PathString.StartsWith(GameRoot, ESearchCase::CaseSensitive))
		{
			return ContentClasses::LoadClass(PathString);
		}
		return FindClass(PathString);
	});
}

void ContentLoader::RegisterAssetReader(const UClass* Class, FAssetReader Reader)
{
	std::lock_guard Lock(GetLoadMutex());
	// Registering a class again replaces its reader, so each class has at most one entry. The lock
	// is the one ReadAsset's callers hold while they walk this list.
	for (FRegisteredReader& Entry : GetReaders())
	{
		if (Entry.Class == Class)
		{
			Entry.Reader = Reader;
			return;
		}
	}
	GetReaders().Add(FRegisteredReader{Class, Reader});
}

bool ContentLoader::SaveAsset(const UObject* Asset, const FString& ObjectPath, FString* OutError)
{
	if (!Asset)
	{
		return Fail(OutError, TEXT("no asset to save"));
	}
	FContentPath Path;
	FString Error;
	if (!ResolveObjectPath(ObjectPath, Path, &Error))
	{
		return Fail(OutError, Error);
	}
	nlohmann::json Document = FPropertyJson::ObjectToJson(Asset);
	if (!Document.is_object())
	{
		return Fail(OutError, FString::Printf(TEXT("'%s': the asset does not write as a JSON object"), *Path.ObjectPath));
	}
	// The "$" keys of the file it replaces that are not the asset's own (its bundle lists) stay.
	FString OldText;
	nlohmann::json OldDocument;
	// An old file that is missing, unreadable or not a JSON object contributes no keys, and the
	// save goes on.
	if (FPaths::FileExists(Path.FilePath) && FFileHelper::LoadFileToString(OldText, *Path.FilePath)
		&& FPropertyJson::ParseJson(OldText, OldDocument) && OldDocument.is_object())
	{
		for (auto It = OldDocument.begin(); It != OldDocument.end(); ++It)
		{
			// From an old file with "$Class", "$Bundles" and "Health", only "$Bundles" is carried
			// over; "Health" comes from the asset or not at all.
			if (!It.key().empty() && It.key()[0] == '$' && It.key() != "$Class")
			{
				Document[It.key()] = It.value();
			}
		}
	}
	// Taken from the asset's class, not from the old file, so saving an asset of another class
	// over a file changes the class it loads as.
	Document["$Class"] = std::string(*Asset->GetClass()->GetPathName());
	// Invalid UTF-8 in a text is replaced rather than thrown over.
	const std::string Text = Document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
	if (!FFileHelper::SaveStringToFile(FString(Text), *Path.FilePath))
	{
		return Fail(OutError, FString::Printf(TEXT("'%s': %s could not be written"), *Path.ObjectPath, *Path.FilePath));
	}
	UE_LOG(LogAssets, Verbose, TEXT("Saved %s to %s."), *Path.ObjectPath, *Path.FilePath);
	return true;
}
