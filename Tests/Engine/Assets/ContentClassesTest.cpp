// Content classes declared by class files under Content/: names and default objects, values inherited
// along content parents, instanced subobjects per object, class references from JSON, config, soft
// pointers and the asset manager, the scan, and files that are refused with the file and property named.
#include "Engine/EngineTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "Object/UObject/ObjectPtr.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Object/UObject/SubclassOf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

enum class ETestContentKind : uint8
{
	Plain,
	Sharp,
	Heavy,
};
// Makes the values known by name, which is how "Sharp" in a class file becomes
// ETestContentKind::Sharp. A name not listed here, such as "Blunt", is refused with an error.
KENUM(ETestContentKind, ETestContentKind::Plain, ETestContentKind::Sharp, ETestContentKind::Heavy)

class UTestContentFragment : public UObject
{
	KCLASS(UTestContentFragment, UObject, KPROPERTY(Weight))

public:
	int32 Weight = 0;
};

// Derived from the element type of Fragments, so that a list can mix both kinds. Extra exists on
// this class alone, which lets the tests tell whether "$Class" picked the right subobject class.
class UTestContentHeavyFragment : public UTestContentFragment
{
	KCLASS(UTestContentHeavyFragment, UTestContentFragment, KPROPERTY(Extra))

public:
	float Extra = 0.f;
};

class UTestContentDefinition : public UPrimaryDataAsset
{
	// CPF_InstancedReference on Fragments is what gives each object its own copies of the
	// fragments. PostInitDamage is deliberately absent from the list: class files cannot set it,
	// so its value has to come from PostInitProperties.
	KCLASS(UTestContentDefinition, UPrimaryDataAsset, KPROPERTY(DisplayName), KPROPERTY(Damage), KPROPERTY(Kind),
		KPROPERTY(Fragments, CPF_InstancedReference), KPROPERTY(Related), KPROPERTY(SoftRelated), KPROPERTY(Transient, CPF_Transient))

public:
	UTestContentDefinition() { ++Constructed; }

	FString DisplayName = TEXT("Unnamed");
	int32 Damage = 1;
	ETestContentKind Kind = ETestContentKind::Plain;
	TArray<TObjectPtr<UTestContentFragment>> Fragments;
	TSubclassOf<UTestContentDefinition> Related;
	TSoftClassPtr<UTestContentDefinition> SoftRelated;
	int32 Transient = 0;
	// No class file here uses -1 for Damage, so this value still being present would show that
	// PostInitProperties never ran.
	int32 PostInitDamage = -1;

	static inline int32 Constructed = 0;

	// Class-default values are in place when PostInitProperties runs, as in the engine.
	void PostInitProperties() override
	{
		Super::PostInitProperties();
		// Records Damage as it stands at this moment. For Item_Sword that must be 12; if the
		// file's values were applied after this call, the native default of 1 would be recorded
		// instead.
		PostInitDamage = Damage;
	}
};

// An asset whose properties refer to content classes.
class UTestContentHolder : public UDataAsset
{
	// Holds a direct class reference and a list of soft ones, to cover both ways of naming a class
	// from JSON. It also serves as the class of the wrong kind where a UTestContentDefinition is
	// required.
	KCLASS(UTestContentHolder, UDataAsset, KPROPERTY(Definition), KPROPERTY(Definitions))

public:
	TSubclassOf<UTestContentDefinition> Definition;
	TArray<TSoftClassPtr<UTestContentDefinition>> Definitions;
};

class UTestContentAbstractBase : public UObject
{
	KCLASS(UTestContentAbstractBase, UObject, KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(Value))

public:
	int32 Value = 0;
};

namespace
{
	// Classes stay registered for the whole run, so each test writes to a folder of its own.
	std::string UniqueFolder()
	{
		// The counter outlives the fixtures and is raised by each call, so the first test gets
		// CC0, the next CC1, and class paths from different tests do not collide.
		static std::atomic<int> Counter{0};
		return "CC" + std::to_string(Counter++);
	}

