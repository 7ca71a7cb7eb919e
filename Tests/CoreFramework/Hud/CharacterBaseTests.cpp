// The character base: its components' start-up hooks in order and before begin-play, the player-state
// change event after the script event, and the data-asset lookups of the character function library.
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterActorComponentInterface.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Core/GX_ActorComponent.h"
#include "KestruneGame/ScriptMixinLibraries/GX_PawnScriptMixinLibrary.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Components, characters and the listener all write to this one list, which makes the order of
	// calls across different objects comparable. It outlives each test, so a test clears it just
	// before the step it examines.
	std::vector<std::string>& HookLog()
	{
		static std::vector<std::string> Log;
		return Log;
	}

	// Records each hook with its name; "+owner" when the owner character was cached at that moment.
	class UHookRecorderComponent : public UGX_ActorComponent, public IGX_CharacterActorComponentInterface
	{
		KCLASS(UHookRecorderComponent, UGX_ActorComponent)

	public:
		// The engine calls InitializeComponent only on components that ask for it with this flag.
		UHookRecorderComponent() { bWantsInitializeComponent = true; }

		void Record(const char* Hook, bool bWithOwner = false)
		{
			std::string Entry = std::string(Hook) + " " + *GetName();
			// The suffix needs the cached character to be the component's actual owner, so a
			// missing or foreign cached character leaves it out and the comparison with the
			// expected list fails.
			if (bWithOwner && GetCachedOwnerCharacter() == GetOwner())
			{
				Entry += " +owner";
			}
			HookLog().push_back(Entry);
		}

		void ReceivePreInitialize() override { Record("PreInitialize", true); }
		void ReceivePostInitialize() override { Record("PostInitialize"); }
		void InitializeComponent() override
		{
			Super::InitializeComponent();
			Record("InitializeComponent");
		}
		void BeginPlay() override
		{
			Super::BeginPlay();
			Record("BeginPlay");
		}
		void OnRestart() override { Record("OnRestart", true); }
		void OnSetupInput(UEnhancedInputComponent* Input) override
		{
			// A null input gets an entry of its own, so a character that passes on no enhanced
			// input component fails the comparison instead of looking like a normal call.
			Record(Input ? "OnSetupInput" : "OnSetupInput(null)", true);
		}
	};

	class ARecordingCharacter : public AGX_CharacterBase
	{
		KCLASS(ARecordingCharacter, AGX_CharacterBase)

	public:
		ARecordingCharacter()
		{
			// The creation order matters: the expected logs list First before Second within each
			// hook.
			CreateDefaultSubobject<UHookRecorderComponent>(FName(TEXT("First")));
			CreateDefaultSubobject<UHookRecorderComponent>(FName(TEXT("Second")));
		}

	protected:
		void ReceiveOnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState) override
		{
			// The new state is written first, then the old one, with "None" for null. A first
			// assignment therefore ends in " None".
			HookLog().push_back(std::string("ReceiveOnPlayerStateChanged ") + (NewPlayerState ? *NewPlayerState->GetName() : "None") + " "
				+ (OldPlayerState ? *OldPlayerState->GetName() : "None"));
		}
		void ReceiveRestart() override { HookLog().push_back("ReceiveRestart"); }
		void ReceiveSetupPlayerInputComponent(UInputComponent*) override { HookLog().push_back("ReceiveSetupPlayerInputComponent"); }
	};

	// These empty classes exist for their inheritance alone. Fast movement data derives from
	// movement data, so a search for the base can find the derived object, while camera data is a
	// sibling that such a search must not return.
	class UTestMovementData : public UCharacterComponentDataAsset
	{
		KCLASS(UTestMovementData, UCharacterComponentDataAsset)
	};
	class UTestFastMovementData : public UTestMovementData
	{
		KCLASS(UTestFastMovementData, UTestMovementData)
	};
	class UTestCameraData : public UCharacterComponentDataAsset
	{
		KCLASS(UTestCameraData, UCharacterComponentDataAsset)
	};

	// Records OnPlayerStateChange broadcasts.
	class UPlayerStateChangeListener : public UObject
	{
		KCLASS(UPlayerStateChangeListener, UObject)

	public:
		std::vector<std::pair<APawn*, APlayerState*>> Broadcasts;
		void HandlePlayerStateChange(APawn* Pawn, APlayerState* NewState)
		{
			// The shared log places the broadcast relative to the script event, while Broadcasts
			// keeps the actual pointers for checking the arguments.
			HookLog().push_back("OnPlayerStateChange");
			Broadcasts.emplace_back(Pawn, NewState);
		}
	};

	// A character kind whose component data assets are set by the test.
	class UTestCharacterData : public UCharacterPrimaryDataAsset
	{
		KCLASS(UTestCharacterData, UCharacterPrimaryDataAsset)

	public:
		// The order is significant, because the lookup by type returns the first valid match.
		TArray<UCharacterComponentDataAsset*> Components;

	protected:
		void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& Out) const override { Out = Components; }
	};
}

