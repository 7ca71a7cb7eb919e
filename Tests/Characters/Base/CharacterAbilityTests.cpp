// What the characters ask of the ability system: Mixed effect replication, the default grant of ability
// sets (abilities, effects, attribute sets) once on the authority, and the character-tag effect of the
// character data asset.
#include "Characters/CharacterTestTypes.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySet.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/Character/AbilitySystemComponentDataAsset.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Adds no behaviour of its own. It only gives the ability set a concrete class to grant, so
	// that the test can count one activatable ability.
	class UCharacterTestAbility : public UKestruneGameplayAbility
	{
		KCLASS(UCharacterTestAbility, UKestruneGameplayAbility)
	};

	// Lasts until removed.
	class UCharacterTestLastingEffect : public UGameplayEffect
	{
		KCLASS(UCharacterTestLastingEffect, UGameplayEffect)

	public:
		// Infinite duration matters because an instant effect is applied and gone: nothing would
		// stay active for GetGameplayEffectCount to count, and a tag granted by the effect would
		// not last until the check.
		UCharacterTestLastingEffect() { DurationPolicy = EGameplayEffectDurationType::Infinite; }
	};

	class UCharacterTestAttributes : public UAttributeSet
	{
		KCLASS(UCharacterTestAttributes, UAttributeSet, KPROPERTY(Stamina, CPF_Net))

	public:
		// No test reads the starting value; they check only that the set exists, how many there
		// are and which object is its outer.
		UCharacterTestAttributes() : Stamina(50.f) {}
		FGameplayAttributeData Stamina;
	};

	// Exposes the character-tag effect to the test.
	class UTaggingCharacterKind : public UTestCharacterKind
	{
		KCLASS(UTaggingCharacterKind, UTestCharacterKind)

	public:
		using UCharacterPrimaryDataAsset::AddCharacterTagGameplayEffect;
	};

	// Builds the whole chain the grant walks: the kind holds ability data, which holds an ability
	// set, which holds one usable ability, effect and attribute set. Empty entries are mixed in on
	// purpose, so one successful grant also proves that they do not stop the walk.
	UTestCharacterKind* MakeGrantingKind()
	{
		UKestruneAbilitySet* Set = NewObject<UKestruneAbilitySet>();
		FKestruneAbilitySet_GameplayAbility Ability;
		Ability.Ability = UCharacterTestAbility::StaticClass();
		Ability.InputTag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Input.CharacterTest.Wave")));
		// The empty entry comes first, so the error must name index 0, and the usable ability
		// behind it shows that the grant carries on past a bad entry.
		Set->GrantedGameplayAbilities = {FKestruneAbilitySet_GameplayAbility(), Ability};
		FKestruneAbilitySet_GameplayEffect Effect;
		Effect.GameplayEffect = UCharacterTestLastingEffect::StaticClass();
		// Here the order is turned round, so the effect error must name index 1. Changing the
		// order changes the messages the test counts.
		Set->GrantedGameplayEffects = {Effect, FKestruneAbilitySet_GameplayEffect()};
		FKestruneAbilitySet_AttributeSet Attributes;
		Attributes.AttributeSet = UCharacterTestAttributes::StaticClass();
		Set->GrantedAttributes = {Attributes};
		UAbilitySystemComponentDataAsset* AbilityData = NewObject<UAbilitySystemComponentDataAsset>();
		// The null set stands before the real one, so a grant that stopped at the first null would
		// give nothing.
		AbilityData->AbilitySets = {nullptr, Set};
		AbilityData->DefaultBlockTags.AddTag(UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Ability.CharacterTest.Attack"))));
		UTestCharacterKind* Kind = NewObject<UTestCharacterKind>();
		Kind->Components = {AbilityData};
		return Kind;
	}
}

TEST(GX_CharacterBaseAbilities, TheAbilitySystemReplicatesEffectsMixed)
{
	FTestWorld World;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	ASSERT_NE(Character, nullptr);
	// Read straight after spawning with no setup by the test, so this is the mode the character
	// picks for itself.
	EXPECT_EQ(Character->GetKestruneAbilitySystemComponent()->GetReplicationMode(), EGameplayEffectReplicationMode::Mixed);
}

