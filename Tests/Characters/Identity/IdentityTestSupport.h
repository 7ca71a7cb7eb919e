// Identity classes for the identity tests, written as content class files into the scratch project's
// "/Game/IdentityTests" folder, and a collection gathered from them that the character settings name
// while the fixture lives. Ylva, Bram and Sigrun are gnomes, Hjortur an authored orvel and Moose a
// randomized one (all content classes of BP_IdentityBase, with display names); "Ylva" is also an
// authored orvel (Identity_YlvaOrvel), so one name stands for two identities.
#pragma once

#include "Core/String/String.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityCollection.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"
#include "Object/UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

class UGX_OrvelIdentityCollection;

// Counts the updates of its identity.
class UTestIdentityComponent : public UGX_OrvelIdentityComponent
{
	KCLASS(UTestIdentityComponent, UGX_OrvelIdentityComponent)

public:
	int32 Updates = 0;

protected:
	void ReceiveIdentityUpdated() override { ++Updates; }
};

// A character with an identity component ("IdentityComponent") and no kind of its own.
class ATestIdentityCharacter : public AGX_CharacterBase
{
	KCLASS(ATestIdentityCharacter, AGX_CharacterBase)

public:
	ATestIdentityCharacter();
	UTestIdentityComponent* Identity = nullptr;
};

// A gnome on its class defaults (its kind has the gnome tag), so that replicas on clients are gnomes too.
class ATestIdentityGnome : public ATestIdentityCharacter
{
	KCLASS(ATestIdentityGnome, ATestIdentityCharacter)

public:
	ATestIdentityGnome();
};

namespace IdentityTest
{
	// "Character.Gnome.Vezav", registered; the tag the identity code takes for gnomes while a fixture lives.
	FGameplayTag GnomeTag();
	// "Character.Animal.Moose", registered.
	FGameplayTag MooseTag();
	// A kind of the given tag (the object stays for the run).
	UCharacterPrimaryDataAsset* KindOf(const FGameplayTag& Tag);
	// Spawns a character of Class and Kind (none: the class's own) and finishes it; with a
	// description, that is written before the spawn finishes, as the spawning subsystem does.
	ATestIdentityCharacter* SpawnIdentityCharacter(UWorld* World, UClass* Class, UCharacterPrimaryDataAsset* Kind,
		const FGX_OrvelIdentityDescription* Description = nullptr);

	inline constexpr const TCHAR* DataPath = TEXT("/Game/IdentityTests/Data");
	inline constexpr const TCHAR* CollectionPath = TEXT("/Game/IdentityTests/DA_TestIdentities.DA_TestIdentities");

	// Writes Content/IdentityTests/Data/<RelativePath>.json as an identity class of BP_IdentityBase.
	// An empty Name leaves IdentityName out; Extra is appended to the object (",\"Key\": value").
	void WriteIdentityClass(const FString& RelativePath, const FString& Name, const FString& Type, const FString& DisplayName = FString(),
		const FString& Extra = FString());
	// The class at "/Game/IdentityTests/Data/<RelativePath>.<Name>_C".
	FString ClassPath(const FString& RelativePath);

	// Writes the standard identity classes and the collection (gathered from them), and points the
	// character settings at it; restores the settings and removes the files at the end.
	class FIdentityContent : public ::testing::Test
	{
	protected:
		void SetUp() override;
		void TearDown() override;

		UGX_OrvelIdentityCollection* Collection = nullptr;

	private:
		TSoftObjectPtr<UObject> PreviousCollection;
		FGameplayTag PreviousGnomeTag;
	};
}