TEST(GX_CharacterBase, ComponentHooksRunInOrderBeforeBeginPlay)
{
	FTestWorld World;
	HookLog().clear();
	ARecordingCharacter* Character = World->SpawnActor<ARecordingCharacter>();
	ASSERT_NE(Character, nullptr);
	// Each phase finishes for both components before the next one starts. PreInitialize of Second,
	// for instance, comes before InitializeComponent of First, so a component may rely on its
	// siblings having completed the earlier phase.
	const std::vector<std::string> Expected = {
		"PreInitialize First +owner", "PreInitialize Second +owner",  // each after its CacheReferences
		"InitializeComponent First", "InitializeComponent Second",    // the engine's component initialisation
		"PostInitialize First", "PostInitialize Second",
		"BeginPlay First", "BeginPlay Second"};
	EXPECT_EQ(HookLog(), Expected);

	HookLog().clear();
	// The components hear of the restart before the character's own script event does, and input
	// setup below follows the same order.
	Character->Restart();
	EXPECT_EQ(HookLog(), (std::vector<std::string>{"OnRestart First +owner", "OnRestart Second +owner", "ReceiveRestart"}));

	HookLog().clear();
	// The enhanced input component is made and passed in by hand, so this test does not depend on
	// the configured input component class.
	UEnhancedInputComponent* Input = NewObject<UEnhancedInputComponent>(Character);
	Character->SetupPlayerInputComponent(Input);
	EXPECT_EQ(HookLog(),
		(std::vector<std::string>{"OnSetupInput First +owner", "OnSetupInput Second +owner", "ReceiveSetupPlayerInputComponent"}));
}

TEST(GX_CharacterBase, CachingFromNoComponentIsAnErrorAndKeepsTheCachedOwner)
{
	FTestWorld World;
	ARecordingCharacter* Character = World->SpawnActor<ARecordingCharacter>();
	ASSERT_NE(Character, nullptr);
	// Either of the two recorders will do, since both have cached the same character.
	UHookRecorderComponent* Component = Character->FindComponentByClass<UHookRecorderComponent>();
	ASSERT_NE(Component, nullptr);
	// Establishes the starting value. Without it, the check after the null call could not show
	// that the cached owner was kept.
	ASSERT_EQ(Component->GetCachedOwnerCharacter(), Character);
	FScopedLogCapture Capture(false);
	Component->CacheReferences(nullptr);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error,
				  TEXT("IGX_CharacterActorComponentInterface::CacheReferences when Initializing from a component, the component was nullptr")),
		1);
	EXPECT_EQ(Component->GetCachedOwnerCharacter(), Character);

	// Caching from a component of an actor that is not a character base empties the owner character.
	AActor* Plain = World->SpawnActor<AActor>();
	UHookRecorderComponent* Stray = NewObject<UHookRecorderComponent>(Plain);
	Stray->RegisterComponent();
	// Component still belongs to Character, so the null result shows that the cached owner follows
	// the component passed in and not the one being updated.
	Component->CacheReferences(Stray);
	EXPECT_EQ(Component->GetCachedOwnerCharacter(), nullptr);
}

