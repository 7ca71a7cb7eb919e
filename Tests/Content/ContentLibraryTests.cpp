// The content library: its classes are registered under their content paths, content and code find
// them like class files, and the jump ability does its job on a character.
#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/GameplayAbilitySpec.h"
#include "KestruneContent/GAS/Abilities/GA_Jump.h"
#include "KestruneContent/KestruneContent.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

// A character that may always jump: the ground test is the movement's, not the ability's.
class AContentTestCharacter : public ACharacter
{
	KCLASS(AContentTestCharacter, ACharacter)

public:
	// Read on each call of CanJumpInternal, so a test can refuse the jump first and allow it later
	// on the same character.
	bool bMayJump = true;
	bool CanJumpInternal() const override { return bMayJump; }
};

namespace
{
	// The part before the dot is the package, the part after it the class object. The _C belongs
	// to the class name, so the default object is called Default__GA_Jump_C.
	const TCHAR* const JumpPath = TEXT("/Game/GAS/Abilities/GA_Jump.GA_Jump_C");

	TEST(ContentLibrary, ItsClassesAreRegisteredUnderTheirContentPaths)
	{
		// Both tests make these two calls, so either can run by itself; when both run in one
		// process, the calls are simply repeated.
		KestruneContent::RegisterContentClasses();
		ContentLoader::InstallLoaderHooks();
		UClass* Jump = FindClass(JumpPath);
		ASSERT_EQ(Jump, UGA_Jump::StaticClass()) << "registering the library registers the ability";
		EXPECT_TRUE(Jump->IsContentClass());
		EXPECT_EQ(Jump->GetName(), FString(TEXT("GA_Jump_C")));
		EXPECT_EQ(Jump->GetPathName(), FString(JumpPath));
		// UGA_Jump is written in C++ too but counts as content, so the native class reported for
		// it is its base UKestruneGameplayAbility.
		EXPECT_EQ(Jump->GetNativeClass(), UKestruneGameplayAbility::StaticClass());
		EXPECT_EQ(ContentClasses::LoadClass(JumpPath), Jump) << "no class file is needed for a class of the library";
		EXPECT_EQ(TSoftClassPtr<UKestruneGameplayAbility>(FSoftObjectPath(JumpPath)).LoadSynchronous(), Jump);
		const UObject* Default = Jump->GetDefaultObject();
		ASSERT_NE(Default, nullptr);
		EXPECT_EQ(Default->GetName(), FString(TEXT("Default__GA_Jump_C")));
		// The static_cast is sound because Jump was asserted to be UGA_Jump's own class, which
		// makes its default object a UGA_Jump.
		EXPECT_EQ(static_cast<const UGA_Jump*>(Default)->GetActivationPolicy(), EKestruneAbilityActivationPolicy::WhileInputActive);
		TArray<UClass*> Abilities;
		ContentClasses::GetContentClassesUnder(TEXT("/Game/GAS/Abilities"), Abilities);
		EXPECT_TRUE(Abilities.Contains(Jump));
	}

	TEST(ContentLibrary, TheJumpAbilityJumpsWhileItRuns)
	{
		KestruneContent::RegisterContentClasses();
		ContentLoader::InstallLoaderHooks();
		FTestWorld World;
		AContentTestCharacter* Character = World->SpawnActor<AContentTestCharacter>();
		ASSERT_NE(Character, nullptr);
		UAbilitySystemComponent* Component = NewObject<UAbilitySystemComponent>(Character);
		Component->RegisterComponent();
		// The character is passed as both owner and avatar, so the ability acts on the same
		// character that holds the component.
		Component->InitAbilityActorInfo(Character, Character);
		// Granted by its content path, as ability sets name it.
		TSubclassOf<UGameplayAbility> JumpClass = TSoftClassPtr<UGameplayAbility>(FSoftObjectPath(JumpPath)).LoadSynchronous();
		ASSERT_TRUE(JumpClass);
		const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(FGameplayAbilitySpec(JumpClass));

		// A refused activation must leave the spec usable: the same handle activates below without
		// being granted again.
		Character->bMayJump = false;
		EXPECT_FALSE(Component->TryActivateAbility(Handle)) << "no jump while the character cannot jump";
		EXPECT_FALSE(Character->bPressedJump);

		Character->bMayJump = true;
		ASSERT_TRUE(Component->TryActivateAbility(Handle));
		EXPECT_TRUE(Character->bPressedJump);
		const FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(Handle);
		ASSERT_NE(Spec, nullptr);
		UGameplayAbility* Instance = Spec->GetPrimaryInstance();
		ASSERT_NE(Instance, nullptr);
		EXPECT_EQ(Instance->GetClass(), JumpClass.Get());
		EXPECT_TRUE(Instance->IsActive());
		// Ended directly, with no input released, so the cleared bPressedJump must come from the
		// ability's own ending.
		Instance->EndAbility();
		EXPECT_FALSE(Instance->IsActive());
		EXPECT_FALSE(Character->bPressedJump) << "ending the ability stops the jump";
	}
}
