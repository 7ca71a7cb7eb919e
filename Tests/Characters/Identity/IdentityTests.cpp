// Identities: the name an identity class takes on save, gathering a collection from a content folder,
// the collection's and the subsystem's lookups (the runtime cache is keyed by kind and name), the
// identity component on the server (random gnome names, identities set before spawning finishes,
// shared runtime objects), its save round trip, and the faults: a missing collection and a runtime-data
// class of the wrong kind.
#include "Characters/Identity/IdentityTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Core/Math/MathUtility.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/GX_CharacterDeveloperSettings.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentitySubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/SoftObjectPath.h"
#include "TestSupport/TestWorld.h"
#include "ZAZoraDoru/Save/GX_SaveRecord.h"

#include <gtest/gtest.h>

using IdentityTest::FIdentityContent;

namespace
{
	// An identity whose runtime data would be a plain object: a content error.
	class UTestWrongRuntimeIdentity : public UGX_BaseOrvelIdentityData
	{
		KCLASS(UTestWrongRuntimeIdentity, UGX_BaseOrvelIdentityData)

	public:
		// Name and kind are valid, so a lookup gets past the list and the description and fails
		// only at the runtime-data class.
		UTestWrongRuntimeIdentity()
		{
			IdentityName = FName(TEXT("Wrong"));
			IdentityType = EGX_OrvelIdentityType::Gnome;
		}
		// UObject is a base of the required class and not derived from it, so the subsystem has to
		// refuse it before making an object.
		TSubclassOf<UGX_OrvelIdentityRuntimeData> GetIdentityRuntimeDataClass() const override { return UObject::StaticClass(); }
	};

	// Counts its pre-save events.
	class UTestPreSaveIdentity : public UGX_BaseOrvelIdentityData
	{
		KCLASS(UTestPreSaveIdentity, UGX_BaseOrvelIdentityData)

	public:
		int32 PreSaves = 0;

	protected:
		void OnPreSave() override { ++PreSaves; }
	};

	FGX_OrvelIdentityDescription Gnome(const TCHAR* Name) { return FGX_OrvelIdentityDescription(EGX_OrvelIdentityType::Gnome, FName(Name)); }
	FGX_OrvelIdentityDescription Authored(const TCHAR* Name)
	{
		return FGX_OrvelIdentityDescription(EGX_OrvelIdentityType::AuthoredOrvel, FName(Name));
	}

	// Keeps the list's own iteration order, so a comparison with a literal array checks the order
	// as well as the members.
	TArray<FString> Keys(const FGX_OrvelIdentityList& List)
	{
		TArray<FString> Out;
		for (const auto& Entry : List)
		{
			Out.Add(Entry.Key.ToString());
		}
		return Out;
	}
}

TEST(OrvelIdentityName, IsTheClassNameWithoutItsPrefixesAndSuffix)
{
	// Prefixes and suffix are matched without regard to case: "DEFAULT__IDENTITY_Sigrun_C" loses
	// "DEFAULT__", then "IDENTITY_", then "_C". In the last row nothing is left after the three
	// cuts, and an empty name prints as "None".
	const struct
	{
		const TCHAR* ObjectName;
		const TCHAR* IdentityName;
	} Rows[] = {
		{TEXT("Default__Identity_Ylva_C"), TEXT("Ylva")},
		{TEXT("Default__identity_Bram_c"), TEXT("Bram")},
		{TEXT("DEFAULT__IDENTITY_Sigrun_C"), TEXT("Sigrun")},
		{TEXT("Identity_Tove"), TEXT("Tove")},
		{TEXT("Default__Edda_C"), TEXT("Edda")},
		{TEXT("Alvar"), TEXT("Alvar")},
		// "Default__" is only taken before "Identity_", and only one of each.
		{TEXT("Identity_Default__Ylva_C"), TEXT("Default__Ylva")},
		{TEXT("Default__Identity_Identity_Ylva_C"), TEXT("Identity_Ylva")},
		{TEXT("Default__Identity_Ylva_C_C"), TEXT("Ylva_C")},
		{TEXT("Default__Identity__C"), TEXT("None")},
	};
	for (const auto& Row : Rows)
	{
		EXPECT_EQ(UGX_BaseOrvelIdentityData::DeriveIdentityName(Row.ObjectName).ToString(), FString(Row.IdentityName)) << Row.ObjectName;
	}
}