	class ContentClassesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The native classes are touched first because the JSON names them as text, for
			// example "TestContentFragment", and an unknown name is refused.
			UTestContentFragment::StaticClass();
			UTestContentHeavyFragment::StaticClass();
			UTestContentDefinition::StaticClass();
			UTestContentHolder::StaticClass();
			UTestContentAbstractBase::StaticClass();
			ContentLoader::InstallLoaderHooks();
			// Write and ClassPath both build on Folder, so it has to be set before a test uses
			// either of them.
			Folder = UniqueFolder();
		}

		// Writes Content/<Folder>/<Name>.json.
		void Write(const std::string& Name, const std::string& Json) const { Project.Write("Content/" + Folder + "/" + Name + ".json", Json); }
		// "/Game/<Folder>/<Name>.<Name>_C"
		FString ClassPath(const std::string& Name) const
		{
			// Name may carry sub-folders, and filename() keeps them out of the part after the dot.
			// In folder CC0, "Base/Item_Blade" becomes "/Game/CC0/Base/Item_Blade.Item_Blade_C".
			return FString(("/Game/" + Folder + "/" + Name + "." + std::filesystem::path(Name).filename().string() + "_C").c_str());
		}
		// The same path as a std::string, for splicing into JSON text that is put together with +.
		std::string Path(const std::string& Name) const { return std::string(*ClassPath(Name)); }
		UClass* Load(const std::string& Name, FString* OutError = nullptr) const { return ContentClasses::LoadClass(ClassPath(Name), OutError); }

		EngineTest::FTempProject Project;
		std::string Folder;
	};

	// One fragment of the base class and one of the derived class, plus a value for the
	// CPF_Transient property. Several tests rely on these numbers: Damage 12, weights 3 and 9,
	// Extra 1.5.
	const char* const SwordJson = R"({"$Parent": "/Script/KestruneGame.TestContentDefinition", "DisplayName": "Sword", "Damage": 12,
		"Kind": "Sharp", "Transient": 4, "Fragments": [{"$Class": "TestContentFragment", "Weight": 3},
		{"$Class": "TestContentHeavyFragment", "Weight": 9, "Extra": 1.5}]})";
}

