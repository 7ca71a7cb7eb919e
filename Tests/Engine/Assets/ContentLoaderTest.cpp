// Data assets loaded from Content/ JSON: the object path to file mapping, values, caching, soft
// pointers, bad files, and paths that would leave Content/.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "Object/UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

#include <filesystem>

class UTestItemAsset : public UPrimaryDataAsset
{
	KCLASS(UTestItemAsset, UPrimaryDataAsset, KPROPERTY(Damage), KPROPERTY(DisplayName), KPROPERTY(Tags), KPROPERTY(Offset))

public:
	int32 Damage = 0;
	FString DisplayName;
	TArray<FName> Tags;
	FVector Offset = FVector::ZeroVector;
};

class UTestOtherAsset : public UPrimaryDataAsset
{
	KCLASS(UTestOtherAsset, UPrimaryDataAsset)
};

namespace
{
	const char* const ItemJson =
		R"({"$Class": "/Script/KestruneGame.TestItemAsset", "Damage": 12, "DisplayName": "Sword", "Tags": ["Sharp", "Metal"],
		    "Offset": {"X": 1, "Y": 2, "Z": 3}})";

	class ContentLoaderTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UTestItemAsset::StaticClass();
			UTestOtherAsset::StaticClass();
		}

		EngineTest::FTempProject Project;
	};

	TEST_F(ContentLoaderTest, LoadsAnAssetFromItsJsonFileOnce)
	{
		Project.Write("Content/Data/Items/LoaderSword.json", ItemJson);
		FString Error;
		UTestItemAsset* Asset = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Data/Items/LoaderSword.LoaderSword"), &Error);
		ASSERT_NE(Asset, nullptr) << *Error;
		EXPECT_EQ(Asset->Damage, 12);
		EXPECT_EQ(Asset->DisplayName, FString(TEXT("Sword")));
		ASSERT_EQ(Asset->Tags.Num(), 2);
		EXPECT_EQ(Asset->Tags[1], FName(TEXT("Metal")));
		EXPECT_DOUBLE_EQ(Asset->Offset.Z, 3.0);
		EXPECT_EQ(Asset->GetPathName(), FString(TEXT("/Game/Data/Items/LoaderSword.LoaderSword")));
		EXPECT_EQ(Asset->GetPrimaryAssetId().ToString(), FString(TEXT("TestItemAsset:LoaderSword")));

		// Found again by path, also in the short form, and survives garbage collection.
		CollectGarbage();
		EXPECT_EQ(LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Data/Items/LoaderSword")), Asset);
		EXPECT_EQ(LoadObject<UPrimaryDataAsset>(nullptr, TEXT("/Game/Data/Items/LoaderSword.LoaderSword")), Asset);
	}

	TEST_F(ContentLoaderTest, SoftPointersLoadThroughTheHook)
	{
		Project.Write("Content/Data/SoftShield.json", R"({"$Class": "TestItemAsset", "Damage": 3})");
		ContentLoader::InstallLoaderHooks();
		const TSoftObjectPtr<UTestItemAsset> Soft(FSoftObjectPath(TEXT("/Game/Data/SoftShield.SoftShield")));
		UTestItemAsset* Loaded = Soft.LoadSynchronous();
		ASSERT_NE(Loaded, nullptr);
		EXPECT_EQ(Loaded->Damage, 3);
		const TSoftObjectPtr<UTestOtherAsset> WrongType(FSoftObjectPath(TEXT("/Game/Data/SoftShield.SoftShield")));
		EXPECT_EQ(WrongType.LoadSynchronous(), nullptr) << "an asset of another class does not answer";
	}

	TEST_F(ContentLoaderTest, PathsThatLeaveContentAreRefused)
	{
		// Valid assets outside Content/, which no path may reach.
		Project.Write("secret.json", ItemJson);
		Project.Write("Config/Leak.json", ItemJson);
		const std::filesystem::path Outside = Project.GetRoot().parent_path() / "kestrune-outside-content";
		std::filesystem::create_directories(Outside);
		{
			std::ofstream(Outside / "Escaped.json") << ItemJson;
		}
		std::filesystem::create_directories(Project.GetRoot() / "Content" / "Linked");
		std::error_code Ignored;
		std::filesystem::remove(Project.GetRoot() / "Content" / "Linked" / "Out", Ignored);
		std::filesystem::create_directory_symlink(Outside, Project.GetRoot() / "Content" / "Linked" / "Out");

		const char* const Refused[] = {
			"/Game/../secret.secret",
			"/Game/../Config/Leak.Leak",
			"/Game/Data/../../secret",
			"/Game/./secret",
			"/Game//secret",
			"/Game/%2E%2E/secret",
			"/Game/Data\\..\\..\\secret",
			"/Game/Linked/Out/Escaped.Escaped",
			"/Engine/secret.secret",
			"Game/secret",
			"../secret",
			"/Game/",
			"/Game/Items/Sword.Shield",
			"/Game/Items/Sword.Sword:Inner",
			"/Game/Items/Sword.",
			"/Game/Items/Sw ord",
		};
		for (const char* Path : Refused)
		{
			FScopedLogCapture Capture(false);
			FString Error;
			EXPECT_EQ(StaticLoadObject(nullptr, nullptr, FString(Path), &Error), nullptr) << Path;
			EXPECT_FALSE(Error.IsEmpty()) << Path;
			EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error), 1) << Path;
			FContentPath Resolved;
			EXPECT_FALSE(ContentLoader::ResolveObjectPath(FString(Path), Resolved)) << Path;
		}
		std::filesystem::remove_all(Outside, Ignored);
	}

	TEST_F(ContentLoaderTest, BadFilesGiveClearErrors)
	{
		Project.Write("Content/Bad/Malformed.json", R"({"$Class": "TestItemAsset", "Damage": )");
		Project.Write("Content/Bad/NoClass.json", R"({"Damage": 1})");
		Project.Write("Content/Bad/UnknownClass.json", R"({"$Class": "NoSuchAssetClass"})");
		Project.Write("Content/Bad/WrongKind.json", R"({"$Class": "TestOtherAsset"})");
		Project.Write("Content/Bad/BadValue.json", R"({"$Class": "TestItemAsset", "Damage": "lots"})");
		Project.Write("Content/Bad/NotAnObject.json", R"([1, 2, 3])");
		struct FCase
		{
			const char* Path;
			const TCHAR* ExpectedInError;
		};
		const FCase Cases[] = {
			{"/Game/Bad/Missing", TEXT("no asset file")},
			{"/Game/Bad/Malformed", TEXT("not valid JSON")},
			{"/Game/Bad/NoClass", TEXT("$Class")},
			{"/Game/Bad/UnknownClass", TEXT("NoSuchAssetClass")},
			{"/Game/Bad/WrongKind", TEXT("not a")},
			{"/Game/Bad/BadValue", TEXT("Damage")},
			{"/Game/Bad/NotAnObject", TEXT("JSON object")},
		};
		for (const FCase& Case : Cases)
		{
			FScopedLogCapture Capture(false);
			FString Error;
			EXPECT_EQ(LoadObject<UTestItemAsset>(nullptr, FString(Case.Path), &Error), nullptr) << Case.Path;
			EXPECT_TRUE(Error.Contains(Case.ExpectedInError)) << Case.Path << ": " << *Error;
			EXPECT_TRUE(Capture.Contains(Case.ExpectedInError)) << Case.Path;
		}
		// A failed load leaves nothing behind that a later lookup could find.
		Project.Write("Content/Bad/BadValue.json", R"({"$Class": "TestItemAsset", "Damage": 5})");
		UTestItemAsset* Fixed = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Bad/BadValue"));
		ASSERT_NE(Fixed, nullptr);
		EXPECT_EQ(Fixed->Damage, 5);
	}
}
