// The game's input configuration: the input config's lookups by tag, the ability bind operations of
// the game's input component reaching the ability system's tag handlers through a player's real input,
// unbinding by handle, and the two look modifiers applying the player's shared settings.
#include "Core/Config/ConfigCache.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Misc/Paths.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Player/EnhancedPlayerInput.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "Engine/Assets/ContentLoader.h"
#include "EnhancedInput/UserSettings/EnhancedInputUserSettings.h"
#include "KestruneGame/Input/GX_AbilityInputAction.h"
#include "KestruneGame/Input/GX_EnhancedInputUserSettings.h"
#include "KestruneGame/Input/GX_InputModifiers.h"
#include "KestruneGame/Input/KestruneInputComponent.h"
#include "KestruneGame/Input/KestruneInputConfig.h"
#include "KestruneGame/KestruneGameTypes.h"
#include "KestruneGame/Player/KestruneLocalPlayer.h"
#include "KestruneGame/Settings/KestruneSettingsShared.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
	// Follows input from a key to its effect: a mapping context ties keys to actions, a config or
	// the action itself ties actions to tags, and the input component binds those actions to
	// handlers that record ability handles. The lookup and validation tests use bare objects,
	// while the binding and modifier tests need the fixture with its game instance, local player,
	// controller and pawn. The content tests copy the project's input folder first and then load
	// the real assets. The config cache, the tag manager and the registered types are shared by
	// the whole process, so tags and types must be registered before anything looks them up.
	FGameplayTag Tag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	UInputAction* MakeAction(EInputActionValueType Type = EInputActionValueType::Boolean)
	{
		UInputAction* Action = NewObject<UInputAction>();
		Action->ValueType = Type;
		return Action;
	}

	// The game's local player with a controller and a pawn whose input component is the game's.
	class FGamePlayer
	{
	public:
		// The order matters. Types are registered before config names them by path, and both input
		// classes are set before a controller or pawn is spawned, since those objects create their
		// input from the config. The world and the game instance are then linked in both
		// directions before the local player joins.
		FGamePlayer()
		{
			KestruneGameTypes::RegisterModuleTypes();
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultPlayerInputClass"),
				TEXT("/Script/EnhancedInput.EnhancedPlayerInput"), GInputIni);
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"),
				TEXT("/Script/KestruneGame.KestruneInputComponent"), GInputIni);
			GameInstance = NewObject<UGameInstance>();
			// The fixture is a plain C++ class, so its raw pointer does not protect the game
			// instance from garbage collection. The root entry does, until the destructor removes
			// it.
			GameInstance->AddToRoot();
			World->SetGameInstance(GameInstance);
			GameInstance->SetWorld(World.Get());
			LocalPlayer = NewObject<UKestruneLocalPlayer>(GameInstance);
			GameInstance->AddLocalPlayer(LocalPlayer, 0);
			Controller = World->SpawnActor<APlayerController>();
			// The controller gets its local player before it possesses the pawn, so the player is
			// already in place when the pawn's input component is set up.
			Controller->SetPlayer(LocalPlayer);
			Pawn = World->SpawnActor<APawn>();
			Controller->Possess(Pawn);
		}
		// Members are destroyed after this body, so the world is still alive here and must let go
		// of the game instance before that is marked as garbage. The input component class goes
		// back to the enhanced input one, because later tests in the same process read the same
		// config cache.
		~FGamePlayer()
		{
			GameInstance->RemoveLocalPlayer(LocalPlayer);
			World->SetGameInstance(nullptr);
			GConfig->SetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"),
				TEXT("/Script/EnhancedInput.EnhancedInputComponent"), GInputIni);
			GameInstance->RemoveFromRoot();
			GameInstance->MarkAsGarbage();
		}
		// A copy would share the raw pointers and run the teardown a second time on the same game
		// instance and player.
		FGamePlayer(const FGamePlayer&) = delete;
		FGamePlayer& operator=(const FGamePlayer&) = delete;

		UEnhancedInputLocalPlayerSubsystem* Input() const { return LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>(); }
		// Gives null if the pawn has no input component or one of another class, so a test asserts
		// on it before use.
		UKestruneInputComponent* PawnInput() const { return Cast<UKestruneInputComponent>(Pawn->InputComponent); }
		UEnhancedPlayerInput* PlayerInput() const { return Cast<UEnhancedPlayerInput>(Controller->PlayerInput); }
		void Tick() { World.Tick(1.0f / 60.0f); }

		FTestWorld World;
		UGameInstance* GameInstance = nullptr;
		UKestruneLocalPlayer* LocalPlayer = nullptr;
		APlayerController* Controller = nullptr;
		APawn* Pawn = nullptr;
	};
}