TEST_F(FIdentityContent, PreSaveNamesTheIdentityClassAfterItself)
{
	IdentityTest::WriteIdentityClass(TEXT("Identity_Unnamed"), FString(), TEXT("Gnome"));
	// The path has to name the generated class, with its "_C", and not the file.
	UClass* Class = FSoftClassPath(IdentityTest::ClassPath(TEXT("Identity_Unnamed"))).TryLoadClass();
	ASSERT_NE(Class, nullptr);
	// The values from the JSON file sit on the class default object. Its name begins with
	// "Default__", which is why the derivation has to strip that prefix.
	UGX_BaseOrvelIdentityData* Data = Cast<UGX_BaseOrvelIdentityData>(Class->GetDefaultObject());
	ASSERT_NE(Data, nullptr);
	EXPECT_EQ(Data->GetName(), FString(TEXT("Default__Identity_Unnamed_C")));
	EXPECT_TRUE(Data->IdentityName.IsNone());
	Data->PreSave();
	// "Default__Identity_Unnamed_C" loses both prefixes and the suffix, which leaves "Unnamed".
	EXPECT_EQ(Data->IdentityName, FName(TEXT("Unnamed")));
	// The class stays registered for the run: unnamed again, later gatherings skip it.
	Data->IdentityName = FName();

	// A native class has neither "Identity_" nor "_C" in its name, so only "Default__" is cut. The
	// leading U belongs to the C++ name and is not part of the object's name.
	UTestPreSaveIdentity* Native = GetMutableDefault<UTestPreSaveIdentity>();
	Native->PreSave();
	EXPECT_EQ(Native->IdentityName, FName(TEXT("TestPreSaveIdentity"))) << *Native->GetName();
	EXPECT_EQ(Native->PreSaves, 1);
}

TEST_F(FIdentityContent, GatheringSortsTheIdentityClassesByKind)
{
	// The expected order is alphabetical, whereas SetUp wrote Ylva, Bram and Sigrun in that order.
	EXPECT_EQ(Keys(Collection->GnomeIdentityList), (TArray<FString>{TEXT("Bram"), TEXT("Sigrun"), TEXT("Ylva")}));
	EXPECT_EQ(Keys(Collection->AuthoredOrvelIdentityList), (TArray<FString>{TEXT("Hjortur"), TEXT("Ylva")}));
	EXPECT_EQ(Keys(Collection->RandomizedOrvelIdentityList), (TArray<FString>{TEXT("Moose")}));
	// The list holds the class itself, so its path is the one that ClassPath builds.
	EXPECT_EQ(Collection->GnomeIdentityList[FName(TEXT("Ylva"))].Get()->GetPathName(), IdentityTest::ClassPath(TEXT("Identity_Ylva")));

	// What gathering skips, and a second class of one name replacing the first in its list.
	IdentityTest::WriteIdentityClass(TEXT("Skipped/Identity_Nameless"), FString(), TEXT("Gnome"));
	// This one has a name and is left out for its kind alone, while Identity_Nameless above has a
	// kind and lacks a name.
	IdentityTest::WriteIdentityClass(TEXT("Skipped/Identity_Nobody"), TEXT("Nobody"), TEXT("Invalid"));
	// "Zz/Identity_Bram2" sorts after "Identity_Bram", and the check below expects this later
	// class to hold the name.
	IdentityTest::WriteIdentityClass(TEXT("Zz/Identity_Bram2"), TEXT("Bram"), TEXT("Gnome"), TEXT("Bram the Second"));
	// Two files that are no identities at all: a class with another parent, and an asset that is
	// not a class. Neither may add an entry.
	CoreFrameworkTest::WriteProjectFile(TEXT("Content/IdentityTests/Data/Skipped/NotAnIdentity.json"),
		TEXT("{\"$Parent\": \"/Script/Engine.Actor\"}\n"));
	CoreFrameworkTest::WriteProjectFile(TEXT("Content/IdentityTests/Data/Skipped/DA_Asset.json"),
		TEXT("{\"$Class\": \"/Script/KestruneGame.GX_OrvelIdentityCollection\"}\n"));
	{
		FScopedLogCapture Capture(false);
		Collection->GatherIdentities();
	}
	// The replacement changes the class behind "Bram" and not the number of names, so the list
	// still has three.
	EXPECT_EQ(Keys(Collection->GnomeIdentityList), (TArray<FString>{TEXT("Bram"), TEXT("Sigrun"), TEXT("Ylva")}));
	EXPECT_EQ(Collection->GnomeIdentityList[FName(TEXT("Bram"))].Get()->GetPathName(), IdentityTest::ClassPath(TEXT("Zz/Identity_Bram2")));
	// Three gnomes, two authored orvels and one randomized one give six names. They are merged in
	// name order, and "Ylva" appears twice because a name found in two lists is not folded into
	// one.
	EXPECT_EQ(Collection->GetAllIdentityNames(),
		(TArray<FName>{FName(TEXT("Bram")), FName(TEXT("Hjortur")), FName(TEXT("Moose")), FName(TEXT("Sigrun")), FName(TEXT("Ylva")),
			FName(TEXT("Ylva"))}));
	// Registered for the run: nameless from now on, so that later gatherings find the first Bram again.
	Collection->GnomeIdentityList[FName(TEXT("Bram"))].GetDefaultObject()->IdentityName = FName();

	// A folder that is no content folder gathers nothing (the registry says why).
	FDirectoryPath Kept = Collection->IdentityDataPath;
	Collection->IdentityDataPath.Path = TEXT("/Elsewhere/Identities");
	FScopedLogCapture Capture(false);
	Collection->GatherIdentities();
	// The path goes back before the checks, since later fixtures load the collection by the same
	// object path and must find its real folder.
	Collection->IdentityDataPath = Kept;
	// The gather before this one had filled the lists, so finding them empty shows that a failed
	// gather clears the old entries and does not keep them.
	EXPECT_TRUE(Collection->GnomeIdentityList.IsEmpty());
	EXPECT_TRUE(Collection->AuthoredOrvelIdentityList.IsEmpty());
	EXPECT_TRUE(Collection->GetAllIdentityNames().IsEmpty());
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogAssets")), ELogVerbosity::Warning, TEXT("GetAssetsByPath: ")));
}