TEST_F(ContentClassesTest, AClassFileDeclaresAClassWithItsNamesAndADefaultObject)
{
	Write("Item_Sword", SwordJson);
	FString Error;
	UClass* Class = Load("Item_Sword", &Error);
	ASSERT_NE(Class, nullptr) << *Error;
	EXPECT_EQ(Class->GetName(), FString(TEXT("Item_Sword_C")));
	EXPECT_EQ(Class->GetPathName(), ClassPath("Item_Sword"));
	EXPECT_TRUE(Class->IsContentClass());
	EXPECT_EQ(Class->GetSuperClass(), UTestContentDefinition::StaticClass());
	// Equal to the superclass here because the parent is native. With content classes in between
	// the two differ, as Item_Knife shows further down.
	EXPECT_EQ(Class->GetNativeClass(), UTestContentDefinition::StaticClass());
	EXPECT_TRUE(Class->IsChildOf(UTestContentDefinition::StaticClass()));
	// Found again by path (any case) and by name, and through soft class paths.
	EXPECT_EQ(FindClass(ClassPath("Item_Sword")), Class);
	EXPECT_EQ(FindClass(ClassPath("Item_Sword").ToLower()), Class);
	EXPECT_EQ(FindClass(TEXT("Item_Sword_C")), Class);
	// Loading a class that is already registered must hand back the same UClass, not declare it a
	// second time.
	EXPECT_EQ(Load("Item_Sword"), Class);
	EXPECT_EQ(TSoftClassPtr<UTestContentDefinition>(FSoftObjectPath(ClassPath("Item_Sword"))).Get(), Class);
	EXPECT_EQ(TSoftClassPtr<UTestContentHolder>(FSoftObjectPath(ClassPath("Item_Sword"))).Get(), nullptr) << "a class of another kind";

	const UTestContentDefinition* Default = GetDefault<UTestContentDefinition>(Class);
	ASSERT_NE(Default, nullptr);
	EXPECT_EQ(Default->GetName(), FString(TEXT("Default__Item_Sword_C")));
	EXPECT_EQ(Default->GetPathName(), FString(("/Game/" + Folder + "/Item_Sword.Default__Item_Sword_C").c_str()));
	EXPECT_TRUE(Default->HasAnyFlags(RF_ClassDefaultObject));
	EXPECT_EQ(Default->GetClass(), Class);
	EXPECT_EQ(Default->DisplayName, FString(TEXT("Sword")));
	EXPECT_EQ(Default->Damage, 12);
	EXPECT_EQ(Default->Kind, ETestContentKind::Sharp);
	EXPECT_EQ(Default->Transient, 4) << "class defaults set transient values too";
	EXPECT_EQ(Default->PostInitDamage, 12);
	ASSERT_EQ(Default->Fragments.Num(), 2);
	EXPECT_EQ(Default->Fragments[0]->Weight, 3);
	EXPECT_EQ(Default->Fragments[0]->GetOuter(), Default) << "instanced subobjects belong to the default object";
	// An ASSERT, because the static_cast on the next line is valid only if the subobject really is
	// of the derived class.
	ASSERT_TRUE(Default->Fragments[1]->IsA<UTestContentHeavyFragment>());
	EXPECT_FLOAT_EQ(static_cast<UTestContentHeavyFragment*>(Default->Fragments[1].Get())->Extra, 1.5f);
	// The native class's own default object is untouched.
	EXPECT_EQ(GetDefault<UTestContentDefinition>()->Damage, 1);
	EXPECT_EQ(GetDefault<UTestContentDefinition>()->Fragments.Num(), 0);

	// The default object survives garbage collection like every class default object.
	CollectGarbage();
	// The default object must be the same one both through its class and through a lookup by path,
	// so a replacement built after the collection would not pass.
	EXPECT_EQ(Class->GetDefaultObject(false), Default);
	EXPECT_EQ(StaticFindObject(nullptr, nullptr, Default->GetPathName()), Default);
}

TEST_F(ContentClassesTest, NewObjectsGetTheClassDefaultsWithSubobjectsOfTheirOwn)
{
	Write("Item_Sword", SwordJson);
	UClass* Class = Load("Item_Sword");
	ASSERT_NE(Class, nullptr);
	const UTestContentDefinition* Default = GetDefault<UTestContentDefinition>(Class);
	UTestContentDefinition* First = NewObject<UTestContentDefinition>(GetTransientPackage(), Class);
	UTestContentDefinition* Second = NewObject<UTestContentDefinition>(GetTransientPackage(), Class);
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	// Two objects are made so that they can be compared with each other as well as with the
	// default object. Plain values are copied from the defaults, while instanced subobjects are
	// created anew with the new object as outer.
	for (UTestContentDefinition* Object : {First, Second})
	{
		EXPECT_EQ(Object->GetClass(), Class);
		EXPECT_EQ(Object->Damage, 12);
		EXPECT_EQ(Object->PostInitDamage, 12);
		EXPECT_EQ(Object->DisplayName, FString(TEXT("Sword")));
		ASSERT_EQ(Object->Fragments.Num(), 2);
		EXPECT_EQ(Object->Fragments[0]->GetOuter(), Object);
		EXPECT_NE(Object->Fragments[0], Default->Fragments[0]);
		// The copy keeps the class of the original fragment, not the declared element type of the
		// array, so the derived fragment stays a derived one.
		EXPECT_EQ(Object->Fragments[1]->GetClass(), UTestContentHeavyFragment::StaticClass());
		EXPECT_EQ(Object->Fragments[1]->Weight, 9);
	}
	EXPECT_NE(First->Fragments[0], Second->Fragments[0]);
	// Changing one object's subobject changes nothing else.
	First->Fragments[0]->Weight = 100;
	// Both weights must still be 3. A fragment shared between objects, or with the default object,
	// would read 100 here.
	EXPECT_EQ(Second->Fragments[0]->Weight, 3);
	EXPECT_EQ(Default->Fragments[0]->Weight, 3);
}