TEST(GX_CharacterBaseAbilities, DefaultSetsAreGrantedOnceOnTheAuthority)
{
	FTestWorld World;
	// Spawning is deferred so that the data asset is in place before FinishSpawning runs. The
	// explicit grant below still returns true, which shows that spawning alone has not used up the
	// single grant.
	AGX_CharacterBase* Character = World->SpawnActorDeferred<AGX_CharacterBase>(AGX_CharacterBase::StaticClass(), FTransform());
	Character->CharacterDataAsset = MakeGrantingKind();
	Character->FinishSpawning(FTransform());
	UKestruneAbilitySystemComponent* Abilities = Character->GetKestruneAbilitySystemComponent();

	FScopedLogCapture Capture(false);
	ASSERT_TRUE(Abilities->TryGrantDefaultAbilities());
	ASSERT_EQ(Abilities->GetActivatableAbilities().Num(), 1);
	// The input tag from the set entry has to arrive on the granted spec itself, as a dynamic
	// source tag, not on the ability class, which declares none here.
	EXPECT_TRUE(Abilities->GetActivatableAbilities()[0].GetDynamicSpecSourceTags().HasTagExact(
		FGameplayTag::RequestGameplayTag(FName(TEXT("Input.CharacterTest.Wave")))));
	EXPECT_EQ(Abilities->GetGameplayEffectCount(UCharacterTestLastingEffect::StaticClass()), 1);
	const UCharacterTestAttributes* Attributes = Abilities->GetSet<UCharacterTestAttributes>();
	ASSERT_NE(Attributes, nullptr);
	// The attribute set belongs to the character actor, not to the ability system component that
	// lists it.
	EXPECT_EQ(Attributes->GetOuter(), Character);
	// The default block tags block abilities with those tags and their children.
	FGameplayTagContainer Attack;
	// Only the parent Ability.CharacterTest.Attack is in the block tags, so Heavy is blocked
	// through the tag hierarchy.
	Attack.AddTag(UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Ability.CharacterTest.Attack.Heavy"))));
	EXPECT_TRUE(Abilities->AreAbilityTagsBlocked(Attack));
	FGameplayTagContainer Other;
	// Wave shares just the parent Ability.CharacterTest with the blocked tag. Being a sibling is
	// not enough to be blocked.
	Other.AddTag(UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Ability.CharacterTest.Wave"))));
	EXPECT_FALSE(Abilities->AreAbilityTagsBlocked(Other));
	// The two empty entries are reported and skipped.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAbilitySystem")), ELogVerbosity::Error, TEXT("GrantedGameplayAbilities[0] on ability set")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestruneAbilitySystem")), ELogVerbosity::Error, TEXT("GrantedGameplayEffects[1] on ability set")), 1);

	// Once only.
	EXPECT_FALSE(Abilities->TryGrantDefaultAbilities());
	// The refused second call must also leave no trace: still one ability, one effect and one
	// attribute set, not two of each.
	EXPECT_EQ(Abilities->GetActivatableAbilities().Num(), 1);
	EXPECT_EQ(Abilities->GetGameplayEffectCount(UCharacterTestLastingEffect::StaticClass()), 1);
	EXPECT_EQ(Abilities->GetSpawnedAttributes().Num(), 1);

	// Away from the authority, and without ability data, nothing is granted.
	AGX_CharacterBase* Proxy = World->SpawnActorDeferred<AGX_CharacterBase>(AGX_CharacterBase::StaticClass(), FTransform());
	// The proxy gets the same complete data as the first character, so its refusal can come only
	// from its role.
	Proxy->CharacterDataAsset = MakeGrantingKind();
	Proxy->FinishSpawning(FTransform());
	// The role is lowered after spawning, because an actor spawned in this world starts out with
	// authority.
	Proxy->SetRole(ROLE_SimulatedProxy);
	EXPECT_FALSE(Proxy->GetKestruneAbilitySystemComponent()->TryGrantDefaultAbilities());
	AGX_CharacterBase* WithoutData = World->SpawnActor<AGX_CharacterBase>();
	EXPECT_FALSE(WithoutData->GetKestruneAbilitySystemComponent()->TryGrantDefaultAbilities());
	EXPECT_TRUE(WithoutData->GetKestruneAbilitySystemComponent()->GetActivatableAbilities().IsEmpty());
}

TEST(CharacterPrimaryDataAsset, TheCharacterTagEffectGivesTheCharacterItsTag)
{
	FTestWorld World;
	const FGameplayTag Moose = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Moose")));
	UTaggingCharacterKind* Kind = NewObject<UTaggingCharacterKind>();
	Kind->CharacterTag = Moose;
	AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
	ASSERT_NE(Character, nullptr);
	Character->CharacterDataAsset = Kind;

	UKestruneGameplayEffectsSettings& Settings = UKestruneGameplayEffectsSettings::GetRef();
	// The settings object is shared beyond this test, so the old value is kept and put back at the
	// end. The checks in between are EXPECT, which carry on after a failure; an ASSERT there could
	// return early and leave the changed class behind.
	const auto Previous = Settings.GECharacterTag;
	// Not configured: nothing happens.
	Settings.GECharacterTag.Reset();
	Kind->AddCharacterTagGameplayEffect(Character);
	EXPECT_FALSE(Character->HasMatchingGameplayTag(Moose));
	// A class that is no gameplay effect counts as none.
	Settings.GECharacterTag = UCharacterTestAttributes::StaticClass();
	Kind->AddCharacterTagGameplayEffect(Character);
	EXPECT_FALSE(Character->HasMatchingGameplayTag(Moose));

	// This effect class carries no tag of its own, so the tag found on the character afterwards
	// must come from the kind's CharacterTag.
	Settings.GECharacterTag = UCharacterTestLastingEffect::StaticClass();
	Kind->AddCharacterTagGameplayEffect(Character);
	EXPECT_TRUE(Character->HasMatchingGameplayTag(Moose));
	// Exactly one, since the two earlier calls applied nothing.
	EXPECT_EQ(Character->GetKestruneAbilitySystemComponent()->GetGameplayEffectCount(UCharacterTestLastingEffect::StaticClass()), 1);
	// An actor without an ability system is left alone.
	Kind->AddCharacterTagGameplayEffect(World->SpawnActor<AActor>());
	// No check follows these two calls; they pass by returning.
	Kind->AddCharacterTagGameplayEffect(nullptr);
	Settings.GECharacterTag = Previous;
}
