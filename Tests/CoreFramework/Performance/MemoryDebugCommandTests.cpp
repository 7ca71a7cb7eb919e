// "KS.ObjListToCollection": which loaded objects are listed, the collection's name and file, and the
// handler's log line.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/World/World.h"
#include "KestruneGame/Performance/KestruneMemoryDebugCommands.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/StrongObjectPtr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace
{
	namespace Cmd = KestruneMemoryDebugCommands;

	// A file that can't be read gives an empty array, so a caller's check on the number of lines
	// fails before any line is read.
	TArray<FString> ReadLines(const FString& File)
	{
		TArray<FString> Lines;
		FString Text;
		if (FFileHelper::LoadFileToString(Text, *File))
		{
			// The last argument keeps empty pieces. The blank line between the header and the
			// paths must count, or the first path would sit at index 3 instead of 4.
			Text.ParseIntoArray(Lines, TEXT("\n"), false);
		}
		// Every line ends with a terminator, so the split leaves one empty piece behind the last.
		if (!Lines.IsEmpty() && Lines.Last().IsEmpty())
		{
			// One piece is dropped and no more, so an extra blank line at the end of the file
			// would still show up in the count.
			Lines.Pop();
		}
		return Lines;
	}

	// An object in a content package, public as loaded assets are.
	UObject* MakeAsset(const TCHAR* PackageName, const TCHAR* ObjectName)
	{
		// The outer is the package itself, which gives paths of the form
		// "/Game/MemTest/zeta.zeta". The result is not yet held by anything, so callers put it
		// straight into a TStrongObjectPtr.
		return NewObject<UObject>(CreatePackage(PackageName), UObject::StaticClass(), FName(ObjectName), RF_Public);
	}

	std::filesystem::path CollectionsFolder()
	{
		return std::filesystem::path(*FPaths::ProjectSavedDir()) / "Collections";
	}
}

// The time and the map name are passed in as text, so the expected names don't depend on the clock
// or on a loaded world. Arguments after the first are ignored.
TEST(MemoryDebugCommandTest, CollectionNameFollowsTimeMapAndFirstArgument)
{
	struct FCase
	{
		TArray<FString> Args;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{{TEXT("Boss")}, TEXT("_LoadedAssets_140307_Arena_Boss")},
		{{}, TEXT("_LoadedAssets_140307_Arena")},
		{{TEXT("Boss"), TEXT("Ignored")}, TEXT("_LoadedAssets_140307_Arena_Boss")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Cmd::MakeCollectionName(TEXT("140307"), TEXT("Arena"), Case.Args), FString(Case.Expected));
	}
}

// A refused argument gives an empty name and an error line that names the command.
TEST(MemoryDebugCommandTest, ArgumentThatLeavesTheFolderIsRefused)
{
	for (const TCHAR* Bad : {TEXT("../../Config/DefaultGame"), TEXT("a/b"), TEXT(".."), TEXT("")})
	{
		// A new capture for each value keeps an error logged for an earlier one from satisfying
		// the check.
		FScopedLogCapture Capture(false);
		EXPECT_TRUE(Cmd::MakeCollectionName(TEXT("140307"), TEXT("Arena"), {FString(Bad)}).IsEmpty()) << Bad;
		EXPECT_TRUE(Capture.Contains(LogKestrune.GetCategoryName(), ELogVerbosity::Error, TEXT("KS.ObjListToCollection"))) << Bad;
	}
}

// The assets are created in the order zeta, Alpha, beta and expected as Alpha, beta, zeta, so a
// list in order of creation would fail.
TEST(MemoryDebugCommandTest, ListsLoadedAssetsSortedIgnoringCaseAndSkipsOthers)
{
	// The strong pointers keep the objects from being garbage collected before the loaded objects
	// are gathered.
	TStrongObjectPtr<UObject> Zeta(MakeAsset(TEXT("/Game/MemTest/zeta"), TEXT("zeta")));
	TStrongObjectPtr<UObject> Alpha(MakeAsset(TEXT("/Game/MemTest/Alpha"), TEXT("Alpha")));
	TStrongObjectPtr<UObject> Beta(MakeAsset(TEXT("/Game/MemTest/beta"), TEXT("beta")));
	// Not assets: a transient object, a private one and one nested inside an asset.
	TStrongObjectPtr<UObject> Transient(NewObject<UObject>(GetTransientPackage(), UObject::StaticClass(), FName(TEXT("MemTestLoose")), RF_Public));
	// This differs from MakeAsset's objects in lacking RF_Public.
	TStrongObjectPtr<UObject> Private(NewObject<UObject>(CreatePackage(TEXT("/Game/MemTest/Private")), UObject::StaticClass(), FName(TEXT("Private"))));
	TStrongObjectPtr<UObject> Inner(NewObject<UObject>(Alpha.Get(), UObject::StaticClass(), FName(TEXT("Inner")), RF_Public));

	TArray<FString> Listed;
	for (const FString& Path : Cmd::GatherLoadedAssetPaths())
	{
		// Other loaded assets may be listed too. Filtering keeps the order of the rest, so the
		// comparison below still checks the sorting.
		if (Path.StartsWith(TEXT("/Game/MemTest/")))
		{
			Listed.Add(Path);
		}
	}
	const TArray<FString> Expected = {Alpha->GetPathName(), Beta->GetPathName(), Zeta->GetPathName()};
	EXPECT_EQ(Listed, Expected);
	EXPECT_FALSE(Cmd::IsLoadedAsset(Transient.Get()));
	EXPECT_FALSE(Cmd::IsLoadedAsset(Private.Get()));
	EXPECT_FALSE(Cmd::IsLoadedAsset(Inner.Get()));
	// Class default objects don't count as assets, and a null pointer is answered with false.
	EXPECT_FALSE(Cmd::IsLoadedAsset(UObject::StaticClass()->GetDefaultObject()));
	EXPECT_FALSE(Cmd::IsLoadedAsset(nullptr));
}

