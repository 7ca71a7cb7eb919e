// Data assets loaded from Content/ JSON: the object path to file mapping, values, caching, soft
// pointers, bad files, and paths that would leave Content/.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

// Each test writes JSON files into a temporary project, asks for them by object path, and checks
// the returned object together with the error text or the captured log. The small asset classes
// declared first are the ones those files name in $Class. UTestItemAsset goes through the ordinary
// strict read with values, references and validation, while the lenient pair goes through a reader
// function that one test registers. A loaded asset is found again by its path instead of being
// read again, so each test keeps to asset paths of its own, and a file is rewritten and requested
// again only after its load has failed.
class UTestItemAsset : public UPrimaryDataAsset
{
	// These property names are the keys used in the JSON text of the tests, so renaming a member
	// means changing those files too. Next is an object reference, which a file gives as a path
	// string.
	KCLASS(UTestItemAsset, UPrimaryDataAsset, KPROPERTY(Damage), KPROPERTY(DisplayName), KPROPERTY(Tags), KPROPERTY(Offset),
		KPROPERTY(Next))

public:
	// The default passes IsDataValid, so a file that leaves Damage out, such as First.json with
	// only Next, still loads.
	int32 Damage = 0;
	FString DisplayName;
	TArray<FName> Tags;
	FVector Offset = FVector::ZeroVector;
	// Loading an asset also loads the one named here, which lets the tests build chains and cycles
	// out of files.
	UTestItemAsset* Next = nullptr;

	// Negative damage is refused when the asset loads.
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override
	{
		if (Damage < 0)
		{
			// The loader puts this text into its own error, and the validation test matches it: -4
			// gives "Damage -4 is negative in Asset: " followed by the object's name.
			Context.AddError(FText::FromString(FString::Printf(TEXT("Damage %d is negative in Asset: %s"), Damage, *GetName())));
			return EDataValidationResult::Invalid;
		}
		// NotValidated states no opinion and does not refuse the asset: items with damage 12, 3 or
		// 0 load with this answer.
		return EDataValidationResult::NotValidated;
	}
};

// Shares only the base class with UTestItemAsset, so a request for one of the two must not be
// answered with the other.
class UTestOtherAsset : public UPrimaryDataAsset
{
	KCLASS(UTestOtherAsset, UPrimaryDataAsset)
};

// Read by a reader of its own, registered for its base class.
class UTestLenientAsset : public UPrimaryDataAsset
{
	KCLASS(UTestLenientAsset, UPrimaryDataAsset, KPROPERTY(Count))

public:
	// Stays 0 when the reader skips a Count of the wrong type, which is how the test tells a
	// skipped value from one that was read.
	int32 Count = 0;
};

// No reader is registered for this class itself; it shows that the one registered for the parent
// is used for it as well.
class UTestLenientChildAsset : public UTestLenientAsset
{
	KCLASS(UTestLenientChildAsset, UTestLenientAsset)
};