TEST(KestruneInputConfig, LookupsGiveTheFirstEntryWithAnActionAndLogAMissOnlyWhenAsked)
{
	KestruneGameTypes::RegisterModuleTypes();
	UKestruneInputConfig* Config = NewObject<UKestruneInputConfig>(nullptr, UKestruneInputConfig::StaticClass(), FName(TEXT("InputConfig_Test")));
	const FGameplayTag Jump = Tag(TEXT("Input.Test.Jump"));
	const FGameplayTag Crouch = Tag(TEXT("Input.Test.Crouch"));
	UInputAction* First = MakeAction();
	UInputAction* Second = MakeAction();
	// The native list holds the two awkward cases: a tag without an action, and one tag with two
	// actions. The ability list pairs the jump tag with the second action, so a lookup in the
	// wrong list would return the first one and be noticed.
	Config->NativeInputActions = {{nullptr, Crouch}, {First, Jump}, {Second, Jump}};
	Config->AbilityInputActions = {{Second, Jump}};

	EXPECT_EQ(Config->FindNativeInputActionForTag(Jump), First) << "a duplicate tag gives the first";
	EXPECT_EQ(Config->FindAbilityInputActionForTag(Jump), Second) << "each list on its own";

	// The capture starts after the successful lookups, so the zero below counts only the two
	// silent misses.
	FScopedLogCapture Log(false);
	EXPECT_EQ(Config->FindNativeInputActionForTag(Crouch), nullptr) << "a tag without an action is never returned";
	EXPECT_EQ(Config->FindAbilityInputActionForTag(Crouch), nullptr);
	EXPECT_EQ(Log.Num(), 0) << "no line unless asked";
	EXPECT_EQ(Config->FindNativeInputActionForTag(Crouch, true), nullptr);
	EXPECT_EQ(Config->FindAbilityInputActionForTag(FGameplayTag(), true), nullptr);
	// The line names both the tag and the config object, which is why the config was created under
	// a fixed name. An empty tag is printed as None.
	EXPECT_TRUE(Log.Contains(FName(TEXT("LogKestrune")), ELogVerbosity::Error,
		TEXT("Can't find NativeInputAction for InputTag [Input.Test.Crouch] on InputConfig [InputConfig_Test]."))) << *Log.ToString();
	EXPECT_TRUE(Log.Contains(FName(TEXT("LogKestrune")), ELogVerbosity::Error,
		TEXT("Can't find AbilityInputAction for InputTag [None] on InputConfig [InputConfig_Test].")))
		<< *Log.ToString();
	EXPECT_EQ(Config->FindNativeInputActionForTag(Tag(TEXT("Input.Test.Other")), false), nullptr);
}

TEST(KestruneInputConfig, AnAbilityInputActionWithoutATagFailsValidation)
{
	KestruneGameTypes::RegisterModuleTypes();
	UGX_AbilityInputAction* Action = NewObject<UGX_AbilityInputAction>(nullptr, UGX_AbilityInputAction::StaticClass(), FName(TEXT("IA_Untagged")));
	FDataValidationContext Context;
	// The result reads NotValidated although an error was added, so a caller learns of the missing
	// tag from the context's error count, not from this value.
	EXPECT_EQ(Action->IsDataValid(Context), EDataValidationResult::NotValidated);
	ASSERT_EQ(Context.GetNumErrors(), 1);
	EXPECT_EQ(Context.GetErrors()[0].ToString(), TEXT("IA_Untagged InputTag must be set"));
	Action->InputTag = Tag(TEXT("Input.Test.Jump"));
	// A context keeps the errors it has collected, so the second run needs a new one; the old one
	// would still count one error.
	FDataValidationContext Clean;
	Action->IsDataValid(Clean);
	EXPECT_EQ(Clean.GetNumErrors(), 0);
}

