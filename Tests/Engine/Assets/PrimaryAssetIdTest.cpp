// Primary asset ids: the "Type:Name" string form, validity, equality and hashing, and the default
// id of a primary data asset.
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Assets/PrimaryDataAsset.h"

#include <gtest/gtest.h>

// Checks that the ways of building a primary asset id from text agree with each other, and that an
// id survives being printed and parsed again. A data asset class with nothing of its own serves to
// show how the default id is derived from class and object name.
class UIdTestPrimaryAsset : public UPrimaryDataAsset
{
	KCLASS(UIdTestPrimaryAsset, UPrimaryDataAsset)
};

namespace
{
	TEST(PrimaryAssetIdTest, ParsingTable)
	{
		struct FCase
		{
			const char* Text;
			bool bValid;
			const char* Type;
			const char* Name;
		};
		// The text splits at the first colon, so "A:B:C" gives type A and name B:C, and spaces
		// around each part are dropped. A part that is empty, even only after trimming as in " :
		// ", makes the whole id invalid.
		const FCase Cases[] = {
			{"Stats:Health", true, "Stats", "Health"},
			{"Character.Animal:Moose", true, "Character.Animal", "Moose"},
			{" Map : Sandbox ", true, "Map", "Sandbox"},
			{"A:B:C", true, "A", "B:C"},
			{"NoSeparator", false, "", ""},
			{":Name", false, "", ""},
			{"Type:", false, "", ""},
			{"", false, "", ""},
			{" : ", false, "", ""},
		};
		for (const FCase& Case : Cases)
		{
			FPrimaryAssetId Parsed;
			EXPECT_EQ(FPrimaryAssetId::ParseTypeAndName(FString(Case.Text), Parsed), Case.bValid) << Case.Text;
			const FPrimaryAssetId FromString = FPrimaryAssetId::FromString(FString(Case.Text));
			// For a bad text this compares two invalid ids, so a failed parse must not leave half
			// a result in Parsed.
			EXPECT_EQ(FromString, Parsed) << Case.Text;
			EXPECT_EQ(FPrimaryAssetId(FString(Case.Text)), Parsed) << Case.Text;
			EXPECT_EQ(Parsed.IsValid(), Case.bValid) << Case.Text;
			if (Case.bValid)
			{
				EXPECT_EQ(Parsed.PrimaryAssetType.GetName(), FName(Case.Type)) << Case.Text;
				EXPECT_EQ(Parsed.PrimaryAssetName, FName(Case.Name)) << Case.Text;
				// Ids are compared and not texts, since " Map : Sandbox " does not print with its
				// spaces.
				EXPECT_EQ(FPrimaryAssetId::FromString(Parsed.ToString()), Parsed) << "round trip of " << Case.Text;
			}
			else
			{
				EXPECT_TRUE(Parsed.ToString().IsEmpty()) << Case.Text;
			}
		}
	}

	TEST(PrimaryAssetIdTest, EqualityHashAndValidity)
	{
		const FPrimaryAssetId Id(FPrimaryAssetType(TEXT("Stats")), FName(TEXT("Health")));
		EXPECT_EQ(Id.ToString(), FString(TEXT("Stats:Health")));
		const FPrimaryAssetId SameIgnoringCase = FPrimaryAssetId::FromString(FString(TEXT("stats:health")));
		EXPECT_EQ(Id, SameIgnoringCase) << "names compare ignoring case, as the engine's";
		// Equal ids must hash alike, or a map keyed by id would miss entries written in another
		// case.
		EXPECT_EQ(GetTypeHash(Id), GetTypeHash(SameIgnoringCase));
		EXPECT_NE(Id, FPrimaryAssetId(FPrimaryAssetType(TEXT("Stats")), FName(TEXT("Stamina"))));
		EXPECT_NE(Id, FPrimaryAssetId(FPrimaryAssetType(TEXT("Loot")), FName(TEXT("Health"))));
		// Both parts are needed; one alone does not make a valid id.
		EXPECT_FALSE(FPrimaryAssetId(FPrimaryAssetType(TEXT("Stats")), NAME_None).IsValid());
		EXPECT_FALSE(FPrimaryAssetId(FPrimaryAssetType(), FName(TEXT("Health"))).IsValid());
		EXPECT_FALSE(FPrimaryAssetId().IsValid());
	}

	TEST(PrimaryAssetIdTest, DataAssetIdIsClassAndObjectName)
	{
		UIdTestPrimaryAsset* Asset = NewObject<UIdTestPrimaryAsset>(nullptr, UIdTestPrimaryAsset::StaticClass(), FName(TEXT("Moose")));
		EXPECT_EQ(Asset->GetPrimaryAssetId(), FPrimaryAssetId(FPrimaryAssetType(TEXT("IdTestPrimaryAsset")), FName(TEXT("Moose"))));
		EXPECT_FALSE(GetDefault<UIdTestPrimaryAsset>()->GetPrimaryAssetId().IsValid()) << "a class default object has no id";
		Asset->MarkAsGarbage();
	}
}
