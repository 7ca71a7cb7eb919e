/*
 * Builds the content and the characters that the identity tests run on. FIdentityContent::SetUp
 * writes identity classes as JSON, loads the collection that names their folder and gathers it,
 * then points two shared default objects, the character settings and the Kestrune tags, at the
 * test collection and the test gnome tag. It keeps the old values first, because TearDown writes
 * them back before it deletes the files. The spawn helper works in two stages, so that a kind and
 * an identity can be in place before the character finishes spawning.
 */
#include "Characters/Identity/IdentityTestSupport.h"

#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Engine/Assets/ContentLoader.h"
#include "KestruneContent/KestruneContent.h"
#include "Characters/CharacterTestTypes.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Character/GX_CharacterDeveloperSettings.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "Object/UObject/Package.h"

#include <filesystem>

ATestIdentityCharacter::ATestIdentityCharacter()
{
	Identity = CreateDefaultSubobject<UTestIdentityComponent>(FName(TEXT("IdentityComponent")));
}

ATestIdentityGnome::ATestIdentityGnome()
{
	// The static makes one kind for the class however many gnomes are constructed. KindOf roots a
	// new object on each call, so a call per instance would pile up objects.
	static UCharacterPrimaryDataAsset* const GnomeKind = IdentityTest::KindOf(IdentityTest::GnomeTag());
	CharacterDataAsset = GnomeKind;
}

namespace IdentityTest
{
	FGameplayTag GnomeTag()
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Gnome.Vezav")));
	}

	FGameplayTag MooseTag()
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Moose")));
	}

	UCharacterPrimaryDataAsset* KindOf(const FGameplayTag& Tag)
	{
		UTestCharacterKind* Kind = NewObject<UTestCharacterKind>(GetTransientPackage());
		Kind->CharacterTag = Tag;
		// The transient package does not keep its contents alive, and the garbage collector cannot
		// see a function's static pointer such as the one in ATestIdentityGnome's constructor.
		// Rooting covers both.
		Kind->AddToRoot();
		return Kind;
	}

	ATestIdentityCharacter* SpawnIdentityCharacter(UWorld* World, UClass* Class, UCharacterPrimaryDataAsset* Kind,
		const FGX_OrvelIdentityDescription* Description)
	{
		ATestIdentityCharacter* Character = World->SpawnActorDeferred<ATestIdentityCharacter>(Class, FTransform());
		if (!Character)
		{
			return nullptr;
		}
		// Without a kind, the one set by the constructor stays, so an ATestIdentityGnome remains a
		// gnome.
		if (Kind)
		{
			Character->CharacterDataAsset = Kind;
		}
		if (Description)
		{
			// The description goes in first because UpdateIdentity resolves whatever
			// CharacterIdentity holds at that moment.
			Character->Identity->CharacterIdentity = *Description;
			Character->Identity->UpdateIdentity();
		}
		Character->FinishSpawning(FTransform());
		return Character;
	}

	void WriteIdentityClass(const FString& RelativePath, const FString& Name, const FString& Type, const FString& DisplayName, const FString& Extra)
	{
		// The object stays open until Extra is appended, so Extra has to start with its own comma.
		// Values are inserted as they are and must hold no quotes or backslashes.
		FString Text = TEXT("{\"$Parent\": \"/Game/Characters/Identities/BP_IdentityBase.BP_IdentityBase_C\", \"IdentityType\": \"") + Type + TEXT("\"");
		if (!Name.IsEmpty())
		{
			Text += TEXT(", \"IdentityName\": \"") + Name + TEXT("\"");
		}
		if (!DisplayName.IsEmpty())
		{
			Text += TEXT(", \"DisplayName\": \"") + DisplayName + TEXT("\"");
		}
		Text += Extra + TEXT("}\n");
		CoreFrameworkTest::WriteProjectFile(TEXT("Content/IdentityTests/Data/") + RelativePath + TEXT(".json"), Text);
	}

	FString ClassPath(const FString& RelativePath)
	{
		int32 Slash = INDEX_NONE;
		RelativePath.FindLastChar(TEXT('/'), Slash);
		// "Orvels/Identity_Moose" has its last slash at 6, so the name is "Identity_Moose" and the
		// path ends in "Orvels/Identity_Moose.Identity_Moose_C". Without a slash the whole path is
		// the name.
		const FString Name = Slash == INDEX_NONE ? RelativePath : RelativePath.RightChop(Slash + 1);
		return FString(DataPath) + TEXT("/") + RelativePath + TEXT(".") + Name + TEXT("_C");
	}

	void FIdentityContent::SetUp()
	{
		KestruneContent::RegisterContentClasses();
		ContentLoader::InstallLoaderHooks();
		WriteIdentityClass(TEXT("Identity_Ylva"), TEXT("Ylva"), TEXT("Gnome"), TEXT("Ylva of the Reeds"), TEXT(", \"Gender\": \"Female\""));
		WriteIdentityClass(TEXT("Identity_Bram"), TEXT("Bram"), TEXT("Gnome"), TEXT("Bram"));
		WriteIdentityClass(TEXT("Identity_Sigrun"), TEXT("Sigrun"), TEXT("Gnome"), TEXT("Sigrun"));
		WriteIdentityClass(TEXT("Orvels/Identity_Hjortur"), TEXT("Hjortur"), TEXT("AuthoredOrvel"), TEXT("Hjortur the Old"));
		WriteIdentityClass(TEXT("Orvels/Identity_YlvaOrvel"), TEXT("Ylva"), TEXT("AuthoredOrvel"), TEXT("Ylva the Orvel"));
		WriteIdentityClass(TEXT("Orvels/Identity_Moose"), TEXT("Moose"), TEXT("RandomizedOrvel"), TEXT("Moose"));
		CoreFrameworkTest::WriteProjectFile(TEXT("Content/IdentityTests/DA_TestIdentities.json"),
			TEXT("{\"$Class\": \"/Script/KestruneGame.GX_OrvelIdentityCollection\", \"IdentityDataPath\": {\"Path\": \"/Game/IdentityTests/Data\"}}\n"));

		Collection = LoadObject<UGX_OrvelIdentityCollection>(nullptr, CollectionPath);
		ASSERT_NE(Collection, nullptr);
		// The collection file holds only the folder path; the three lists are filled here.
		Collection->GatherIdentities();
		UGX_CharacterDeveloperSettings* Settings = GetMutableDefault<UGX_CharacterDeveloperSettings>();
		PreviousCollection = Settings->OrvelIdentityDataCollection;
		Settings->OrvelIdentityDataCollection = TSoftObjectPtr<UObject>(FSoftObjectPath(CollectionPath));
		UKestruneTags* Tags = GetMutableDefault<UKestruneTags>();
		PreviousGnomeTag = Tags->TagCharacter.Gnome;
		Tags->TagCharacter.Gnome = GnomeTag();
	}

	void FIdentityContent::TearDown()
	{
		GetMutableDefault<UGX_CharacterDeveloperSettings>()->OrvelIdentityDataCollection = PreviousCollection;
		GetMutableDefault<UKestruneTags>()->TagCharacter.Gnome = PreviousGnomeTag;
		// With an error code, a failed removal does not throw out of the teardown.
		std::error_code Ignored;
		std::filesystem::remove_all(std::filesystem::path(std::string(*CoreFrameworkTest::ProjectDir())) / "Content" / "IdentityTests", Ignored);
	}
}