TEST_F(FIdentityContent, TheCollectionFindsIdentitiesByKindAndName)
{
	// The kind picks the one list that is searched, with no fallback to the others: Hjortur exists
	// but is not found as a gnome. An Invalid kind finds nothing even for "Ylva", a name that two
	// lists hold.
	const struct
	{
		FGX_OrvelIdentityDescription Description;
		const TCHAR* DisplayName;  // null: no identity object
	} Rows[] = {
		{Gnome(TEXT("Ylva")), TEXT("Ylva of the Reeds")},
		{Authored(TEXT("Ylva")), TEXT("Ylva the Orvel")},
		{Authored(TEXT("Hjortur")), TEXT("Hjortur the Old")},
		{FGX_OrvelIdentityDescription(EGX_OrvelIdentityType::RandomizedOrvel, FName(TEXT("Moose"))), TEXT("Moose")},
		{Gnome(TEXT("Hjortur")), nullptr},
		{FGX_OrvelIdentityDescription(EGX_OrvelIdentityType::Invalid, FName(TEXT("Ylva"))), nullptr},
		{Gnome(TEXT("Nobody")), nullptr},
	};
	for (const auto& Row : Rows)
	{
		const UGX_BaseOrvelIdentityData* Object = Collection->GetIdentityObject(Row.Description);
		const FString Label = Row.Description.IdentityName.ToString() + TEXT(" of kind ") + KestruneIdentityTypes::LexToString(Row.Description.IdentityType);
		// Both sides are compared as "is there an object", so a row fails on a missing identity
		// and on an unexpected one alike.
		ASSERT_EQ(Object != nullptr, Row.DisplayName != nullptr) << *Label;
		if (Object)
		{
			// The lookup answers the class default object and makes no instance, so repeated
			// lookups of one class share the same object.
			EXPECT_TRUE(Object->HasAnyFlags(RF_ClassDefaultObject)) << *Label;
			EXPECT_EQ(Object->IdentityName, Row.Description.IdentityName) << *Label;
		}
	}
	EXPECT_EQ(Collection->GetAllIdentitiesByType(EGX_OrvelIdentityType::Invalid).Num(), 3) << "Invalid answers the gnome list";
	// Comparing addresses shows that the getter hands out the list itself and not a copy.
	EXPECT_EQ(&Collection->GetAllIdentitiesByType(EGX_OrvelIdentityType::Gnome), &Collection->GnomeIdentityList);

	// Random gnome names come from the gnome list, every one of them over enough draws.
	FMath::RandInit(25);
	TSet<FName> Drawn;
	// If the three names are equally likely, a given one stays undrawn through 200 draws with a
	// chance of (2/3)^200, less than 1 in 10^34. The fixed seed makes the sequence repeatable as
	// well.
	for (int32 Draw = 0; Draw < 200; ++Draw)
	{
		const FName Name = Collection->GetRandomGnomeIdentity();
		ASSERT_TRUE(Collection->GnomeIdentityList.Contains(Name)) << *Name.ToString();
		Drawn.Add(Name);
	}
	EXPECT_EQ(Drawn.Num(), 3);
	// The copy is needed to refill the list after the empty case, in which the draw has to answer
	// None and not pick from nothing.
	const FGX_OrvelIdentityList Gnomes = Collection->GnomeIdentityList;
	Collection->GnomeIdentityList.Empty();
	EXPECT_TRUE(Collection->GetRandomGnomeIdentity().IsNone());
	Collection->GnomeIdentityList = Gnomes;
}

