// The actor helpers that stand on other areas: the actor mixin's ability-system lookup, the actor
// library's input-component getters and the actor-component mixin's character data lookup.
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorComponentScriptMixinLibrary.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorScriptMixinLibrary.h"

#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "Engine/Components/InputComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "Object/UObject/UObjectGlobals.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Exercises three static lookups against real objects spawned in a throwaway world. Each test
	// builds the object that ought to be found beside near misses: a base-class component, an
	// actor lacking the part, a null pointer, an object already destroyed. It then compares the
	// returned pointer with the one it created, or with nullptr. The small data classes here stand
	// in for game assets, so the character lookup can be told apart by class alone.
	class UMixinTestComponentData : public UCharacterComponentDataAsset
	{
		KCLASS(UMixinTestComponentData, UCharacterComponentDataAsset)
	};

	// Never instantiated by these tests. Its class is asked for while the character's data holds
	// just the sibling type, so a lookup that ignored the requested class would return the wrong
	// asset.
	class UMixinTestOtherComponentData : public UCharacterComponentDataAsset
	{
		KCLASS(UMixinTestOtherComponentData, UCharacterComponentDataAsset)
	};

	// Character data whose component list a test fills directly, with no asset to load.
	class UMixinTestCharacterData : public UCharacterPrimaryDataAsset
	{
		KCLASS(UMixinTestCharacterData, UCharacterPrimaryDataAsset)

	public:
		// Filled before the lookup runs. The override below copies it out as it stands at the time
		// of the call.
		TArray<UCharacterComponentDataAsset*> Components;

	protected:
		// Assignment replaces whatever Out already held, so a caller that gathers from several
		// sources can't rely on earlier entries surviving.
		void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& Out) const override { Out = Components; }
	};

	TEST(ActorMixin, KestruneAbilitySystemComponentOfAnActor)
	{
		FTestWorld World;
		AActor* WithGameComponent = World->SpawnActor<AActor>();
		UKestruneAbilitySystemComponent* GameComponent =
			NewObject<UKestruneAbilitySystemComponent>(WithGameComponent, UKestruneAbilitySystemComponent::StaticClass());
		// Registered before the lookup, as is the engine component below, so the two actors differ
		// in component class and not in registration state.
		GameComponent->RegisterComponent();
		EXPECT_EQ(UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent(WithGameComponent), GameComponent);

		// The engine's own component class is not the game's.
		AActor* WithEngineComponent = World->SpawnActor<AActor>();
		NewObject<UAbilitySystemComponent>(WithEngineComponent, UAbilitySystemComponent::StaticClass())->RegisterComponent();
		EXPECT_EQ(UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent(WithEngineComponent), nullptr);

		EXPECT_EQ(UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent(World->SpawnActor<AActor>()), nullptr);
		EXPECT_EQ(UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent(nullptr), nullptr);
		// Destroy must succeed, or the next check would be looking at a live actor. The pointer
		// itself stays non-null afterwards, so a plain null test in the lookup would not be
		// enough.
		ASSERT_TRUE(WithGameComponent->Destroy());
		EXPECT_EQ(UGX_ActorScriptMixinLibrary::GetKestruneAbilitySystemComponent(WithGameComponent), nullptr);
	}

	TEST(ActorLibrary, InputComponentsOfAnActor)
	{
		FTestWorld World;
		AActor* Enhanced = World->SpawnActor<AActor>();
		// The field is assigned directly and the component is never registered; the getters work
		// from what the actor's InputComponent holds.
		Enhanced->InputComponent = NewObject<UEnhancedInputComponent>(Enhanced, UEnhancedInputComponent::StaticClass());
		AActor* Plain = World->SpawnActor<AActor>();
		Plain->InputComponent = NewObject<UInputComponent>(Plain, UInputComponent::StaticClass());
		AActor* Without = World->SpawnActor<AActor>();

		EXPECT_EQ(UKestruneActorFunctionLibrary::GetInputComponent(Enhanced), Enhanced->InputComponent);
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetEnhancedInputComponent(Enhanced), Enhanced->InputComponent);
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetInputComponent(Plain), Plain->InputComponent);
		// The actor does have an input component, but of the base class, so the enhanced getter
		// answers nullptr where the plain getter answers the object.
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetEnhancedInputComponent(Plain), nullptr);
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetInputComponent(Without), nullptr);
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetEnhancedInputComponent(Without), nullptr);
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetInputComponent(nullptr), nullptr);
		// A destroyed input component is not handed out.
		Enhanced->InputComponent->MarkAsGarbage();
		// The actor's InputComponent field still points at the object here, so the getters have to
		// check validity as well as null.
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetInputComponent(Enhanced), nullptr);
		EXPECT_EQ(UKestruneActorFunctionLibrary::GetEnhancedInputComponent(Enhanced), nullptr);
	}

	TEST(ActorComponentMixin, ComponentDataAssetOfTheOwningCharacter)
	{
		FTestWorld World;
		UMixinTestCharacterData* Data = NewObject<UMixinTestCharacterData>(World.Get(), UMixinTestCharacterData::StaticClass());
		UMixinTestComponentData* ComponentData = NewObject<UMixinTestComponentData>(Data, UMixinTestComponentData::StaticClass());
		Data->Components = {ComponentData};
		AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
		ACharacter* PlainCharacter = World->SpawnActor<ACharacter>();
		ASSERT_TRUE(Character && PlainCharacter);
		// Joins the chain the lookup follows: component, owning character, CharacterDataAsset,
		// component list, then a match on class.
		Character->CharacterDataAsset = Data;
		UActorComponent* OnCharacter = NewObject<UActorComponent>(Character, UActorComponent::StaticClass());
		UActorComponent* OnPlain = NewObject<UActorComponent>(PlainCharacter, UActorComponent::StaticClass());

		EXPECT_EQ(UGX_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(OnCharacter, UMixinTestComponentData::StaticClass()), ComponentData);
		EXPECT_EQ(UGX_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(OnCharacter, UMixinTestOtherComponentData::StaticClass()), nullptr);
		// The owner is an ACharacter but not an AGX_CharacterBase, so it has no CharacterDataAsset
		// to read and the lookup ends in nullptr.
		EXPECT_EQ(UGX_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(OnPlain, UMixinTestComponentData::StaticClass()), nullptr);
		EXPECT_EQ(UGX_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(nullptr, UMixinTestComponentData::StaticClass()), nullptr);
	}
}
