// The default content's identities: the collection the character settings name holds exactly what
// gathering its folder gives, every identity class carries the name its class name gives it, and each
// gnome and authored identity resolves to a runtime object with a display name.
#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/World/World.h"
#include "KestruneContent/KestruneContent.h"
#include "KestruneGame/Character/GX_CharacterDeveloperSettings.h"
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityCollection.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentitySubsystem.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
	// Gives each test a fresh copy of the identity folder in the scratch project and removes it
	// afterwards, so neither test depends on files left by the other.
	class FDefaultIdentities : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			namespace fs = std::filesystem;
			KestruneContent::RegisterContentClasses();
			// These tests start no running engine, so the fixture installs the loader hooks itself
			// before anything is loaded.
			ContentLoader::InstallLoaderHooks();
			Target = fs::path(std::string(*CoreFrameworkTest::ProjectDir())) / "Content" / "Characters" / "Identities";
			// The copy creates only the last folder of its target path, so missing parents have to
			// be made first.
			fs::create_directories(Target);
			fs::copy(fs::path(KESTRUNE_PROJECT_DIR) / "Content" / "Characters" / "Identities", Target,
				fs::copy_options::recursive | fs::copy_options::overwrite_existing);
		}
		void TearDown() override
		{
			std::error_code Ignored;
			std::filesystem::remove_all(Target, Ignored);
		}
		std::filesystem::path Target;
	};

	// Turns a list into lines of the form "name = class path", or "name = None" for an entry
	// without a class. Two lists compared this way must agree in order as well as in content, and
	// a mismatch can be read in the test output.
	TArray<FString> Entries(const FGX_OrvelIdentityList& List)
	{
		TArray<FString> Out;
		for (const auto& Entry : List)
		{
			Out.Add(Entry.Key.ToString() + TEXT(" = ") + (Entry.Value ? Entry.Value.Get()->GetPathName() : FString(TEXT("None"))));
		}
		return Out;
	}
}

TEST_F(FDefaultIdentities, TheShippedCollectionIsWhatGatheringItsFolderGives)
{
	const UGX_CharacterDeveloperSettings* Settings = UGX_CharacterDeveloperSettings::Get();
	ASSERT_FALSE(Settings->OrvelIdentityDataCollection.IsNull()) << "the project configures the identity collection";
	const UGX_OrvelIdentityCollection* Shipped = Cast<UGX_OrvelIdentityCollection>(Settings->OrvelIdentityDataCollection.LoadSynchronous());
	ASSERT_NE(Shipped, nullptr);
	// Two empty lists would compare equal below, so the gnome and authored lists must hold
	// something first. The randomized list has no such check and may be empty.
	EXPECT_FALSE(Shipped->GnomeIdentityList.IsEmpty());
	EXPECT_FALSE(Shipped->AuthoredOrvelIdentityList.IsEmpty());

	UGX_OrvelIdentityCollection* Gathered = NewObject<UGX_OrvelIdentityCollection>();
	// The new collection gathers from the folder the shipped one names. An identity added to that
	// folder or removed from it without updating the saved collection therefore makes the lists
	// differ.
	Gathered->IdentityDataPath = Shipped->IdentityDataPath;
	Gathered->GatherIdentities();
	EXPECT_EQ(Entries(Shipped->GnomeIdentityList), Entries(Gathered->GnomeIdentityList));
	EXPECT_EQ(Entries(Shipped->AuthoredOrvelIdentityList), Entries(Gathered->AuthoredOrvelIdentityList));
	EXPECT_EQ(Entries(Shipped->RandomizedOrvelIdentityList), Entries(Gathered->RandomizedOrvelIdentityList));

	for (const FName& Name : Shipped->GetAllIdentityNames())
	{
		EXPECT_FALSE(Name.IsNone());
	}
	for (const FGX_OrvelIdentityList* List : {&Shipped->GnomeIdentityList, &Shipped->AuthoredOrvelIdentityList, &Shipped->RandomizedOrvelIdentityList})
	{
		for (const auto& Entry : *List)
		{
			const UGX_BaseOrvelIdentityData* Data = Entry.Value.GetDefaultObject();
			ASSERT_NE(Data, nullptr) << *Entry.Key.ToString();
			// The saved name is compared with one derived afresh, so renaming a class without
			// updating its IdentityName fails here.
			EXPECT_EQ(Data->IdentityName, UGX_BaseOrvelIdentityData::DeriveIdentityName(Data->GetName()))
				<< *Data->GetName() << " is saved with the name its class name gives";
		}
	}
}

TEST_F(FDefaultIdentities, GnomeAndAuthoredIdentitiesHaveDisplayNames)
{
	FTestWorld World;
	UGX_OrvelIdentitySubsystem* Subsystem = UGX_OrvelIdentitySubsystem::Get(World.Get());
	ASSERT_NE(Subsystem, nullptr);
	ASSERT_NE(Subsystem->GetOrvelIdentityCollection(), nullptr);
	// Randomized identities are left out, so this test says nothing about their display names.
	for (const EGX_OrvelIdentityType Type : {EGX_OrvelIdentityType::Gnome, EGX_OrvelIdentityType::AuthoredOrvel})
	{
		for (const auto& Entry : Subsystem->GetAllIdentitiesByType(Type))
		{
			// The description is built from the type and the list key alone. The runtime object it
			// resolves to must carry that same key as its name, which shows that the lookup found
			// the right entry.
			const UGX_OrvelIdentityRuntimeData* Data = Subsystem->GetOrvelIdentity(FGX_OrvelIdentityDescription(Type, Entry.Key));
			ASSERT_NE(Data, nullptr) << *Entry.Key.ToString();
			EXPECT_EQ(Data->OrvelIdentityName, Entry.Key);
			EXPECT_FALSE(Data->OrvelDisplayName.IsEmpty()) << *Entry.Key.ToString();
		}
	}
}