TEST_F(FIdentityContent, TheRuntimeCacheIsKeyedByKindAndName)
{
	FTestWorld World;
	UGX_OrvelIdentitySubsystem* Subsystem = UGX_OrvelIdentitySubsystem::Get(World.Get());
	ASSERT_NE(Subsystem, nullptr);
	// The subsystem finds its collection through the settings that SetUp changed. Being the same
	// object as the fixture's matters further down, where an entry added to Collection has to be
	// visible to the subsystem.
	ASSERT_EQ(Subsystem->GetOrvelIdentityCollection(), Collection);

	// The two descriptions differ only in their kind. A cache keyed by name alone would give the
	// second request the gnome made for the first.
	UGX_OrvelIdentityRuntimeData* GnomeYlva = Subsystem->GetOrvelIdentity(Gnome(TEXT("Ylva")));
	UGX_OrvelIdentityRuntimeData* OrvelYlva = Subsystem->GetOrvelIdentity(Authored(TEXT("Ylva")));
	ASSERT_NE(GnomeYlva, nullptr);
	ASSERT_NE(OrvelYlva, nullptr);
	EXPECT_NE(GnomeYlva, OrvelYlva) << "a gnome and an orvel of one name are two identities";
	EXPECT_EQ(GnomeYlva->OrvelDisplayName.ToString(), FString(TEXT("Ylva of the Reeds")));
	// Female comes from the extra JSON text that SetUp gave Identity_Ylva, so this follows a value
	// from the file through the class default object into the runtime object.
	EXPECT_EQ(GnomeYlva->OrvelGender, ECharacterGender::Female);
	EXPECT_EQ(GnomeYlva->OrvelIdentityName, FName(TEXT("Ylva")));
	EXPECT_EQ(OrvelYlva->OrvelDisplayName.ToString(), FString(TEXT("Ylva the Orvel")));
	// The runtime object keeps a way back to the identity it was made from, which is the same
	// class default object that the collection answers.
	EXPECT_EQ(GnomeYlva->GetBaseOrvelIdentityData(), Collection->GetIdentityObject(Gnome(TEXT("Ylva"))));
	EXPECT_EQ(GnomeYlva->GetOuter(), Subsystem);
	// The description is built anew here, so the cache has to compare kind and name by value to
	// find the first object.
	EXPECT_EQ(Subsystem->GetOrvelIdentity(Gnome(TEXT("Ylva"))), GnomeYlva) << "made once, then shared";
	EXPECT_EQ(Subsystem->GetOrvelIdentity(Authored(TEXT("Ylva"))), OrvelYlva);

	EXPECT_EQ(Subsystem->GetOrvelIdentity(FGX_OrvelIdentityDescription()), nullptr) << "no name, no identity";
	EXPECT_EQ(Subsystem->GetOrvelIdentity(FGX_OrvelIdentityDescription(EGX_OrvelIdentityType::RandomizedOrvel, FName(TEXT("Moose")))), nullptr)
		<< "randomized identities get no runtime object";
	EXPECT_EQ(Subsystem->GetOrvelIdentity(Gnome(TEXT("Hjortur"))), nullptr) << "not a gnome";
	// Invalid counts the gnome list, which gives 3, although a lookup with that kind finds no
	// identity.
	EXPECT_EQ(Subsystem->GetIdentityCountByType(EGX_OrvelIdentityType::Invalid), 3);
	EXPECT_EQ(Subsystem->GetIdentityCountByType(EGX_OrvelIdentityType::AuthoredOrvel), 2);
	EXPECT_EQ(Subsystem->GetIdentityCountByType(EGX_OrvelIdentityType::RandomizedOrvel), 1);
	EXPECT_EQ(Subsystem->GetIdentityObject(Authored(TEXT("Hjortur"))), Collection->GetIdentityObject(Authored(TEXT("Hjortur"))));

	// A runtime-data class of the wrong kind: logged, none, nothing cached.
	Collection->GnomeIdentityList.Add(FName(TEXT("Wrong")), UTestWrongRuntimeIdentity::StaticClass());
	FScopedLogCapture Capture(false);
	EXPECT_EQ(Subsystem->GetOrvelIdentity(Gnome(TEXT("Wrong"))), nullptr);
	// The second request has to fail in the same way. The two errors counted below show that the
	// first failure left nothing in the cache that would answer in its place.
	EXPECT_EQ(Subsystem->GetOrvelIdentity(Gnome(TEXT("Wrong"))), nullptr);
	Collection->GnomeIdentityList.Remove(FName(TEXT("Wrong")));
	EXPECT_EQ(Capture.Count(LogKestrune.GetCategoryName(), ELogVerbosity::Error, TEXT("names no runtime data class derived from UGX_OrvelIdentityRuntimeData")), 2);
}