TEST_F(ContentClassesTest, ContentParentsPassTheirValuesDown)
{
	Write("Base/Item_Blade", R"({"$Parent": "TestContentDefinition", "$Abstract": true, "Kind": "Sharp", "Damage": 5,
		"Fragments": [{"$Class": "TestContentFragment", "Weight": 2}]})");
	// Dagger replaces Damage 5 with 8 and adds a name, and takes Kind and the fragment from
	// Item_Blade without mentioning them.
	Write("Item_Dagger", "{\"$Parent\": \"" + Path("Base/Item_Blade") + "\", \"Damage\": 8, \"DisplayName\": \"Dagger\"}");
	// An empty list is a value in its own right: it replaces the inherited fragment, whereas
	// leaving the key out would keep it.
	Write("Item_Knife", "{\"$Parent\": \"" + Path("Item_Dagger") + "\", \"Fragments\": []}");
	FString Error;
	// Just the last class of the chain is loaded by hand. Dagger and Blade are then looked up with
	// FindClass, which shows that loading a class brings in its content parents.
	UClass* Knife = Load("Item_Knife", &Error);
	ASSERT_NE(Knife, nullptr) << *Error;
	UClass* Dagger = FindClass(ClassPath("Item_Dagger"));
	UClass* Blade = FindClass(ClassPath("Base/Item_Blade"));
	ASSERT_NE(Dagger, nullptr) << "a content parent is registered first";
	ASSERT_NE(Blade, nullptr);
	EXPECT_EQ(Knife->GetSuperClass(), Dagger);
	EXPECT_EQ(Dagger->GetSuperClass(), Blade);
	EXPECT_EQ(Knife->GetNativeClass(), UTestContentDefinition::StaticClass());

	const UTestContentDefinition* DaggerDefault = GetDefault<UTestContentDefinition>(Dagger);
	EXPECT_EQ(DaggerDefault->Kind, ETestContentKind::Sharp) << "from the grandparent";
	EXPECT_EQ(DaggerDefault->Damage, 8) << "its own value wins";
	ASSERT_EQ(DaggerDefault->Fragments.Num(), 1);
	EXPECT_EQ(DaggerDefault->Fragments[0]->GetOuter(), DaggerDefault) << "an inherited subobject is the class's own";
	UTestContentDefinition* KnifeObject = NewObject<UTestContentDefinition>(GetTransientPackage(), Knife);
	ASSERT_NE(KnifeObject, nullptr);
	EXPECT_EQ(KnifeObject->Kind, ETestContentKind::Sharp);
	// The nearest ancestor that sets a value wins: Item_Blade says 5, Item_Dagger says 8 and
	// Item_Knife says nothing, so the result is 8.
	EXPECT_EQ(KnifeObject->Damage, 8);
	EXPECT_EQ(KnifeObject->DisplayName, FString(TEXT("Dagger")));
	EXPECT_EQ(KnifeObject->Fragments.Num(), 0) << "the child emptied the list";

	// The abstract base has a default object but no instances.
	EXPECT_TRUE(Blade->HasAnyClassFlags(CLASS_Abstract));
	EXPECT_NE(Blade->GetDefaultObject(), nullptr);
	FScopedLogCapture Capture(false);
	EXPECT_EQ(NewObject<UTestContentDefinition>(GetTransientPackage(), Blade), nullptr);
}