namespace
{
	// Activation does nothing, so the test depends only on the handle lists that the press and
	// release handlers fill.
	class UInputTestAbility : public UKestruneGameplayAbility
	{
		KCLASS(UInputTestAbility, UKestruneGameplayAbility)

	protected:
		void ActivateAbility(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*) override {}
	};
}

TEST(KestruneInputComponent, TheAbilityBindOperationsReachTheAbilitySystemsTagHandlersAndUnbindByHandle)
{
	FGamePlayer Player;
	UKestruneInputComponent* Input = Player.PawnInput();
	ASSERT_NE(Input, nullptr) << "the pawn's input component is the game's";
	UKestruneAbilitySystemComponent* AbilitySystem = NewObject<UKestruneAbilitySystemComponent>(Player.Pawn);
	AbilitySystem->RegisterComponent();
	const FGameplayTag AttackTag = Tag(TEXT("Input.Test.Attack"));
	const FGameplayTag DodgeTag = Tag(TEXT("Input.Test.Dodge"));
	FGameplayAbilitySpec AttackSpec(UInputTestAbility::StaticClass());
	// The tag on the spec is the link between input and ability: the handlers receive only a tag,
	// and the spec that carries it is the one whose handle they record.
	AttackSpec.DynamicAbilityTags.AddTag(AttackTag);
	const FGameplayAbilitySpecHandle Attack = AbilitySystem->GiveAbility(AttackSpec);
	FGameplayAbilitySpec DodgeSpec(UInputTestAbility::StaticClass());
	DodgeSpec.DynamicAbilityTags.AddTag(DodgeTag);
	const FGameplayAbilitySpecHandle Dodge = AbilitySystem->GiveAbility(DodgeSpec);

	UInputAction* AttackAction = MakeAction();
	UKestruneInputConfig* Config = NewObject<UKestruneInputConfig>();
	// Only the first entry has both an action and a tag. The second lacks a tag and the third an
	// action, and both are skipped without stopping the loop or adding handles.
	Config->AbilityInputActions = {{AttackAction, AttackTag}, {MakeAction(), FGameplayTag()}, {nullptr, DodgeTag}};
	UGX_AbilityInputAction* DodgeAction = NewObject<UGX_AbilityInputAction>();
	// This action carries its own tag, so it is bound below without any config.
	DodgeAction->InputTag = DodgeTag;
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(AttackAction, EKeys::LeftMouseButton);
	Context->MapKey(DodgeAction, EKeys::LeftShift);
	Player.Input()->AddMappingContext(Context, 0);

	// The array starts with an unrelated 7 to show that binding appends and does not clear: 1 old
	// value plus a press and a release handle makes 3.
	TArray<uint32> Handles = {7u};
	Input->BindAbilityActions(Config, AbilitySystem, &UKestruneAbilitySystemComponent::AbilityInputTagPressed,
		&UKestruneAbilitySystemComponent::AbilityInputTagReleased, Handles);
	ASSERT_EQ(Handles.Num(), 3) << "two bindings for the one complete entry, appended";
	TArray<uint32> DodgeHandles;
	Input->BindAbilityAction(DodgeAction, AbilitySystem, &UKestruneAbilitySystemComponent::AbilityInputTagPressed,
		&UKestruneAbilitySystemComponent::AbilityInputTagReleased, DodgeHandles);
	ASSERT_EQ(DodgeHandles.Num(), 2);

	FSimulatedInputDevice& Device = Player.Input()->GetSimulatedDevice();
	Device.PressKey(EKeys::LeftMouseButton);
	Device.PressKey(EKeys::LeftShift);
	Player.Tick();
	EXPECT_TRUE(AbilitySystem->GetInputHeldSpecHandles().Contains(Attack));
	EXPECT_TRUE(AbilitySystem->GetInputHeldSpecHandles().Contains(Dodge));
	// The lists are cleared while both keys stay down, so the next check sees only what the second
	// frame adds. The attack binding fires again on that frame, while the dodge binding already
	// fired when the key went down.
	AbilitySystem->ClearAbilityInput();
	Player.Tick();
	EXPECT_TRUE(AbilitySystem->GetInputPressedSpecHandles().Contains(Attack)) << "Triggered: every frame it triggers";
	EXPECT_FALSE(AbilitySystem->GetInputPressedSpecHandles().Contains(Dodge)) << "Started: once per press";
	Device.ReleaseKey(EKeys::LeftMouseButton);
	Device.ReleaseKey(EKeys::LeftShift);
	Player.Tick();
	EXPECT_TRUE(AbilitySystem->GetInputReleasedSpecHandles().Contains(Attack));
	EXPECT_TRUE(AbilitySystem->GetInputReleasedSpecHandles().Contains(Dodge));
	AbilitySystem->ClearAbilityInput();

	const int32 Bindings = Input->GetActionEventBindings().Num();
	Input->UnbindInputActions({});
	EXPECT_EQ(Input->GetActionEventBindings().Num(), Bindings) << "an empty list does nothing";
	// Three bindings go: attack press and release from the list, and the dodge press on the next
	// line. The 7 in the list matches no binding and takes nothing away.
	Input->UnbindInputActions(Handles);
	Input->UnbindInputAction(DodgeHandles[0]);
	EXPECT_EQ(Input->GetActionEventBindings().Num(), Bindings - 3);
	Device.PressKey(EKeys::LeftMouseButton);
	Device.PressKey(EKeys::LeftShift);
	Player.Tick();
	// Both keys went down in this frame, but neither press binding is left to pass the tag on.
	EXPECT_TRUE(AbilitySystem->GetInputPressedSpecHandles().IsEmpty());
	Device.ReleaseKey(EKeys::LeftShift);
	Player.Tick();
	EXPECT_TRUE(AbilitySystem->GetInputReleasedSpecHandles().Contains(Dodge)) << "the dodge release binding is still there";
}