TEST_F(FIdentityContent, WithoutACollectionEveryLookupAnswersNothing)
{
	UGX_CharacterDeveloperSettings* Settings = GetMutableDefault<UGX_CharacterDeveloperSettings>();
	const struct
	{
		const TCHAR* Label;
		FString Path;
		const TCHAR* Logged;
	} Rows[] = {
		{TEXT("unset"), FString(), TEXT("OrvelIdentityDataCollection is not set")},
		{TEXT("missing"), TEXT("/Game/IdentityTests/DA_Missing.DA_Missing"), TEXT("could not be loaded")},
		{TEXT("another class"), TEXT("/Game/IdentityTests/DA_Other.DA_Other"), TEXT("is of another class")},
	};
	// A valid asset that loads but is no collection, so the third row gets past loading and fails
	// on the class.
	CoreFrameworkTest::WriteProjectFile(TEXT("Content/IdentityTests/DA_Other.json"), TEXT("{\"$Class\": \"/Script/KestruneGame.GX_OrvelIdentityRuntimeData\"}\n"));
	for (const auto& Row : Rows)
	{
		// The setting changes before the world is made, so that the world's subsystem meets the
		// broken value. TearDown puts the real value back after the last row.
		Settings->OrvelIdentityDataCollection = Row.Path.IsEmpty() ? TSoftObjectPtr<UObject>() : TSoftObjectPtr<UObject>(FSoftObjectPath(Row.Path));
		// The capture opens before the world does, so it holds the error whether it is logged
		// while the world starts or at the first lookup.
		FScopedLogCapture Capture(false);
		FTestWorld World;
		UGX_OrvelIdentitySubsystem* Subsystem = UGX_OrvelIdentitySubsystem::Get(World.Get());
		ASSERT_NE(Subsystem, nullptr) << Row.Label;
		EXPECT_EQ(Subsystem->GetOrvelIdentityCollection(), nullptr) << Row.Label;
		EXPECT_TRUE(Capture.Contains(LogKestrune.GetCategoryName(), ELogVerbosity::Error, Row.Logged)) << Row.Label;

		EXPECT_EQ(Subsystem->GetOrvelIdentity(Gnome(TEXT("Ylva"))), nullptr) << Row.Label;
		EXPECT_EQ(Subsystem->GetIdentityObject(Gnome(TEXT("Ylva"))), nullptr) << Row.Label;
		EXPECT_EQ(Subsystem->GetIdentityCountByType(EGX_OrvelIdentityType::Gnome), 0) << Row.Label;
		EXPECT_TRUE(Subsystem->GetAllIdentitiesByType(EGX_OrvelIdentityType::AuthoredOrvel).IsEmpty()) << Row.Label;
		// Four calls above need the collection, and each logs this once: the runtime lookup, the
		// object lookup, the count and the list. The count is taken before a gnome is spawned,
		// whose own lookups could add to it.
		EXPECT_EQ(Capture.Count(LogKestrune.GetCategoryName(), ELogVerbosity::Error, TEXT("IdentityCollection was nullptr which it never should be")), 4)
			<< Row.Label;

		// A gnome still spawns, without an identity, and its component still reports the update.
		ATestIdentityCharacter* Character = IdentityTest::SpawnIdentityCharacter(World, ATestIdentityCharacter::StaticClass(),
			IdentityTest::KindOf(IdentityTest::GnomeTag()));
		ASSERT_NE(Character, nullptr);
		// With no collection there is no name to draw, so the gnome stays without an identity.
		EXPECT_FALSE(Character->Identity->GetIdentityDescription().HasIdentity()) << Row.Label;
		Character->Identity->SetIdentity(Gnome(TEXT("Ylva")));
		EXPECT_EQ(Character->Identity->CharacterIdentityData, nullptr) << Row.Label;
		// One update in total means that the spawn reported none and SetIdentity reported one,
		// although it resolved to no runtime object.
		EXPECT_EQ(Character->Identity->Updates, 1) << Row.Label;
	}
}