TEST_F(ContentClassesTest, AssetsAndValuesNameContentClassesByPath)
{
	Write("Item_Sword", SwordJson);
	// Item_Axe names Item_Sword through a direct and a soft reference, so a reference chain forms:
	// DA_Holder names Item_Axe, which in turn names Item_Sword.
	Write("Item_Axe", "{\"$Parent\": \"TestContentDefinition\", \"Damage\": 20, \"Related\": \"" + Path("Item_Sword") + "\", \"SoftRelated\": \"" +
		Path("Item_Sword") + "\"}");
	// A data asset of a content class: the class defaults, then the asset's own values.
	Write("DA_MySword", "{\"$Class\": \"" + Path("Item_Sword") + "\", \"DisplayName\": \"My sword\"}");
	Write("DA_Holder", "{\"$Class\": \"TestContentHolder\", \"Definition\": \"" + Path("Item_Axe") + "\", \"Definitions\": [\"" + Path("Item_Sword") +
		"\", \"" + Path("Item_Axe") + "\"]}");
	// SetUp has already made this call, so installing the hooks has to be repeatable.
	ContentLoader::InstallLoaderHooks();

	FString Error;
	// The path stops at the file name, without the ".DA_Holder" part, and must still find the
	// asset.
	UTestContentHolder* Holder = LoadObject<UTestContentHolder>(nullptr, FString(("/Game/" + Folder + "/DA_Holder").c_str()), &Error);
	ASSERT_NE(Holder, nullptr) << *Error;
	// Neither class has been loaded directly at this point. Loading the holder is what must have
	// registered them.
	UClass* Axe = FindClass(ClassPath("Item_Axe"));
	UClass* Sword = FindClass(ClassPath("Item_Sword"));
	ASSERT_NE(Axe, nullptr) << "naming a class registers it";
	ASSERT_NE(Sword, nullptr) << "a value of a class registers the class it names";
	EXPECT_EQ(Holder->Definition.Get(), Axe);
	EXPECT_EQ(Holder->Definition.GetDefaultObject()->Damage, 20);
	EXPECT_EQ(Holder->Definition.GetDefaultObject()->Related.Get(), Sword);
	EXPECT_EQ(Holder->Definition.GetDefaultObject()->SoftRelated.Get(), Sword);
	ASSERT_EQ(Holder->Definitions.Num(), 2);
	EXPECT_EQ(Holder->Definitions[0].LoadSynchronous(), Sword);
	EXPECT_EQ(Holder->Definitions[1].Get(), Axe);

	UTestContentDefinition* Mine = LoadObject<UTestContentDefinition>(nullptr, FString(("/Game/" + Folder + "/DA_MySword").c_str()), &Error);
	ASSERT_NE(Mine, nullptr) << *Error;
	EXPECT_EQ(Mine->GetClass(), Sword);
	EXPECT_EQ(Mine->DisplayName, FString(TEXT("My sword")));
	// Damage is not in DA_MySword, so 12 comes from the class, while the display name above comes
	// from the asset itself.
	EXPECT_EQ(Mine->Damage, 12);
	ASSERT_EQ(Mine->Fragments.Num(), 2);
	EXPECT_EQ(Mine->Fragments[0]->GetOuter(), Mine);

	// A class file is not an asset: loading it as one says which class it declares.
	FScopedLogCapture Capture(false);
	EXPECT_EQ(StaticLoadObject(nullptr, nullptr, FString(("/Game/" + Folder + "/Item_Axe").c_str()), &Error), nullptr);
	// The message has to contain the class path, with its _C ending, so that the caller learns
	// what to load instead.
	EXPECT_TRUE(Error.Contains(ClassPath("Item_Axe"))) << *Error;
}

TEST_F(ContentClassesTest, ClassesMayNameEachOtherInTheirValues)
{
	Write("Item_Ping", "{\"$Parent\": \"TestContentDefinition\", \"Related\": \"" + Path("Item_Pong") + "\"}");
	Write("Item_Pong", "{\"$Parent\": \"TestContentDefinition\", \"Related\": \"" + Path("Item_Ping") + "\"}");
	FString Error;
	// Resolving Ping's value needs Pong, whose value needs Ping again. Such a circle is allowed
	// between values and both references must end up set; a circle of "$Parent" entries is
	// refused, see Bad_LoopA.
	UClass* Ping = Load("Item_Ping", &Error);
	ASSERT_NE(Ping, nullptr) << *Error;
	UClass* Pong = FindClass(ClassPath("Item_Pong"));
	ASSERT_NE(Pong, nullptr);
	EXPECT_EQ(GetDefault<UTestContentDefinition>(Ping)->Related.Get(), Pong);
	EXPECT_EQ(GetDefault<UTestContentDefinition>(Pong)->Related.Get(), Ping);
}

