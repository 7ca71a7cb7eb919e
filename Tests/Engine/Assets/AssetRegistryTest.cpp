// The asset registry's query of the assets under a content folder: files on disk with the class each
// names (data assets and class files), sub-folders when recursive, the content library's classes unless
// only on-disk assets are asked for, the order, and folder paths that are refused.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/AssetRegistry.h"
#include "Engine/Assets/DataAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A class of the content library (no file) inside the queried folder.
class UAssetRegistryTestNative : public UDataAsset
{
	// KCLASS_CONTENT gives this C++ class a place under /Game, so the registry lists it as
	// Identity_Bram.Identity_Bram beside the files of that folder. The C++ class name appears in
	// no listed path.
	KCLASS(UAssetRegistryTestNative, UDataAsset, KCLASS_CONTENT("/Game/RegistryTest/Identities/Identity_Bram"))
};

namespace
{
	class AssetRegistryTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The class is touched before the first query so that it exists by the time the
			// registry looks for content library classes.
			UAssetRegistryTestNative::StaticClass();
			Project.Write("Content/RegistryTest/Identities/Identity_Ylva.json", R"({"$Parent": "/Script/KestruneGame.DataAsset"})");
			Project.Write("Content/RegistryTest/Identities/DA_Notes.json", R"({"$Class": "/Script/KestruneGame.DataAsset"})");
			// Sits one folder deeper than the others, so it shows up when the query is recursive
			// and is missing otherwise.
			Project.Write("Content/RegistryTest/Identities/Gnomes/Identity_Ada.json", R"({"$Parent": "/Script/KestruneGame.DataAsset"})");
			// A file that cannot be parsed is still listed, with an empty class path. The .txt
			// file below appears in none of the expected lists.
			Project.Write("Content/RegistryTest/Identities/Broken.json", "{ not json");
			Project.Write("Content/RegistryTest/Identities/readme.txt", "not an asset");
			Project.Write("Content/RegistryTest/Other/DA_Elsewhere.json", R"({"$Class": "/Script/KestruneGame.DataAsset"})");
		}

		// Flattens the results to object paths as std::string, keeping the registry's order, so
		// one comparison checks content, count and order together.
		static std::vector<std::string> Paths(const TArray<FAssetData>& Assets)
		{
			std::vector<std::string> Out;
			for (const FAssetData& Asset : Assets)
			{
				Out.push_back(std::string(*Asset.GetObjectPathString()));
			}
			return Out;
		}

		EngineTest::FTempProject Project;
	};
}

TEST_F(AssetRegistryTest, AFolderListsItsFilesWithTheirClassesAndTheContentLibrarysClasses)
{
	TArray<FAssetData> Assets;
	ASSERT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName(TEXT("/Game/RegistryTest/Identities")), Assets));
	// The order is by path, with the library class sorted in between the files and not appended
	// after them. Identity_Ada is absent because the call leaves recursion at its default.
	EXPECT_EQ(Paths(Assets), (std::vector<std::string>{"/Game/RegistryTest/Identities/Broken.Broken",
								 "/Game/RegistryTest/Identities/DA_Notes.DA_Notes",
								 "/Game/RegistryTest/Identities/Identity_Bram.Identity_Bram",
								 "/Game/RegistryTest/Identities/Identity_Ylva.Identity_Ylva"}));
	// Stops the test here on a wrong count, since the lines below index the array up to 3.
	ASSERT_EQ(Assets.Num(), 4);
	EXPECT_EQ(Assets[0].AssetClassPath, FString()) << "a file that does not parse names no class";
	EXPECT_EQ(Assets[1].AssetClassPath, FString(TEXT("/Script/KestruneGame.DataAsset")));
	// DA_Notes was written with "$Class", which makes it a data asset. Identity_Ylva uses
	// "$Parent" and so counts as a content class, as does the file-less Identity_Bram.
	EXPECT_FALSE(Assets[1].IsContentClass());
	EXPECT_TRUE(Assets[2].IsContentClass());
	EXPECT_TRUE(Assets[3].IsContentClass());
	EXPECT_EQ(Assets[3].PackageName, FName(TEXT("/Game/RegistryTest/Identities/Identity_Ylva")));
	EXPECT_EQ(Assets[3].PackagePath, FName(TEXT("/Game/RegistryTest/Identities")));
	EXPECT_EQ(Assets[3].AssetName, FName(TEXT("Identity_Ylva")));
	// The object path followed by "_C" is the class.
	EXPECT_EQ(FSoftClassPath(FSoftObjectPath(Assets[2].GetObjectPathString() + TEXT("_C"))).ResolveClass(),
		UAssetRegistryTestNative::StaticClass());
}