namespace
{
	// Covers an integer, a string, an array of names and a vector in one document. $Class is the
	// full script path here, while other tests write the short "TestItemAsset"; both are accepted.
	const char* const ItemJson =
		R"({"$Class": "/Script/KestruneGame.TestItemAsset", "Damage": 12, "DisplayName": "Sword", "Tags": ["Sharp", "Metal"],
		    "Offset": {"X": 1, "Y": 2, "Z": 3}})";

	class ContentLoaderTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Called for its effect, not its result: a file names its class by text, so the class
			// has to exist before the first load looks it up.
			UTestItemAsset::StaticClass();
			UTestOtherAsset::StaticClass();
			UTestLenientAsset::StaticClass();
			UTestLenientChildAsset::StaticClass();
		}

		// GoogleTest builds a new fixture for each test, so the project is created before SetUp
		// runs and lives until the test has finished.
		EngineTest::FTempProject Project;
	};

	TEST_F(ContentLoaderTest, LoadsAnAssetFromItsJsonFileOnce)
	{
		Project.Write("Content/Data/Items/LoaderSword.json", ItemJson);
		FString Error;
		// The part before the dot picks the file and the part after it names the object:
		// /Game/Data/Items/LoaderSword becomes Content/Data/Items/LoaderSword.json.
		UTestItemAsset* Asset = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Data/Items/LoaderSword.LoaderSword"), &Error);
		ASSERT_NE(Asset, nullptr) << *Error;
		EXPECT_EQ(Asset->Damage, 12);
		EXPECT_EQ(Asset->DisplayName, FString(TEXT("Sword")));
		ASSERT_EQ(Asset->Tags.Num(), 2);
		EXPECT_EQ(Asset->Tags[1], FName(TEXT("Metal")));
		EXPECT_DOUBLE_EQ(Asset->Offset.Z, 3.0);
		EXPECT_EQ(Asset->GetPathName(), FString(TEXT("/Game/Data/Items/LoaderSword.LoaderSword")));
		// The type is the class name without its U prefix, the name is that of the object.
		EXPECT_EQ(Asset->GetPrimaryAssetId().ToString(), FString(TEXT("TestItemAsset:LoaderSword")));

		// Found again by path, also in the short form, and survives garbage collection.
		CollectGarbage();
		// Comparing pointers and not values is what proves the caching, since a second read of the
		// file would give an equal but different object.
		EXPECT_EQ(LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Data/Items/LoaderSword")), Asset);
		// Asking for the base class is enough, because the cached asset derives from it.
		EXPECT_EQ(LoadObject<UPrimaryDataAsset>(nullptr, TEXT("/Game/Data/Items/LoaderSword.LoaderSword")), Asset);
	}

	TEST_F(ContentLoaderTest, SoftPointersLoadThroughTheHook)
	{
		Project.Write("Content/Data/SoftShield.json", R"({"$Class": "TestItemAsset", "Damage": 3})");
		// A soft pointer holds only a path, so the hook must be in place before LoadSynchronous is
		// called.
		ContentLoader::InstallLoaderHooks();
		const TSoftObjectPtr<UTestItemAsset> Soft(FSoftObjectPath(TEXT("/Game/Data/SoftShield.SoftShield")));
		UTestItemAsset* Loaded = Soft.LoadSynchronous();
		ASSERT_NE(Loaded, nullptr);
		EXPECT_EQ(Loaded->Damage, 3);
		// Same path as above, so the asset exists and only its class can be the reason for the
		// null result.
		const TSoftObjectPtr<UTestOtherAsset> WrongType(FSoftObjectPath(TEXT("/Game/Data/SoftShield.SoftShield")));
		EXPECT_EQ(WrongType.LoadSynchronous(), nullptr) << "an asset of another class does not answer";
	}

	TEST_F(ContentLoaderTest, PathsThatLeaveContentAreRefused)
	{
		// Valid assets outside Content/, which no path may reach.
		Project.Write("secret.json", ItemJson);
		Project.Write("Config/Leak.json", ItemJson);
		// Lies beside the project root, so it is outside the whole project and not just outside
		// Content/.
		const std::filesystem::path Outside = Project.GetRoot().parent_path() / "kestrune-outside-content";
		std::filesystem::create_directories(Outside);
		{
			// The unnamed stream is destroyed at the end of the statement, which flushes and
			// closes the file before anything tries to load it.
			std::ofstream(Outside / "Escaped.json") << ItemJson;
		}
		std::filesystem::create_directories(Project.GetRoot() / "Content" / "Linked");
		std::error_code Ignored;
		// A link left from an earlier run would make the creation below throw, as that overload
		// takes no error code. Removing a link leaves its target alone.
		std::filesystem::remove(Project.GetRoot() / "Content" / "Linked" / "Out", Ignored);
		// The path through this link has no dots or odd characters, so only following the link
		// shows that it ends outside Content/.
		std::filesystem::create_directory_symlink(Outside, Project.GetRoot() / "Content" / "Linked" / "Out");

		// The entries cover parent steps (also percent-encoded or with backslashes), "." and empty
		// segments, the link, roots other than /Game/, a missing asset name, an object name that
		// differs from the file's, an inner object, an empty object name and a space. For example,
		// /Game/Data/../../secret would end at the secret.json next to Content/.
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
			// Created anew for each path, so the count of one error below belongs to that path
			// alone.
			FScopedLogCapture Capture(false);
			FString Error;
			EXPECT_EQ(StaticLoadObject(nullptr, nullptr, FString(Path), &Error), nullptr) << Path;
			EXPECT_FALSE(Error.IsEmpty()) << Path;
			// Exactly one error: the refusal is neither silent nor logged again by another layer.
			EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error), 1) << Path;
			// The resolver is asked directly as well, which ties the refusal to the path and not
			// to reading a file.
			FContentPath Resolved;
			EXPECT_FALSE(ContentLoader::ResolveObjectPath(FString(Path), Resolved)) << Path;
		}
		// Only EXPECT checks stand in the loop, so a failing path does not skip this cleanup. The
		// error code keeps a failed removal from throwing.
		std::filesystem::remove_all(Outside, Ignored);
	}

	TEST_F(ContentLoaderTest, BadFilesGiveClearErrors)
	{
		Project.Write("Content/Bad/Malformed.json", R"({"$Class": "TestItemAsset", "Damage": )");
		Project.Write("Content/Bad/NoClass.json", R"({"Damage": 1})");
		Project.Write("Content/Bad/UnknownClass.json", R"({"$Class": "NoSuchAssetClass"})");
		// Well formed and of a known class; it is wrong only because the loop below asks for a
		// UTestItemAsset.
		Project.Write("Content/Bad/WrongKind.json", R"({"$Class": "TestOtherAsset"})");
		Project.Write("Content/Bad/BadValue.json", R"({"$Class": "TestItemAsset", "Damage": "lots"})");
		Project.Write("Content/Bad/NotAnObject.json", R"([1, 2, 3])");
		struct FCase
		{
			const char* Path;
			// A fragment of the message, not all of it; it must appear both in the returned error
			// and in the log.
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
		// This path failed a moment ago with "lots". An object left over from that attempt would
		// be found first, and the corrected file would not be read.
		UTestItemAsset* Fixed = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Bad/BadValue"));
		ASSERT_NE(Fixed, nullptr);
		EXPECT_EQ(Fixed->Damage, 5);
	}

	// /Game/Chain/Target and /Game/Chain/Target.Target name the same asset. If the two forms were
	// not brought to one, the later references would miss the loaded target.
	TEST_F(ContentLoaderTest, HardReferencesInTheShortFormResolveToTheAsset)
	{
		Project.Write("Content/Chain/Target.json", R"({"$Class": "TestItemAsset", "Damage": 7})");
		Project.Write("Content/Chain/First.json", R"({"$Class": "TestItemAsset", "Next": "/Game/Chain/Target"})");
		Project.Write("Content/Chain/Second.json", R"({"$Class": "TestItemAsset", "Next": "/Game/Chain/Target"})");
		Project.Write("Content/Chain/Long.json", R"({"$Class": "TestItemAsset", "Next": "/Game/Chain/Target.Target"})");
		FString Error;
		// The first reference loads the target; the later ones find it (and its package) already there.
		UTestItemAsset* First = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Chain/First"), &Error);
		ASSERT_NE(First, nullptr) << *Error;
		UTestItemAsset* Second = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Chain/Second"), &Error);
		ASSERT_NE(Second, nullptr) << *Error;
		UTestItemAsset* Long = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Chain/Long"), &Error);
		ASSERT_NE(Long, nullptr) << *Error;
		ASSERT_NE(First->Next, nullptr);
		EXPECT_EQ(First->Next->Damage, 7);
		// Equal pointers, not just equal damage, show that there is one target shared by all
		// three.
		EXPECT_EQ(Second->Next, First->Next);
		EXPECT_EQ(Long->Next, First->Next);
		EXPECT_EQ(First->Next->GetPathName(), TEXT("/Game/Chain/Target.Target"));
	}

	TEST_F(ContentLoaderTest, ReferenceCyclesAreRefusedWithTheCycleNamed)
	{
		Project.Write("Content/Cycle/Self.json", R"({"$Class": "TestItemAsset", "Next": "/Game/Cycle/Self.Self"})");
		// The links mix the short form (B, A) with the long one (C.C), so a cycle is recognised
		// only if both are compared in the same form.
		Project.Write("Content/Cycle/A.json", R"({"$Class": "TestItemAsset", "Next": "/Game/Cycle/B"})");
		Project.Write("Content/Cycle/B.json", R"({"$Class": "TestItemAsset", "Next": "/Game/Cycle/C.C"})");
		Project.Write("Content/Cycle/C.json", R"({"$Class": "TestItemAsset", "Next": "/Game/Cycle/A"})");
		struct FCase
		{
			const TCHAR* Path;
			const TCHAR* Cycle;
		};
		// Loading A needs B, B needs C, and C asks for A, which is still being loaded. The message
		// lists that chain in the long form and ends with the asset it began with.
		const FCase Cases[] = {
			{TEXT("/Game/Cycle/Self"), TEXT("/Game/Cycle/Self.Self -> /Game/Cycle/Self.Self")},
			{TEXT("/Game/Cycle/A"), TEXT("/Game/Cycle/A.A -> /Game/Cycle/B.B -> /Game/Cycle/C.C -> /Game/Cycle/A.A")},
			// Nothing of the failed cycle stayed behind: starting elsewhere on it fails the same way.
			{TEXT("/Game/Cycle/C"), TEXT("/Game/Cycle/C.C -> /Game/Cycle/A.A -> /Game/Cycle/B.B -> /Game/Cycle/C.C")},
		};
		for (const FCase& Case : Cases)
		{
			// The null check below does not print the path, so the trace adds it to a failure.
			SCOPED_TRACE(*FString(Case.Path));
			FScopedLogCapture Capture(false);
			FString Error;
			EXPECT_EQ(LoadObject<UTestItemAsset>(nullptr, Case.Path, &Error), nullptr);
			EXPECT_TRUE(Error.Contains(Case.Cycle)) << *Error;
			EXPECT_TRUE(Capture.Contains(Case.Cycle));
		}
		// Once the cycle is broken, the assets load.
		Project.Write("Content/Cycle/C.json", R"({"$Class": "TestItemAsset", "Damage": 3})");
		// Only C was rewritten. A and B are read from their unchanged files, with C reached as
		// A->Next->Next.
		UTestItemAsset* A = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Cycle/A"));
		ASSERT_NE(A, nullptr);
		ASSERT_NE(A->Next, nullptr);
		ASSERT_NE(A->Next->Next, nullptr);
		EXPECT_EQ(A->Next->Next->Damage, 3);
	}

	TEST_F(ContentLoaderTest, AnAssetThatFailsItsValidationIsRefused)
	{
		Project.Write("Content/Checked/Negative.json", R"({"$Class": "TestItemAsset", "Damage": -4})");
		FScopedLogCapture Capture(false);
		FString Error;
		EXPECT_EQ(LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Checked/Negative"), &Error), nullptr);
		// The file name and "is not valid" are added by the loader, the rest comes from
		// IsDataValid.
		EXPECT_TRUE(Error.Contains(TEXT("Negative.json is not valid: Damage -4 is negative in Asset: "))) << *Error;
		EXPECT_TRUE(Capture.Contains(TEXT("Damage -4 is negative")));
		// A find does not load, so null here means the refused object is no longer registered
		// under its path.
		EXPECT_EQ(StaticFindObject(nullptr, nullptr, TEXT("/Game/Checked/Negative.Negative")), nullptr);
	}
}

namespace
{
	// Takes Count when it is a number and ignores everything else; refuses a document with "Refuse".
	bool ReadLeniently(const nlohmann::json& Json, UObject* Asset, FString* OutError)
	{
		// The key's presence decides, whatever its value, and it is tested before the asset is
		// touched.
		if (Json.contains("Refuse"))
		{
			*OutError = TEXT("refused by its reader");
			return false;
		}
		// "four" fails this test, so get is not called on a string, which would throw; Count keeps
		// its default and the load succeeds.
		if (Json.contains("Count") && Json["Count"].is_number_integer())
		{
			// The unchecked cast holds because the reader is registered for UTestLenientAsset, and
			// so receives that class or one derived from it.
			static_cast<UTestLenientAsset*>(Asset)->Count = Json["Count"].get<int32>();
		}
		return true;
	}

	TEST_F(ContentLoaderTest, ARegisteredReaderReadsItsClassAndSubclasses)
	{
		// Registered before the first lenient file is loaded, because these files hold keys and
		// values that only this reader tolerates.
		ContentLoader::RegisterAssetReader(UTestLenientAsset::StaticClass(), &ReadLeniently);
		Project.Write("Content/Lenient/LenientChild.json",
			R"({"$Class": "/Script/KestruneGame.TestLenientChildAsset", "Count": 4, "Other": "not a field"})");
		Project.Write("Content/Lenient/LenientBadType.json", R"({"$Class": "/Script/KestruneGame.TestLenientAsset", "Count": "four"})");
		Project.Write("Content/Lenient/LenientRefused.json", R"({"$Class": "/Script/KestruneGame.TestLenientAsset", "Refuse": 1})");

		FString Error;
		// The request names the parent class while $Class in the file names the child.
		const UTestLenientAsset* Child = LoadObject<UTestLenientAsset>(nullptr, TEXT("/Game/Lenient/LenientChild"), &Error);
		ASSERT_NE(Child, nullptr) << *Error;
		EXPECT_EQ(Child->Count, 4);
		const UTestLenientAsset* BadType = LoadObject<UTestLenientAsset>(nullptr, TEXT("/Game/Lenient/LenientBadType"), &Error);
		ASSERT_NE(BadType, nullptr) << "the reader, not the all-or-nothing read, decides: " << *Error;
		EXPECT_EQ(BadType->Count, 0);
		EXPECT_EQ(LoadObject<UTestLenientAsset>(nullptr, TEXT("/Game/Lenient/LenientRefused"), &Error), nullptr);
		EXPECT_TRUE(Error.Contains(TEXT("refused by its reader"))) << *Error;
		// Other classes keep the all-or-nothing read.
		Project.Write("Content/Lenient/StrictItem.json", R"({"$Class": "/Script/KestruneGame.TestItemAsset", "Damage": "lots"})");
		EXPECT_EQ(LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Lenient/StrictItem"), &Error), nullptr);
	}

	TEST_F(ContentLoaderTest, SavedAssetsReadBackAndKeepTheirBundleLists)
	{
		// $Bundles is not a property of the class, so a save that wrote only the properties would
		// lose it.
		Project.Write("Content/Saved/SavedSword.json",
			R"({"$Class": "/Script/KestruneGame.TestItemAsset", "$Bundles": {"UI": ["/Game/Icons/Sword"]}, "Damage": 3})");
		FString Error;
		UTestItemAsset* Asset = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Saved/SavedSword"), &Error);
		ASSERT_NE(Asset, nullptr) << *Error;
		Asset->Damage = 40;
		Asset->Tags.Add(FName(TEXT("Edited")));
		// Saving under the asset's own path overwrites the file it came from, so Damage 3 on disk
		// becomes 40.
		ASSERT_TRUE(ContentLoader::SaveAsset(Asset, Asset->GetPathName(), &Error)) << *Error;

		const std::string Text = Project.Read("Content/Saved/SavedSword.json");
		const nlohmann::json Saved = nlohmann::json::parse(Text);
		EXPECT_EQ(Saved["$Class"], "/Script/KestruneGame.TestItemAsset");
		EXPECT_EQ(Saved["$Bundles"]["UI"][0], "/Game/Icons/Sword");
		EXPECT_EQ(Saved["Damage"], 40);

		// The file loads as a new asset with the edited values.
		Project.Write("Content/Saved/SavedSwordCopy.json", Text);
		// A new name is needed: asking for SavedSword again would return the edited object in
		// memory and prove nothing about the file.
		const UTestItemAsset* Copy = LoadObject<UTestItemAsset>(nullptr, TEXT("/Game/Saved/SavedSwordCopy"), &Error);
		ASSERT_NE(Copy, nullptr) << *Error;
		EXPECT_EQ(Copy->Damage, 40);
		ASSERT_EQ(Copy->Tags.Num(), 1);

		// Saving refuses paths that leave Content/ just as loading does, and a null asset gives
		// false.
		EXPECT_FALSE(ContentLoader::SaveAsset(Asset, TEXT("/Game/../Escape"), &Error));
		EXPECT_FALSE(ContentLoader::SaveAsset(nullptr, TEXT("/Game/Saved/Nothing"), &Error));
	}
}