TEST_F(ContentClassesTest, BadClassFilesAreRefusedNamingFileAndProperty)
{
	struct FCase
	{
		const char* Name;
		std::string Json;
		const TCHAR* ExpectedInError;
	};
	const std::string Loop = Path("Bad_LoopB");
	// Written ahead of the loop because Bad_LoopA, the last case, needs it on disk. Loading LoopA
	// leads to LoopB and from there back to LoopA.
	Write("Bad_LoopB", "{\"$Parent\": \"" + Path("Bad_LoopA") + "\"}");
	// The expected text is a fragment of the message, starting in many cases with the property's
	// place in the file: "Fragments[0].Wieght" points at a key inside the first list element.
	// Changing the wording of a loader message means changing it here too.
	const FCase Cases[] = {
		{"Bad_Parent", R"({"$Parent": "NoSuchNativeClass", "Damage": 1})", TEXT("$Parent: unknown class 'NoSuchNativeClass'")},
		{"Bad_ContentParent", "{\"$Parent\": \"" + Path("Missing") + "\"}", TEXT("$Parent: no class file")},
		{"Bad_Property", R"({"$Parent": "TestContentDefinition", "Damage": 2, "Dammage": 3})", TEXT("Dammage: TestContentDefinition has no property")},
		{"Bad_Value", R"({"$Parent": "TestContentDefinition", "Damage": "lots"})", TEXT("Damage: expected a whole number")},
		{"Bad_Enum", R"({"$Parent": "TestContentDefinition", "Kind": "Blunt"})", TEXT("Kind: \"Blunt\" is not a value")},
		{"Bad_Subobject", R"({"$Parent": "TestContentDefinition", "Fragments": [{"$Class": "NoSuchFragment"}]})", TEXT("Fragments[0]: unknown class")},
		{"Bad_SubobjectProperty", R"({"$Parent": "TestContentDefinition", "Fragments": [{"$Class": "TestContentFragment", "Wieght": 1}]})",
			TEXT("Fragments[0].Wieght: TestContentFragment has no property")},
		{"Bad_SubobjectKind", R"({"$Parent": "TestContentDefinition", "Fragments": [{"$Class": "TestContentHolder"}]})",
			TEXT("TestContentHolder is not a TestContentFragment")},
		{"Bad_ClassValue", R"({"$Parent": "TestContentDefinition", "Related": "TestContentHolder"})", TEXT("Related: class TestContentHolder is not")},
		{"Bad_Key", R"({"$Parent": "TestContentDefinition", "$Funky": 1})", TEXT("$Funky: not a key of class files")},
		{"Bad_Abstract", R"({"$Parent": "TestContentDefinition", "$Abstract": "yes"})", TEXT("$Abstract: expected true or false")},
		{"Bad_ParentKind", R"({"$Parent": "Package"})", TEXT("cannot be the parent")},
		{"Bad_ParentType", R"({"$Parent": 12})", TEXT("$Parent: expected a class path")},
		{"Bad_Json", R"({"$Parent": "TestContentDefinition", )", TEXT("not valid JSON")},
		{"Bad_LoopA", "{\"$Parent\": \"" + Loop + "\"}", TEXT("leads back")},
	};
	for (const FCase& Case : Cases)
	{
		Write(Case.Name, Case.Json);
		FScopedLogCapture Capture(false);
		// Declared inside the loop so that a message from the previous case cannot satisfy the
		// checks of this one.
		FString Error;
		EXPECT_EQ(Load(Case.Name, &Error), nullptr) << Case.Name;
		EXPECT_TRUE(Error.Contains(Case.ExpectedInError)) << Case.Name << ": " << *Error;
		const std::string File = Folder + "/" + Case.Name + ".json";
		EXPECT_TRUE(Error.Contains(FString(File.c_str()))) << Case.Name << " names its file: " << *Error;
		// The reason must reach the log as well as the caller's string, since callers may pass no
		// string at all.
		EXPECT_TRUE(Capture.Contains(Case.ExpectedInError)) << Case.Name;
		// A failed load has to leave nothing behind, neither the class nor its default object. In
		// Bad_Property a valid Damage comes before the misspelled key, and the class must still be
		// dropped as a whole.
		EXPECT_EQ(FindClass(ClassPath(Case.Name)), nullptr) << Case.Name << " is not registered";
		EXPECT_EQ(StaticFindObject(nullptr, nullptr, FString(("/Game/" + Folder + "/" + Case.Name + ".Default__" + Case.Name + "_C").c_str())),
			nullptr)
			<< Case.Name << " left a default object";
	}

	// A refused class can be mended and then registers.
	Write("Bad_Property", R"({"$Parent": "TestContentDefinition", "Damage": 2})");
	// Uses the same name and path as the failed case, so a refusal must not be remembered: the
	// file is read again and Damage 2 is taken.
	UClass* Mended = Load("Bad_Property");
	ASSERT_NE(Mended, nullptr);
	EXPECT_EQ(GetDefault<UTestContentDefinition>(Mended)->Damage, 2);
}