TEST_F(FIdentityContent, GnomesOnTheServerDrawARandomGnomeIdentity)
{
	FTestWorld World;
	UGX_OrvelIdentitySubsystem* Subsystem = UGX_OrvelIdentitySubsystem::Get(World.Get());
	FMath::RandInit(7);
	// Both characters use the same actor class and differ only in their kind, so the tag of the
	// kind decides who draws a name.
	ATestIdentityCharacter* First = IdentityTest::SpawnIdentityCharacter(World, ATestIdentityCharacter::StaticClass(),
		IdentityTest::KindOf(IdentityTest::GnomeTag()));
	ATestIdentityCharacter* Moose = IdentityTest::SpawnIdentityCharacter(World, ATestIdentityCharacter::StaticClass(),
		IdentityTest::KindOf(IdentityTest::MooseTag()));
	ASSERT_TRUE(First && Moose);

	const FGX_OrvelIdentityDescription& Drawn = First->Identity->GetIdentityDescription();
	EXPECT_EQ(Drawn.IdentityType, EGX_OrvelIdentityType::Gnome);
	// Membership is checked and not a particular name, so the test does not depend on the order in
	// which the generator yields its numbers.
	EXPECT_TRUE(Collection->GnomeIdentityList.Contains(Drawn.IdentityName)) << *Drawn.IdentityName.ToString();
	// The component holds the very object from the subsystem's cache and not a copy of it.
	EXPECT_EQ(First->Identity->CharacterIdentityData, Subsystem->GetOrvelIdentity(Drawn));
	EXPECT_EQ(First->Identity->Updates, 1);
	EXPECT_EQ(First->ReceiveGetSpeakerName().ToString(), First->Identity->CharacterIdentityData->OrvelDisplayName.ToString());
	// Two empty texts would pass the comparison above, so this makes sure that there is a name at
	// all.
	EXPECT_FALSE(First->ReceiveGetSpeakerName().IsEmpty());

	EXPECT_FALSE(Moose->Identity->GetIdentityDescription().HasIdentity()) << "only gnomes draw a name";
	EXPECT_EQ(Moose->Identity->GetIdentityRuntimeData(), nullptr);
	EXPECT_EQ(Moose->Identity->Updates, 0);
	EXPECT_TRUE(Moose->ReceiveGetSpeakerName().IsEmpty());

	// Two characters of one identity share its runtime object; a second draw is from the same list.
	Moose->Identity->SetIdentity(Drawn);
	// An identity can be given to a character that is no gnome; the kind matters only for the
	// random draw.
	EXPECT_EQ(Moose->Identity->GetIdentityRuntimeData(), First->Identity->CharacterIdentityData);
	EXPECT_EQ(Moose->Identity->Updates, 1);
	TOptional<FGX_OrvelIdentityDescription> Described = UGX_CharacterFunctionLibrary::GetIdentityDescription(Moose);
	// The value is read right below, so an unset result has to end the test here.
	ASSERT_TRUE(Described.IsSet());
	EXPECT_EQ(Described.GetValue(), Drawn);
	EXPECT_EQ(UGX_CharacterFunctionLibrary::GetIdentityRuntimeData(Moose), First->Identity->CharacterIdentityData);
	// A plain character has no identity component. The library answers unset for it, as it does
	// for null, and callers need no check of their own.
	AGX_CharacterBase* Plain = World->SpawnActor<AGX_CharacterBase>();
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::GetIdentityDescription(Plain).IsSet()) << "no identity component";
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::GetIdentityDescription(nullptr).IsSet());
	EXPECT_EQ(UGX_CharacterFunctionLibrary::GetIdentityRuntimeData(Plain), nullptr);

	// An empty gnome list leaves a gnome without an identity.
	const FGX_OrvelIdentityList Gnomes = Collection->GnomeIdentityList;
	Collection->GnomeIdentityList.Empty();
	ATestIdentityCharacter* Unnamed = IdentityTest::SpawnIdentityCharacter(World, ATestIdentityCharacter::StaticClass(),
		IdentityTest::KindOf(IdentityTest::GnomeTag()));
	// The list is refilled before the assertion, because a failed ASSERT leaves the test at once
	// and would skip the refill.
	Collection->GnomeIdentityList = Gnomes;
	ASSERT_NE(Unnamed, nullptr);
	EXPECT_FALSE(Unnamed->Identity->GetIdentityDescription().HasIdentity());
	// A draw that yields no name does not count as an update.
	EXPECT_EQ(Unnamed->Identity->Updates, 0);
}