TEST_F(AssetRegistryTest, RecursionAndOnDiskOnlyChooseWhatIsListed)
{
	struct FRow
	{
		const char* Label;
		const TCHAR* Folder;
		bool bRecursive;
		bool bOnDiskOnly;
		std::vector<std::string> Expected;
	};
	// The first folder ends in a slash and must give the same paths as without it.
	// "/Game/RegistryTest/Ident" must match nothing, so folders are compared by whole segments,
	// not by prefix.
	const std::vector<FRow> Rows = {
		{"recursive", TEXT("/Game/RegistryTest/Identities/"), true, false,
			{"/Game/RegistryTest/Identities/Broken.Broken", "/Game/RegistryTest/Identities/DA_Notes.DA_Notes",
				"/Game/RegistryTest/Identities/Gnomes/Identity_Ada.Identity_Ada", "/Game/RegistryTest/Identities/Identity_Bram.Identity_Bram",
				"/Game/RegistryTest/Identities/Identity_Ylva.Identity_Ylva"}},
		{"on disk only", TEXT("/Game/RegistryTest/Identities"), false, true,
			{"/Game/RegistryTest/Identities/Broken.Broken", "/Game/RegistryTest/Identities/DA_Notes.DA_Notes",
				"/Game/RegistryTest/Identities/Identity_Ylva.Identity_Ylva"}},
		{"the parent, not recursive", TEXT("/Game/RegistryTest"), false, false, {}},
		{"the parent, recursive", TEXT("/Game/RegistryTest"), true, true,
			{"/Game/RegistryTest/Identities/Broken.Broken", "/Game/RegistryTest/Identities/DA_Notes.DA_Notes",
				"/Game/RegistryTest/Identities/Gnomes/Identity_Ada.Identity_Ada",
				"/Game/RegistryTest/Identities/Identity_Ylva.Identity_Ylva", "/Game/RegistryTest/Other/DA_Elsewhere.DA_Elsewhere"}},
		{"a folder that does not exist", TEXT("/Game/RegistryTest/Nowhere"), true, false, {}},
		{"a name that only starts like the folder", TEXT("/Game/RegistryTest/Ident"), true, false, {}},
	};
	for (const FRow& Row : Rows)
	{
		TArray<FAssetData> Assets;
		// The call returns true for rows with an empty result as well: a well-formed folder with
		// nothing in it, or one that does not exist, is not a refusal.
		EXPECT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName(Row.Folder), Assets, Row.bRecursive, Row.bOnDiskOnly)) << Row.Label;
		EXPECT_EQ(Paths(Assets), Row.Expected) << Row.Label;
	}
	// The whole content, from its root.
	TArray<FAssetData> All;
	ASSERT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName(TEXT("/Game")), All, true, true));
	// Four .json files under Identities, counting Gnomes, plus DA_Elsewhere make 5. Identity_Bram
	// has no file and is left out by the on-disk flag.
	EXPECT_EQ(All.Num(), 5);
}

TEST_F(AssetRegistryTest, PathsOutsideTheContentAreRefused)
{
	FScopedLogCapture Log(false);
	for (const TCHAR* Folder : {TEXT("/Game/../Config"), TEXT("/Engine/Content"), TEXT("Game/RegistryTest"), TEXT("/Game/Registry Test"),
			 TEXT("/Game//RegistryTest"), TEXT("/Game/RegistryTest/.."), TEXT("")})
	{
		TArray<FAssetData> Assets;
		// One element is put in beforehand, so the count of 1 below shows that a refused call
		// neither appends to the caller's array nor clears it.
		Assets.AddDefaulted();
		EXPECT_FALSE(IAssetRegistry::Get().GetAssetsByPath(FName(Folder), Assets, true)) << *FString(Folder);
		EXPECT_EQ(Assets.Num(), 1) << "nothing is added";
	}
	// The loop tries seven folders and each refusal logs one warning. Adding a folder to the list
	// means raising this number too.
	EXPECT_EQ(Log.Count(FName(TEXT("LogAssets")), ELogVerbosity::Warning, TEXT("GetAssetsByPath:")), 7);
}