TEST(GX_CharacterBase, AClientRestartHandsTheLocalPlayersEnhancedInputToTheComponents)
{
	// The restart creates the pawn's input component from this setting, so it has to name the
	// enhanced class before the restart runs. The key is removed right after the call, so that
	// later tests do not inherit it.
	GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"),
		TEXT("/Script/EnhancedInput.EnhancedInputComponent"), GInputIni);
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ARecordingCharacter* Character = World->SpawnActor<ARecordingCharacter>();
	ASSERT_TRUE(Controller && Character);
	Controller->Possess(Character);
	// Cleared after possession, so that the list holds only what the client restart itself
	// triggers.
	HookLog().clear();
	UGX_PawnScriptMixinLibrary::PawnClientRestart(Character);
	GConfig->RemoveKey(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"), GInputIni);
	// One call yields both sequences, with the complete restart first and input setup second.
	EXPECT_EQ(HookLog(), (std::vector<std::string>{"OnRestart First +owner", "OnRestart Second +owner", "ReceiveRestart",
							 "OnSetupInput First +owner", "OnSetupInput Second +owner", "ReceiveSetupPlayerInputComponent"}));
	EXPECT_NE(Cast<UEnhancedInputComponent>(Character->InputComponent), nullptr);
	// A null pawn must be accepted. There is nothing to compare, and the check is that the call
	// returns.
	UGX_PawnScriptMixinLibrary::PawnClientRestart(nullptr);
}

TEST(GX_CharacterBase, PlayerStateChangesReachTheScriptEventThenOnPlayerStateChange)
{
	FTestWorld World;
	ARecordingCharacter* Character = World->SpawnActor<ARecordingCharacter>();
	APlayerState* State = World->SpawnActor<APlayerState>();
	ASSERT_TRUE(Character && State);
	UPlayerStateChangeListener* Listener = NewObject<UPlayerStateChangeListener>();
	Character->OnPlayerStateChange.AddDynamic(Listener, &UPlayerStateChangeListener::HandlePlayerStateChange);
	// A reference to the listener's own list, so the later size checks see new broadcasts without
	// fetching it again.
	const auto& Broadcasts = Listener->Broadcasts;

	HookLog().clear();
	Character->SetPlayerState(State);
	// The script event runs before the delegate, so script code on the character sees the change
	// ahead of outside listeners.
	EXPECT_EQ(HookLog(), (std::vector<std::string>{std::string("ReceiveOnPlayerStateChanged ") + *State->GetName() + " None", "OnPlayerStateChange"}));
	ASSERT_EQ(Broadcasts.size(), 1u);
	EXPECT_EQ(Broadcasts[0].first, Character);
	EXPECT_EQ(Broadcasts[0].second, State);

	// Setting the same player state again is no change.
	Character->SetPlayerState(State);
	EXPECT_EQ(Broadcasts.size(), 1u);
	// Going from a state to none is a change too, so listeners must be ready for a null state.
	Character->SetPlayerState(nullptr);
	ASSERT_EQ(Broadcasts.size(), 2u);
	EXPECT_EQ(Broadcasts[1].second, nullptr);
}