TEST(GX_InputModifiers, SensitivityAndInversionApplyTheSharedSettingsAndAlwaysGiveThreeAxes)
{
	FGamePlayer Player;
	UKestruneSettingsShared* Settings = Player.LocalPlayer->GetSharedSettings();
	ASSERT_NE(Settings, nullptr);
	UGX_InputModifierSensitivity* Sensitivity = NewObject<UGX_InputModifierSensitivity>();
	UGX_InputModifierAimInversion* Inversion = NewObject<UGX_InputModifierAimInversion>();
	const UEnhancedPlayerInput* PlayerInput = Player.PlayerInput();
	ASSERT_NE(PlayerInput, nullptr);

	FInputActionValue Default = Sensitivity->ModifyRaw(PlayerInput, FInputActionValue(FVector2D(1.0, 1.0)), 0.f);
	EXPECT_EQ(Default.Get<FVector>(), FVector(1.0, 1.0, 0.0)) << "defaults: 1.0 and 1.0";
	// The two factors differ, so swapped axes would show: (1, 1) becomes (2.0, 0.5).
	Settings->MouseSensitivityX = 2.0;
	Settings->MouseSensitivityY = 0.5;
	const FInputActionValue Scaled = Sensitivity->ModifyRaw(PlayerInput, FInputActionValue(FVector2D(1.0, 1.0)), 0.f);
	EXPECT_EQ(Scaled.GetValueType(), EInputActionValueType::Axis3D);
	EXPECT_EQ(Scaled.Get<FVector2D>(), FVector2D(2.0, 0.5));

	EXPECT_EQ(Inversion->ModifyRaw(PlayerInput, FInputActionValue(FVector2D(0.3, 0.4)), 0.f).Get<FVector2D>(), FVector2D(0.3, 0.4));
	// Only the second axis changes sign, from 0.4 to -0.4; the first stays at 0.3. With the
	// setting off, the check above got the input back unchanged.
	Settings->InvertVerticalAxis = true;
	const FInputActionValue Inverted = Inversion->ModifyRaw(PlayerInput, FInputActionValue(FVector2D(0.3, 0.4)), 0.f);
	EXPECT_EQ(Inverted.GetValueType(), EInputActionValueType::Axis3D);
	EXPECT_EQ(Inverted.Get<FVector2D>(), FVector2D(0.3, -0.4));

	const FInputActionValue OneAxis = Sensitivity->ModifyRaw(PlayerInput, FInputActionValue(1.5f), 0.f);
	EXPECT_EQ(OneAxis.GetValueType(), EInputActionValueType::Axis3D) << "one axis in gives three out";
	// A single axis counts as X with the others at zero, so 1.5 times the X factor 2.0 gives 3.0,
	// and the Y factor has nothing to scale.
	EXPECT_EQ(OneAxis.Get<FVector>(), FVector(3.0, 0.0, 0.0));

	// Read every frame: a look action through both modifiers follows a change at once.
	UInputAction* Look = MakeAction(EInputActionValueType::Axis2D);
	// Both modifiers sit on the action itself. X becomes 1 times 2.0, and Y becomes 1 times 0.5
	// and then changes sign, which gives (2.0, -0.5).
	Look->Modifiers = {NewObject<UGX_InputModifierSensitivity>(Look), NewObject<UGX_InputModifierAimInversion>(Look)};
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Look, EKeys::Mouse2D);
	Player.Input()->AddMappingContext(Context, -1);
	Player.Input()->GetSimulatedDevice().SetAxis2D(EKeys::Mouse2D, FVector2D(1.0, 1.0));
	Player.Tick();
	EXPECT_EQ(Player.PlayerInput()->GetActionValue(Look).Get<FVector2D>(), FVector2D(2.0, -0.5));
	Settings->InvertVerticalAxis = false;
	// The axis is set again so that both ticks receive the same movement, and the setting is the
	// only difference between them: Y goes from -0.5 to 0.5.
	Player.Input()->GetSimulatedDevice().SetAxis2D(EKeys::Mouse2D, FVector2D(1.0, 1.0));
	Player.Tick();
	EXPECT_EQ(Player.PlayerInput()->GetActionValue(Look).Get<FVector2D>(), FVector2D(2.0, 0.5));
	// With inversion already switched off above, this brings the settings back to the defaults
	// that the first check of this test relies on.
	Settings->MouseSensitivityX = 1.0;
	Settings->MouseSensitivityY = 1.0;
}