TEST_F(ContentClassesTest, PathsThatAreNoClassPathsAreRefused)
{
	Write("Item_Sword", SwordJson);
	// In turn: no _C ending, a ".." segment, an object name that differs from the file name, and a
	// path of the right form with no file behind it.
	const char* const Refused[] = {"/Game/Item_Sword.Item_Sword", "/Game/../Item_Sword.Item_Sword_C", "/Game/Item_Sword.Other_C",
		"/Game/Nowhere/Item.Item_C"};
	for (const char* Refuse : Refused)
	{
		FScopedLogCapture Capture(false);
		FString Error;
		EXPECT_EQ(ContentClasses::LoadClass(FString(Refuse), &Error), nullptr) << Refuse;
		EXPECT_FALSE(Error.IsEmpty()) << Refuse;
	}
	// Item_Sword has not been loaded in this test, so the answer cannot depend on the class being
	// registered.
	EXPECT_TRUE(ContentClasses::IsClassPath(ClassPath("Item_Sword")));
	EXPECT_FALSE(ContentClasses::IsClassPath(TEXT("/Game/A/B.B")));
	// A native class has a path too, but under /Script, and that does not count as a content class
	// path.
	EXPECT_FALSE(ContentClasses::IsClassPath(TEXT("/Script/KestruneGame.TestContentDefinition")));
}

TEST_F(ContentClassesTest, TheScanRegistersEveryClassFileAndReportsTheBadOnes)
{
	Write("Scan/Item_One", R"({"$Parent": "TestContentDefinition", "Damage": 1})");
	Write("Scan/Deeper/Item_Two", R"({"$Parent": "TestContentDefinition", "Damage": 2})");
	// Two things are wrong in this file, a value of the wrong type and an unknown property, yet
	// the scan reports one error for it.
	Write("Scan/Item_Broken", R"({"$Parent": "TestContentDefinition", "Damage": true, "Nope": 1})");
	Write("Scan/DA_Data", R"({"$Class": "TestContentHolder"})");
	Write("Scan/NotJson", R"(this is not JSON)");
	TArray<FString> Errors;
	FScopedLogCapture Capture(false);
	// The return value counts the classes newly registered by this scan, which is why the second
	// scan below gives 0 even though the classes are still there.
	const int32 Registered = ContentClasses::ScanContent(&Errors);
	EXPECT_GE(Registered, 2);
	EXPECT_NE(FindClass(ClassPath("Scan/Item_One")), nullptr);
	EXPECT_NE(FindClass(ClassPath("Scan/Deeper/Item_Two")), nullptr);
	EXPECT_EQ(FindClass(ClassPath("Scan/Item_Broken")), nullptr);
	ASSERT_EQ(Errors.Num(), 1) << "data assets and unreadable files are not class files";
	EXPECT_TRUE(Errors[0].Contains(TEXT("Item_Broken.json"))) << *Errors[0];
	EXPECT_EQ(ContentClasses::ScanContent(), 0) << "a second scan finds everything registered";

	TArray<UClass*> Under;
	ContentClasses::GetContentClassesUnder(FString(("/Game/" + Folder + "/Scan").c_str()), Under);
	// Item_One and Item_Two: sub-folders are included, while the refused class and the data asset
	// are not in the list.
	EXPECT_EQ(Under.Num(), 2);
	EXPECT_TRUE(Under.Contains(FindClass(ClassPath("Scan/Deeper/Item_Two"))));
}