TEST(GX_CharacterBase, TheLibraryFindsTagAndComponentDataOfACharacterWithADataAsset)
{
	FTestWorld World;
	const FGameplayTag MooseTag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Moose")));
	UTestCharacterData* Data = NewObject<UTestCharacterData>();
	Data->CharacterTag = MooseTag;
	UTestFastMovementData* Movement = NewObject<UTestFastMovementData>();
	UTestCameraData* Camera = NewObject<UTestCameraData>();
	UTestCameraData* DestroyedCamera = NewObject<UTestCameraData>();
	// The pointer stays non-null after this, so a plain null check in the lookup would wrongly
	// return this object.
	DestroyedCamera->MarkAsGarbage();
	// The two unusable entries come first on purpose. A search for camera data has to pass null,
	// DestroyedCamera and Movement before it reaches Camera, and a search for any component data
	// has to end at Movement.
	Data->Components = {nullptr, DestroyedCamera, Movement, Camera};

	AGX_CharacterBase* WithData = World->SpawnActor<AGX_CharacterBase>();
	AGX_CharacterBase* WithoutData = World->SpawnActor<AGX_CharacterBase>();
	ACharacter* PlainCharacter = World->SpawnActor<ACharacter>();
	ASSERT_TRUE(WithData && WithoutData && PlainCharacter);
	WithData->CharacterDataAsset = Data;

	EXPECT_EQ(UGX_CharacterFunctionLibrary::GetCharacterTag(WithData), MooseTag);
	EXPECT_EQ(WithData->GetCharacterTag(), MooseTag);
	EXPECT_EQ(UGX_CharacterFunctionLibrary::GetCharacterDataAsset(WithData), Data);
	// The id of a character kind comes from its tag split after two segments, once the override is off.
	Data->OverrideAssetName = false;
	// For Character.Animal.Moose the first two segments, Character.Animal, become the asset type
	// and the remaining Moose becomes the asset name.
	EXPECT_EQ(Data->GetPrimaryAssetId().PrimaryAssetType.GetName(), FName(TEXT("Character.Animal")));
	EXPECT_EQ(Data->GetPrimaryAssetId().PrimaryAssetName, FName(TEXT("Moose")));

	struct FCase
	{
		const char* Label;
		const AActor* Actor;
		UClass* Type;
		UCharacterComponentDataAsset* Expected;
	};
	// The first four rows search the same list with different classes. The others each break one
	// precondition, namely the class, the data asset or the actor, and must give null instead of
	// failing. UTestCharacterData is a data asset class, but not one for components, so it matches
	// nothing.
	const FCase Cases[] = {
		{"exact class", WithData, UTestFastMovementData::StaticClass(), Movement},
		{"base class finds the derived entry", WithData, UTestMovementData::StaticClass(), Movement},
		{"destroyed and null entries are skipped", WithData, UTestCameraData::StaticClass(), Camera},
		{"any component data: the first valid entry", WithData, UCharacterComponentDataAsset::StaticClass(), Movement},
		{"no class", WithData, nullptr, nullptr},
		{"not a component data class", WithData, UTestCharacterData::StaticClass(), nullptr},
		{"character without a data asset", WithoutData, UTestCameraData::StaticClass(), nullptr},
		{"not a character base", PlainCharacter, UTestCameraData::StaticClass(), nullptr},
		{"no actor", nullptr, UTestCameraData::StaticClass(), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(Case.Actor, Case.Type), Case.Expected) << Case.Label;
	}

	// Without a data asset: the library answers the empty tag quietly, the character's own getter logs.
	FScopedLogCapture Capture(false);
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::GetCharacterTag(WithoutData).IsValid());
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::GetCharacterTag(PlainCharacter).IsValid());
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::GetCharacterTag(nullptr).IsValid());
	// Counted before the character's own getter is called, because that call logs the one error
	// expected below.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error), 0);
	EXPECT_FALSE(WithoutData->GetCharacterTag().IsValid());
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error,
				  TEXT("AGX_CharacterBase::GetCharacterTag When returning CharacterTag, no CharacterDataAsset was found for")),
		1);
	// A data asset being destroyed counts as none.
	Data->MarkAsGarbage();
	EXPECT_EQ(UGX_CharacterFunctionLibrary::GetCharacterDataAsset(WithData), nullptr);
	EXPECT_FALSE(UGX_CharacterFunctionLibrary::GetCharacterTag(WithData).IsValid());
}