TEST(GX_InputModifiers, WithoutTheGamesLocalPlayerTheValuePassesThrough)
{
	KestruneGameTypes::RegisterModuleTypes();
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	// The controller never gets a local player, so neither modifier can reach any shared settings
	// and each must return its input as it came. A null player input is treated the same way.
	UEnhancedPlayerInput* NoPlayer = NewObject<UEnhancedPlayerInput>(Controller);
	UGX_InputModifierSensitivity* Sensitivity = NewObject<UGX_InputModifierSensitivity>();
	UGX_InputModifierAimInversion* Inversion = NewObject<UGX_InputModifierAimInversion>();
	const FInputActionValue In(FVector2D(0.3, 0.4));
	EXPECT_EQ(Sensitivity->ModifyRaw(NoPlayer, In, 0.f), In);
	EXPECT_EQ(Inversion->ModifyRaw(NoPlayer, In, 0.f), In);
	EXPECT_EQ(Inversion->ModifyRaw(nullptr, In, 0.f), In);
	EXPECT_EQ(In.GetValueType(), EInputActionValueType::Axis2D);
}

namespace
{
	// The tests' project folder gets the game's input content.
	void CopyInputContent()
	{
		ContentLoader::InstallLoaderHooks();
		const std::filesystem::path Target = std::filesystem::path(FPaths::ProjectContentDir().ToStdString()) / "Input";
		std::filesystem::create_directories(Target);
		// Two tests call this, so files already copied are skipped; without that option the second
		// copy would throw. A missing source folder also throws and fails the calling test.
		std::filesystem::copy(std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Content" / "Input", Target,
			std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
	}
}

TEST(KestruneInputContent, TheDefaultConfigurationLoadsWithMoveLookAndTheDebugMenuAndTheModifiersOnLook)
{
	KestruneGameTypes::RegisterModuleTypes();
	CopyInputContent();
	// The game's tag list (Config/DefaultGameplayTags.ini) is not part of the tests' project.
	for (const TCHAR* Name : {TEXT("Input.Move"), TEXT("Input.Look"), TEXT("Input.DebugMenu")})
	{
		// The tags must exist before the config is loaded and before they are requested below,
		// because a request finds only tags that are already registered.
		Tag(Name);
	}
	const UKestruneInputConfig* Config = LoadObject<UKestruneInputConfig>(nullptr, TEXT("/Game/Input/InputConfig_Default.InputConfig_Default"));
	ASSERT_NE(Config, nullptr);
	const UInputAction* Move = Config->FindNativeInputActionForTag(FGameplayTag::RequestGameplayTag(TEXT("Input.Move")));
	const UInputAction* Look = Config->FindNativeInputActionForTag(FGameplayTag::RequestGameplayTag(TEXT("Input.Look")));
	const UInputAction* Toggle = Config->FindNativeInputActionForTag(FGameplayTag::RequestGameplayTag(TEXT("Input.DebugMenu")));
	// The look action must not be null for the loop below, where a null would match mappings that
	// have no action.
	ASSERT_TRUE(Move && Look && Toggle);
	EXPECT_EQ(Move->ValueType, EInputActionValueType::Axis2D);

	const UInputMappingContext* Camera = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/IMC_Camera.IMC_Camera"));
	ASSERT_NE(Camera, nullptr);
	int32 LookMappings = 0;
	for (const FEnhancedActionKeyMapping& Mapping : Camera->GetMappings())
	{
		if (Mapping.Action != Look)
		{
			continue;
		}
		++LookMappings;
		// The flags start again for each mapping, so a mapping that lacks a modifier cannot pass
		// on the strength of another one. Within a mapping they are combined, so the order of the
		// modifiers and any extra ones do not matter.
		bool bSensitivity = false;
		bool bInversion = false;
		for (const UInputModifier* Modifier : Mapping.Modifiers)
		{
			bSensitivity |= Cast<UGX_InputModifierSensitivity>(Modifier) != nullptr;
			bInversion |= Cast<UGX_InputModifierAimInversion>(Modifier) != nullptr;
		}
		EXPECT_TRUE(bSensitivity && bInversion) << *Mapping.Key.ToString();
	}
	// The count also guards the loop: if no mapping used the look action, the check inside would
	// never run and the test would pass without having tested anything.
	EXPECT_EQ(LookMappings, 2);
	for (const TCHAR* Path : {TEXT("/Game/Input/IMC_Walking.IMC_Walking"), TEXT("/Game/Input/IMC_DebugMenu.IMC_DebugMenu")})
	{
		EXPECT_NE(LoadObject<UInputMappingContext>(nullptr, Path), nullptr) << Path;
	}
}

TEST(KestruneInputContent, EachPlayersKeyProfilesListTheConfiguredContextsKeys)
{
	// The content must be in place before the fixture is built, because the player registers the
	// configured contexts' keys when it starts. Copied later, the rows looked up below would be
	// missing.
	CopyInputContent();
	FGamePlayer Player;
	UEnhancedInputUserSettings* Settings = Player.Input()->GetUserSettings();
	ASSERT_NE(Settings, nullptr) << "user settings are enabled by the input configuration";
	EXPECT_TRUE(Settings->IsA<UGX_EnhancedInputUserSettings>());
	const FKeyMappingRow* Move = Settings->FindMappingsInRow(TEXT("Move"));
	ASSERT_NE(Move, nullptr) << "registered at the player's start, before any context is applied";
	// The row gathers all the keys of one mapping name, here five. Their order counts too, since
	// the checks below expect the first one to be W.
	EXPECT_EQ(Move->Mappings.Num(), 5);
	EXPECT_EQ(Move->Mappings[0].GetDefaultKey(), EKeys::W);
	EXPECT_EQ(Move->Mappings[0].GetDisplayCategory().ToString(), TEXT("Movement"));
	const FKeyMappingRow* Toggle = Settings->FindMappingsInRow(TEXT("ToggleDebugMenu"));
	ASSERT_NE(Toggle, nullptr);
	EXPECT_EQ(Toggle->Mappings[0].GetDefaultKey(), EKeys::F1);
}