TEST_F(ContentClassesTest, TheAssetManagerListsContentClassesAsPrimaryAssets)
{
	Write("Items/Item_Sword", SwordJson);
	Write("Items/Item_Axe", R"({"$Parent": "TestContentDefinition", "Damage": 20})");
	Write("Items/DA_NotAClass", R"({"$Class": "TestContentDefinition", "Damage": 3})");
	Write("Items/Holder", R"({"$Parent": "TestContentHolder"})");
	// Sets up the type ContentItem for classes based on UTestContentDefinition under this test's
	// Items folder. The base class is what keeps Holder out, although its file lies in the same
	// folder.
	Project.Write("Config/DefaultGame.ini",
		"[/Script/Engine.AssetManagerSettings]\n"
		"+PrimaryAssetTypesToScan=(PrimaryAssetType=\"ContentItem\",AssetBaseClass=\"/Script/KestruneGame.TestContentDefinition\","
		"bHasBlueprintClasses=True,Directories=((Path=\"/Game/" +
			Folder + "/Items\")))\n");
	// The settings are read from the default object, so they must be reloaded after the ini file
	// is written and before the manager starts its initial loading.
	GetMutableDefault<UAssetManagerSettings>()->ReloadConfig();
	UAssetManager* Manager = NewObject<UAssetManager>();
	// Nothing but a local pointer refers to the manager, so it is rooted to keep garbage
	// collection from taking it. RemoveFromRoot at the end undoes this.
	Manager->AddToRoot();
	Manager->StartInitialLoading();

	const FPrimaryAssetType Type(TEXT("ContentItem"));
	TArray<FPrimaryAssetId> Ids;
	ASSERT_TRUE(Manager->GetPrimaryAssetIdList(Type, Ids));
	// The id uses the plain file name, Item_Sword, while the path stored for it further down is
	// the full class path ending in _C.
	EXPECT_TRUE(Ids.Contains(FPrimaryAssetId(Type, FName(TEXT("Item_Sword")))));
	EXPECT_TRUE(Ids.Contains(FPrimaryAssetId(Type, FName(TEXT("Item_Axe")))));
	EXPECT_FALSE(Ids.Contains(FPrimaryAssetId(Type, FName(TEXT("Holder"))))) << "a class of another base";
	const FPrimaryAssetId Sword(Type, FName(TEXT("Item_Sword")));
	EXPECT_EQ(Manager->GetPrimaryAssetPath(Sword).ToString(), ClassPath("Items/Item_Sword"));
	// The class is reached through its own getter, because the entry stands for a class and the
	// object getter returns null for it.
	EXPECT_EQ(Manager->GetPrimaryAssetObjectClass(Sword), FindClass(ClassPath("Items/Item_Sword")));
	EXPECT_EQ(Manager->GetPrimaryAssetObject(Sword), nullptr) << "a class is no object";

	// Loading the type loads the classes.
	TSharedPtr<FStreamableHandle> Handle = Manager->LoadPrimaryAssetsWithType(Type);
	ASSERT_TRUE(Handle.IsValid());
	// The handle is waited on before its classes are read, so the result does not depend on
	// whether loading has finished by then.
	Handle->WaitUntilComplete();
	TArray<UClass*> Classes;
	Handle->GetLoadedClasses(Classes);
	EXPECT_TRUE(Classes.Contains(FindClass(ClassPath("Items/Item_Axe"))));
	Manager->RemoveFromRoot();
	Manager->MarkAsGarbage();
}