TEST_F(FIdentityContent, AnIdentitySetBeforeSpawningFinishesIsKept)
{
	FTestWorld World;
	// An authored orvel is given to a gnome on purpose. No gnome draw can yield "Hjortur", so
	// finding it afterwards proves that the preset identity was kept.
	const FGX_OrvelIdentityDescription Hjortur = Authored(TEXT("Hjortur"));
	ATestIdentityCharacter* Gnome = IdentityTest::SpawnIdentityCharacter(World, ATestIdentityCharacter::StaticClass(),
		IdentityTest::KindOf(IdentityTest::GnomeTag()), &Hjortur);
	ASSERT_NE(Gnome, nullptr);
	EXPECT_EQ(Gnome->Identity->GetIdentityDescription(), Hjortur) << "a gnome with an identity draws no other";
	ASSERT_NE(Gnome->Identity->CharacterIdentityData, nullptr);
	EXPECT_EQ(Gnome->Identity->CharacterIdentityData->OrvelDisplayName.ToString(), FString(TEXT("Hjortur the Old")));
	// The helper already called UpdateIdentity before finishing the spawn. A second count would
	// mean that finishing resolved the identity again.
	EXPECT_EQ(Gnome->Identity->Updates, 1) << "resolved once, before construction finished";
}

TEST_F(FIdentityContent, TheIdentityIsSavedWithTheCharacterAndResolvedAgainAfterLoading)
{
	FTestWorld World;
	const FGX_OrvelIdentityDescription Sigrun = ::Gnome(TEXT("Sigrun"));
	// Both characters are of the moose kind, which draws no name. The loaded one therefore starts
	// without an identity, and what it has afterwards can only come from the record.
	ATestIdentityCharacter* Saved = IdentityTest::SpawnIdentityCharacter(World, ATestIdentityCharacter::StaticClass(),
		IdentityTest::KindOf(IdentityTest::MooseTag()), &Sigrun);
	ASSERT_NE(Saved, nullptr);
	const nlohmann::json Record = FGX_SaveRecord::SaveActor(Saved, nullptr);
	// The record files a component under its subobject name, so this key has to match the name
	// given in ATestIdentityCharacter's constructor.
	ASSERT_TRUE(Record.contains("Components") && Record["Components"].contains("IdentityComponent")) << Record.dump();
	// Only the description needs saving, since the runtime object can be made again from kind and
	// name.
	EXPECT_FALSE(Record["Components"]["IdentityComponent"].contains("CharacterIdentityData")) << "the runtime object is not saved";

	ATestIdentityCharacter* Loaded = IdentityTest::SpawnIdentityCharacter(World, ATestIdentityCharacter::StaticClass(),
		IdentityTest::KindOf(IdentityTest::MooseTag()));
	ASSERT_NE(Loaded, nullptr);
	FString Error;
	ASSERT_TRUE(FGX_SaveRecord::LoadActor(Loaded, Record, nullptr, &Error)) << *Error;
	EXPECT_EQ(Loaded->Identity->GetIdentityDescription(), Sigrun);
	// The getter is called here and not the field, because it resolves the loaded description when
	// asked. Both characters live in one world and so share one cache, which is why the pointers
	// are equal.
	EXPECT_EQ(Loaded->Identity->GetIdentityRuntimeData(), Saved->Identity->CharacterIdentityData) << "resolved on first use";
}