// The file has four header lines, the last of them blank, and then one path per line: two paths
// make 6 lines and one path makes 5.
TEST(MemoryDebugCommandTest, WritesTheCollectionFileAndReplacesAnEarlierOne)
{
	const FString Path = Cmd::WriteCollection(TEXT("_LoadedAssets_Test"), {TEXT("/Game/A.A"), TEXT("/Game/B.B")});
	ASSERT_FALSE(Path.IsEmpty());
	EXPECT_FALSE(FPaths::IsRelative(Path));
	TArray<FString> Lines = ReadLines(Path);
	ASSERT_EQ(Lines.Num(), 6) << *Path;
	EXPECT_EQ(Lines[0], FString(TEXT("FileVersion:2")));
	EXPECT_EQ(Lines[1], FString(TEXT("Type:Static")));
	// Just the form of the Guid is checked: upper-case hex digits in groups of 8, 4, 4, 4 and 12.
	EXPECT_TRUE(std::regex_match(*Lines[2], std::regex("Guid:[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << *Lines[2];
	EXPECT_TRUE(Lines[3].IsEmpty());
	EXPECT_EQ(Lines[4], FString(TEXT("/Game/A.A")));
	EXPECT_EQ(Lines[5], FString(TEXT("/Game/B.B")));

	// The same name leads to the same path, and the shorter list leaves 5 lines, so the old
	// content is replaced and not appended to.
	const FString Again = Cmd::WriteCollection(TEXT("_LoadedAssets_Test"), {TEXT("/Game/C.C")});
	EXPECT_EQ(Again, Path);
	Lines = ReadLines(Path);
	ASSERT_EQ(Lines.Num(), 5);
	EXPECT_EQ(Lines[4], FString(TEXT("/Game/C.C")));
	std::filesystem::remove(*Path);
}

// A plain file takes the place of the Collections folder, so nothing can be created inside it.
TEST(MemoryDebugCommandTest, UnwritableFolderGivesAnEmptyPathAndTheLineStillLogs)
{
	std::error_code Error;
	const std::filesystem::path Folder = CollectionsFolder();
	// The error code overload doesn't throw. The whole folder goes, with any collections in it.
	std::filesystem::remove_all(Folder, Error);
	std::filesystem::create_directories(Folder.parent_path());
	FFileHelper::SaveStringToFile(TEXT("a file where the folder should be"), Folder.c_str());

	FScopedLogCapture Capture(false);
	EXPECT_TRUE(Cmd::WriteCollection(TEXT("_LoadedAssets_Blocked"), {}).IsEmpty());
	Cmd::ObjListToCollection({}, nullptr);
	EXPECT_TRUE(Capture.Contains(LogKestrune.GetCategoryName(), ELogVerbosity::Warning, TEXT("Wrote collection of loaded assets to ")));
	// The blocking file has to go, or later tests could not write their collections.
	std::filesystem::remove(Folder, Error);
}

TEST(MemoryDebugCommandTest, ConsoleCommandWritesTheWorldsCollection)
{
	CoreFrameworkTest::FRunningEngine Engine;
	TStrongObjectPtr<UObject> Asset(MakeAsset(TEXT("/Game/MemTest/Listed"), TEXT("Listed")));
	IConsoleObject* Command = IConsoleManager::Get().FindConsoleObject(TEXT("KS.ObjListToCollection"));
	ASSERT_NE(Command, nullptr);
	ASSERT_NE(Command->AsCommand(), nullptr);

	FScopedLogCapture Capture(false);
	// The time in the file name isn't known here, so its start and its end are checked separately
	// further down.
	EXPECT_TRUE(Command->AsCommand()->Execute({TEXT("Boss")}, Engine.GetWorld()));
	const TArray<FCapturedLogLine> Lines = Capture.GetLines();
	FString Written;
	for (const FCapturedLogLine& Line : Lines)
	{
		if (Line.Message.StartsWith(TEXT("Wrote collection of loaded assets to ")))
		{
			// Cutting off the fixed text leaves the path, which is then used to open and delete
			// the file.
			Written = Line.Message.RightChop(FString(TEXT("Wrote collection of loaded assets to ")).Len());
		}
	}
	ASSERT_FALSE(Written.IsEmpty()) << *Capture.ToString();
	const FString Expected = FString::Printf(TEXT("_%s_Boss.collection"), *Engine.GetWorld()->GetName());
	EXPECT_TRUE(FPaths::GetCleanFilename(Written).StartsWith(TEXT("_LoadedAssets_"))) << *Written;
	EXPECT_TRUE(Written.EndsWith(Expected)) << *Written;
	// The running engine may have other assets loaded, so the list is searched and not compared as
	// a whole.
	EXPECT_TRUE(ReadLines(Written).Contains(Asset->GetPathName()));
	std::filesystem::remove(*Written);
}
