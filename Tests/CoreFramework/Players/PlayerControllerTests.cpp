// The player controller's own steps: UI initialisation through the game UI manager of the machine that
// owns the player, the cached ability system component and its per-frame input, editor cheats on
// possession, spectators at player starts, the camera the level picks, the mouse cursor, and the
// dialogue component it hands itself to.
#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "CoreFramework/Players/PlayerTestSupport.h"

#include "Core/Console/ConsoleManager.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/CameraActor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "KestruneGame/Core/KestruneDevelopmentStatics.h"
#include "KestruneGame/FunctionLibraries/KestrunePlayerFunctionLibrary.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "KestruneGame/Settings/KestruneDeveloperSettings.h"
#include "KestruneGame/UI/Dialogue/GX_PlayerDialogueComponent.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "Online/CommonGame/PrimaryGameLayout.h"
#include "ZAVorovazov/GX_LocationGenSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A pawn whose ability system component is part of it (so that its copies on clients have one too).
class APlayerTestAbilityPawn : public APawn
{
	KCLASS(APlayerTestAbilityPawn, APawn)

public:
	APlayerTestAbilityPawn() { AbilitySystem = CreateDefaultSubobject<UKestruneAbilitySystemComponent>(FName(TEXT("AbilitySystem"))); }

	UKestruneAbilitySystemComponent* AbilitySystem = nullptr;
};

using PlayerTest::FLocalMachine;
using PlayerTest::FPlayerSession;

namespace
{
	// The game option names the game mode by its class path; the view test hands it to the world
	// before its player logs in.
	const TCHAR* const GameModeURL = TEXT("Map?game=/Script/KestruneGame.KestruneGameMode");

	FGameplayTag InputTag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	// Logs Machine's local player into World; its controller.
	AKestrunePlayerController* LogIn(FLocalMachine& Machine, UWorld* World, const TCHAR* Name)
	{
		FString Error;
		// Only an expectation, because a function that returns a value cannot use the fatal
		// assertions. After a failed login, or with a controller of another class, the cast
		// returns null and the callers stop on that.
		EXPECT_TRUE(Machine.LocalPlayer->SpawnPlayActor(FString::Printf(TEXT("?Name=%s"), Name), Error, World)) << *Error;
		return Cast<AKestrunePlayerController>(Machine.LocalPlayer->PlayerController);
	}
}

TEST(KestrunePlayerController, TheHostTellsItsOwnUIManagerAndARemotePlayerTellsItsClientsManager)
{
	FPlayerSession Session;
	FLocalMachine Host;
	FLocalMachine Remote;
	// Ties the host's machine to the server's world before the login, so the server's world is the
	// one this machine's player plays in.
	Host.Plays(Session.Server.Get());
	TArray<APlayerController*> HostAnnounced, RemoteAnnounced;
	// Listeners are added before either player arrives, as the host is already announced by the
	// time its login returns.
	Host.UIManager()->OnPlayerControllerInitialized.AddLambda([&HostAnnounced](APlayerController* PC) { HostAnnounced.Add(PC); });
	Remote.UIManager()->OnPlayerControllerInitialized.AddLambda([&RemoteAnnounced](APlayerController* PC) { RemoteAnnounced.Add(PC); });

	AKestrunePlayerController* HostController = LogIn(Host, Session.Server.Get(), TEXT("Host"));
	ASSERT_NE(HostController, nullptr);
	EXPECT_TRUE(Host.UIManager()->IsPlayerControllerInitialized(HostController));
	EXPECT_EQ(HostAnnounced, TArray<APlayerController*>({HostController}));
	EXPECT_NE(UPrimaryGameLayout::GetPrimaryGameLayout(HostController), nullptr) << "the host's player has its layout";

	AKestrunePlayerController* RemoteController = Session.Join(TEXT("Ada"), &Remote);
	ASSERT_NE(RemoteController, nullptr);
	EXPECT_TRUE(RemoteController->bAlwaysRelevant);
	// Lets the remote controller replicate and the client call arrive. The host's list is checked
	// after these ticks, so a late announcement on the server would be seen too.
	Session.Tick(3);
	EXPECT_EQ(HostAnnounced, TArray<APlayerController*>({HostController})) << "the server never initialises a remote player's UI";
	EXPECT_FALSE(Host.UIManager()->IsPlayerControllerInitialized(RemoteController));

	// The index names the client whose copy is wanted; Remote is the first and only one to join,
	// so it is client 0.
	AKestrunePlayerController* Copy = Session.ReplicaOf<AKestrunePlayerController>(RemoteController, 0);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetLocalPlayer(), Remote.LocalPlayer);
	EXPECT_EQ(RemoteAnnounced, TArray<APlayerController*>({Copy})) << "the client call ran once, on the player's own machine";
	EXPECT_TRUE(Remote.UIManager()->IsPlayerControllerInitialized(Copy));
	EXPECT_NE(UPrimaryGameLayout::GetPrimaryGameLayout(Copy), nullptr);

	// A copy of someone else's controller is not this machine's player.
	Remote.UIManager()->PlayerControllerInitialized(Session.ReplicaOf<AKestrunePlayerController>(HostController, 0));
	// The count is still the one from the join: the host's controller exists on this client only
	// as a copy without a local player of this machine.
	EXPECT_EQ(RemoteAnnounced.Num(), 1);
	// A null controller is accepted and announces nobody.
	Remote.UIManager()->PlayerControllerInitialized(nullptr);
	EXPECT_EQ(RemoteAnnounced.Num(), 1);
}

TEST(KestrunePlayerController, APossessedPawnsGameAbilitySystemIsCachedOnTheServerAndOnTheOwningClient)
{
	FPlayerSession Session;
	FLocalMachine Remote;
	AKestrunePlayerController* Controller = Session.Join(TEXT("Ada"), &Remote);
	ASSERT_NE(Controller, nullptr);
	APlayerTestAbilityPawn* Pawn = Session.Server->SpawnActor<APlayerTestAbilityPawn>();
	ASSERT_NE(Pawn, nullptr);
	Controller->Possess(Pawn);
	// Checked before any tick: on the server the cache is filled by the possession itself, not by
	// a later update.
	EXPECT_EQ(Controller->GetKestruneAbilitySystemComponent(), Pawn->AbilitySystem);
	EXPECT_EQ(Controller->GetCachedAbilitySystemComponent(), Pawn->AbilitySystem);

	// The client needs the controller, the pawn and the link between them before it can refresh
	// its own cache.
	Session.Tick(3);
	AKestrunePlayerController* Copy = Session.ReplicaOf<AKestrunePlayerController>(Controller, 0);
	APlayerTestAbilityPawn* PawnCopy = Session.ReplicaOf<APlayerTestAbilityPawn>(Pawn, 0);
	ASSERT_TRUE(Copy && PawnCopy);
	// The client's refresh hangs on this link, so it is asserted first; a failure here means
	// replication, not caching, went wrong.
	ASSERT_EQ(Copy->GetPawn(), PawnCopy);
	EXPECT_EQ(Copy->GetCachedAbilitySystemComponent(), PawnCopy->AbilitySystem) << "refreshed when the pawn replicated";

	// A pawn whose ability system is not the game's class gives none.
	APawn* PlainPawn = Session.Server->SpawnActor<APawn>();
	// This pawn does have an ability system, but of the engine's base class. Both getters must
	// give null and not the component of the pawn possessed before, which still exists.
	UAbilitySystemComponent* PlainSystem = NewObject<UAbilitySystemComponent>(PlainPawn);
	PlainSystem->RegisterComponent();
	Controller->Possess(PlainPawn);
	EXPECT_EQ(Controller->GetKestruneAbilitySystemComponent(), nullptr);
	EXPECT_EQ(Controller->GetCachedAbilitySystemComponent(), nullptr);
}

TEST(KestrunePlayerController, ItsDialogueComponentFollowsThePossessedPawnAndReplicatesAsItsOwn)
{
	FPlayerSession Session;
	FLocalMachine Remote;
	AKestrunePlayerController* Controller = Session.Join(TEXT("Ada"), &Remote);
	ASSERT_NE(Controller, nullptr);
	UGX_PlayerDialogueComponent* Dialogue = Controller->GetDialogueComponent();
	ASSERT_NE(Dialogue, nullptr);
	EXPECT_EQ(Dialogue->GetFName(), FName(TEXT("DialogueComponent")));
	// True without a tick, as begin-play has already run by the time the join returns.
	EXPECT_EQ(Dialogue->GetOwningController(), Controller) << "handed over at begin-play";

	APawn* First = Session.Server->SpawnActor<APawn>();
	APawn* Second = Session.Server->SpawnActor<APawn>();
	Controller->Possess(First);
	EXPECT_EQ(Dialogue->GetControlledPawn(), First);
	// Goes from one pawn straight to the next, without an unpossess in between, so the component
	// has to replace the first pawn by itself.
	Controller->Possess(Second);
	EXPECT_EQ(Dialogue->GetControlledPawn(), Second);
	// Afterwards the component must hold no pawn at all, rather than remember the last one.
	Controller->UnPossess();
	EXPECT_EQ(Dialogue->GetControlledPawn(), nullptr);

	Session.Tick(3);
	AKestrunePlayerController* Copy = Session.ReplicaOf<AKestrunePlayerController>(Controller, 0);
	ASSERT_NE(Copy, nullptr);
	// Both sides build this component in the controller's construction, and replication has to
	// match the two up. If it made another one instead, the getter would return a component that
	// the server's state never reaches.
	EXPECT_EQ(Copy->GetDialogueComponent(), Session.ReplicaOf<UGX_PlayerDialogueComponent>(Dialogue, 0));
	ASSERT_NE(Copy->GetDialogueComponent(), nullptr);
	EXPECT_EQ(Copy->GetDialogueComponent()->GetOuter(), Copy) << "the copy's own default subobject, not a second component";
	EXPECT_EQ(Copy->GetDialogueComponent()->GetOwningController(), Copy);
}

TEST(KestrunePlayerController, ItsLocationGenSourceStandsWhereItsPawnStands)
{
	FTestWorld World;
	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	ASSERT_NE(Controller, nullptr);
	UGX_LocationGenSource* Source = Controller->GetLocationGenSource();
	ASSERT_NE(Source, nullptr);
	EXPECT_EQ(Source->GetFName(), FName(TEXT("LocationGenSourceComponent")));
	EXPECT_EQ(Source->GetOwner(), Controller);

	FVector Location;
	// The return value is what tells a caller whether Location may be used; the component being
	// registered is not enough.
	EXPECT_FALSE(Source->GetSourceLocation(Location)) << "no pawn, no place to generate around";
	// A character brings its own root component, so its location can be set at once. The bare
	// actor further down has to be given one.
	ACharacter* Pawn = World->SpawnActor<ACharacter>();
	Pawn->SetActorLocation(FVector(120.0, -40.0, 300.0));
	Controller->Possess(Pawn);
	ASSERT_TRUE(Source->GetSourceLocation(Location));
	EXPECT_EQ(Location, FVector(120.0, -40.0, 300.0));

	// A world lists the sources of its playing actors while they are active.
	AActor* Beacon = World->SpawnActor<AActor>();
	// A bare actor has no root component, and without one there is nothing for SetActorLocation to
	// move; the location would stay at the origin.
	USceneComponent* BeaconRoot = NewObject<USceneComponent>(Beacon);
	Beacon->SetRootComponent(BeaconRoot);
	BeaconRoot->RegisterComponent();
	Beacon->SetActorLocation(FVector(5.0, 6.0, 7.0));
	UGX_LocationGenSource* BeaconSource = NewObject<UGX_LocationGenSource>(Beacon);
	BeaconSource->RegisterComponent();
	// On an owner that is not a controller the source reports the owner's own place, here (5, 6,
	// 7), with no pawn involved.
	ASSERT_TRUE(BeaconSource->GetSourceLocation(Location));
	EXPECT_EQ(Location, FVector(5.0, 6.0, 7.0));
	// The comparison includes the order: the controller's source came first, the beacon's second.
	EXPECT_EQ(UGX_LocationGenSource::GetActiveSources(World), TArray<UGX_LocationGenSource*>({Source, BeaconSource}));
	// Deactivating takes the source off the list although the component and its actor still exist.
	BeaconSource->Deactivate();
	EXPECT_EQ(UGX_LocationGenSource::GetActiveSources(World), TArray<UGX_LocationGenSource*>({Source}));
	// Destroying the owner removes its source as well, so the list holds no component of a
	// destroyed actor.
	Controller->Destroy();
	EXPECT_TRUE(UGX_LocationGenSource::GetActiveSources(World).IsEmpty());
	// A null world gives an empty list, so callers need no check of their own.
	EXPECT_TRUE(UGX_LocationGenSource::GetActiveSources(nullptr).IsEmpty());
}

TEST(KestrunePlayerController, PostInputProcessingFeedsTheCachedAbilitySystemUnlessInputIsBlocked)
{
	FTestWorld World;
	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	APlayerTestAbilityPawn* Pawn = World->SpawnActor<APlayerTestAbilityPawn>();
	ASSERT_TRUE(Controller && Pawn);
	Controller->Possess(Pawn);
	UKestruneAbilitySystemComponent* AbilitySystem = Pawn->AbilitySystem;
	FGameplayAbilitySpec Spec(UKestruneGameplayAbility::StaticClass());
	Spec.DynamicAbilityTags.AddTag(InputTag(TEXT("PlayerTest.Input.Jump")));
	// Only the handle is kept: the checks below look the spec up again each time and ask whether
	// it is active.
	const FGameplayAbilitySpecHandle Jump = AbilitySystem->GiveAbility(Spec);

	// The tag is in place before the press here, so the input is collected while already blocked
	// and the controller's step has to throw it away.
	AbilitySystem->AddLooseGameplayTag(KestruneGameplayTags::TAG_Gameplay_AbilityInputBlocked);
	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("PlayerTest.Input.Jump")));
	Controller->PostProcessInput(1.f / 30.f, false);
	EXPECT_FALSE(AbilitySystem->FindAbilitySpecFromHandle(Jump)->IsActive());
	EXPECT_TRUE(AbilitySystem->GetInputHeldSpecHandles().IsEmpty()) << "blocked input is dropped, not kept for later";

	AbilitySystem->RemoveLooseGameplayTag(KestruneGameplayTags::TAG_Gameplay_AbilityInputBlocked);
	// A frame with the block lifted but no new press. If the blocked press had merely been put
	// off, the ability would start here.
	Controller->PostProcessInput(1.f / 30.f, false);
	EXPECT_FALSE(AbilitySystem->FindAbilitySpecFromHandle(Jump)->IsActive());
	// Only a fresh press starts the ability, which also proves that the grant and the tag binding
	// were right all along.
	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("PlayerTest.Input.Jump")));
	Controller->PostProcessInput(1.f / 30.f, false);
	EXPECT_TRUE(AbilitySystem->FindAbilitySpecFromHandle(Jump)->IsActive());

	// Without a pawn's component nothing is processed.
	Controller->UnPossess();
	APawn* Plain = World->SpawnActor<APawn>();
	Controller->Possess(Plain);
	// The old pawn's component still exists and still collects input when called directly. Had the
	// controller processed it, the pressed list would be empty; the one entry left shows that the
	// controller let go of it.
	AbilitySystem->AbilityInputTagPressed(InputTag(TEXT("PlayerTest.Input.Jump")));
	Controller->PostProcessInput(1.f / 30.f, false);
	EXPECT_EQ(AbilitySystem->GetInputPressedSpecHandles().Num(), 1) << "the old pawn's input is no longer processed";
}

namespace
{
	// Records the console lines of the test command while it is registered.
	class FCheatRecorder
	{
	public:
		FCheatRecorder()
		{
			// The command's lambda holds a pointer to this recorder, so the recorder must stay at
			// one address and outlive the registration.
			Command = IConsoleManager::Get().RegisterConsoleCommand(TEXT("PlayerTest.Cheat"), TEXT("records its argument"),
				FConsoleCommandWithArgsDelegate::CreateLambda([this](const TArray<FString>& Args) {
					// Keeps only the first argument: "PlayerTest.Cheat first" is recorded as
					// "first". A call without arguments still adds an empty line, so it is not
					// lost from the count.
					Lines.push_back(Args.IsEmpty() ? std::string() : std::string(*Args[0]));
				}));
		}
		// Takes the command away before Lines is destroyed; a later call would otherwise write
		// into a dead object.
		~FCheatRecorder() { IConsoleManager::Get().UnregisterConsoleObject(Command); }
		// A copy would unregister the same command a second time, while the lambda went on writing
		// to the original.
		FCheatRecorder(const FCheatRecorder&) = delete;
		FCheatRecorder& operator=(const FCheatRecorder&) = delete;

		std::vector<std::string> Lines;

	private:
		IConsoleCommand* Command = nullptr;
	};

	FKestruneCheatToRun Cheat(bool bEnabled, ECheatExecutionTime Phase, const TCHAR* Line)
	{
		FKestruneCheatToRun Row;
		Row.Enabled = bEnabled;
		Row.Phase = Phase;
		Row.Cheat = Line;
		return Row;
	}
}

TEST(KestrunePlayerController, PossessionRunsTheEnabledPossessionCheatsInOrderOnlyWhenPlayingInTheEditor)
{
	// This is the class default object, which the whole process shares. Its list and switch are
	// therefore saved here and put back at the end.
	UKestruneDeveloperSettings* Settings = GetMutableDefault<UKestruneDeveloperSettings>();
	const bool bWasEnabled = Settings->EnableCheatsToRun;
	const TArray<FKestruneCheatToRun> Previous = Settings->CheatsToRun;
	// Each row tests one condition: the second is switched off and the third belongs to another
	// phase, which leaves "first" and "second", in list order.
	Settings->CheatsToRun = {
		Cheat(true, ECheatExecutionTime::OnPlayerPawnPossession, TEXT("PlayerTest.Cheat first")),
		Cheat(false, ECheatExecutionTime::OnPlayerPawnPossession, TEXT("PlayerTest.Cheat disabled")),
		Cheat(true, ECheatExecutionTime::OnCheatManagerCreated, TEXT("PlayerTest.Cheat created")),
		Cheat(true, ECheatExecutionTime::OnPlayerPawnPossession, TEXT("PlayerTest.Cheat second")),
	};
	// Registered before any pawn is possessed, since the console can only run a command that it
	// knows.
	FCheatRecorder Recorder;

	struct FCase
	{
		const char* Label;
		EWorldType::Type WorldType;
		bool bEnableCheats;
		std::vector<std::string> Expected;
	};
	// The rows stay the same in all three cases; just the world type and the main switch vary.
	// Both must allow it: either one alone leaves the recorder empty.
	const FCase Cases[] = {
		{"playing in the editor", EWorldType::PIE, true, {"first", "second"}},
		{"a game outside the editor", EWorldType::Game, true, {}},
		{"playing in the editor with the list switched off", EWorldType::PIE, false, {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		Settings->EnableCheatsToRun = Case.bEnableCheats;
		// The recorder outlives the cases, so lines of the case before would otherwise count here.
		Recorder.Lines.clear();
		// A new world for each case, because its type decides whether this counts as playing in
		// the editor.
		FTestWorld World(Case.WorldType);
		AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
		APawn* Pawn = World->SpawnActor<APawn>();
		ASSERT_TRUE(Controller && Pawn);
		Controller->Possess(Pawn);
		// Compared right after the possession: the cheats run within that call, not on a later
		// tick.
		EXPECT_EQ(Recorder.Lines, Case.Expected);
	}

	Settings->EnableCheatsToRun = bWasEnabled;
	Settings->CheatsToRun = Previous;
}

TEST(KestruneDeveloperSettings, CheatsComeFromTheUsersEditorSettingsAndOnlyWhileSwitchedOn)
{
	// The plus sign appends an entry to the array, so the two lines give two rows. The quotes keep
	// "Slomo 2" together as one command with its argument.
	CoreFrameworkTest::WriteProjectFile(TEXT("Config/DefaultEditorPerProjectUserSettings.ini"),
		TEXT("[/Script/KestruneGame.KestruneDeveloperSettings]\n"
			 "TestFullGameFlowInPIE=True\n"
			 "EnableCheatsToRun=False\n"
			 "+CheatsToRun=(Enabled=True,Phase=OnPlayerPawnPossession,Cheat=\"God\")\n"
			 "+CheatsToRun=(Enabled=False,Phase=OnCheatManagerCreated,Cheat=\"Slomo 2\")\n"));
	UKestruneDeveloperSettings* Settings = NewObject<UKestruneDeveloperSettings>();
	// Reads the file just written; without this call the object would not pick up the new text.
	ASSERT_TRUE(Settings->ReloadConfig());
	EXPECT_TRUE(Settings->TestFullGameFlowInPIE);
	ASSERT_EQ(Settings->CheatsToRun.Num(), 2);
	EXPECT_EQ(Settings->CheatsToRun[1].Cheat, FString(TEXT("Slomo 2")));
	// Both rows are loaded, yet the getter returns none: the main switch hides the list and does
	// not discard it.
	EXPECT_TRUE(Settings->GetCheatsToRun().IsEmpty()) << "switched off";
	Settings->EnableCheatsToRun = true;
	// Both rows come back, including the disabled one. The getter looks only at the main switch;
	// each row's own flag and phase are left to ShouldExecute.
	ASSERT_EQ(Settings->GetCheatsToRun().Num(), 2);

	// These refer into the array itself, so they must not be used once the settings are reloaded
	// below.
	const FKestruneCheatToRun& God = Settings->CheatsToRun[0];
	const FKestruneCheatToRun& Slomo = Settings->CheatsToRun[1];
	EXPECT_TRUE(God.ShouldExecute(ECheatExecutionTime::OnPlayerPawnPossession));
	EXPECT_FALSE(God.ShouldExecute(ECheatExecutionTime::OnCheatManagerCreated)) << "another phase";
	// The phase does match here, so it is the row's own flag that makes the answer false.
	EXPECT_FALSE(Slomo.ShouldExecute(ECheatExecutionTime::OnCheatManagerCreated)) << "disabled";
	// Later readers of the settings see the defaults again.
	CoreFrameworkTest::WriteProjectFile(TEXT("Config/DefaultEditorPerProjectUserSettings.ini"), FString());
	EXPECT_TRUE(Settings->ReloadConfig());
	Settings->MarkAsGarbage();
}

TEST(KestruneDevelopmentStatics, SwitchesFollowTheDeveloperSettingsOnlyWhilePlayingInTheEditor)
{
	// The statics read the shared default object, so both switches are changed on it and restored
	// after the loop.
	UKestruneDeveloperSettings* Settings = GetMutableDefault<UKestruneDeveloperSettings>();
	const bool bWasFullFlow = Settings->TestFullGameFlowInPIE;
	const bool bWasSkipping = Settings->SkipLoadingCosmeticBackgroundsInPIE;
	Settings->TestFullGameFlowInPIE = true;
	Settings->SkipLoadingCosmeticBackgroundsInPIE = true;

	struct FCase
	{
		const char* Label;
		EWorldType::Type WorldType;
		bool bFullFlow;
		bool bSkipBackgrounds;
		bool bExpectRunGameFlow;
		// The opposite sense of the skip switch: backgrounds are loaded unless the switch is set
		// while playing in the editor.
		bool bExpectLoadBackgrounds;
	};
	// The first case sets both switches in an ordinary game and still expects no game flow and
	// loaded backgrounds. The second sets the same switches in the editor, and both answers flip.
	const FCase Cases[] = {
		{"a game outside the editor ignores the settings", EWorldType::Game, true, true, false, true},
		{"playing in the editor with both set", EWorldType::PIE, true, true, true, false},
		{"playing in the editor with both clear", EWorldType::PIE, false, false, false, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		Settings->TestFullGameFlowInPIE = Case.bFullFlow;
		Settings->SkipLoadingCosmeticBackgroundsInPIE = Case.bSkipBackgrounds;
		// Must stay alive during the checks: the statics take no world argument, yet their answers
		// follow the type of this one.
		FTestWorld World(Case.WorldType);
		EXPECT_EQ(UKestruneDevelopmentStatics::IsPlayingInEditor(), Case.WorldType == EWorldType::PIE);
		EXPECT_EQ(UKestruneDevelopmentStatics::ShouldRunGameFlowInPIE(), Case.bExpectRunGameFlow);
		EXPECT_EQ(UKestruneDevelopmentStatics::ShouldLoadCosmeticBackgrounds(), Case.bExpectLoadBackgrounds);
	}

	Settings->TestFullGameFlowInPIE = bWasFullFlow;
	Settings->SkipLoadingCosmeticBackgroundsInPIE = bWasSkipping;
}

TEST(KestrunePlayerController, SpectatorsAppearAtAPlayerStartThatStillStands)
{
	FTestWorld World;
	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	ASSERT_NE(Controller, nullptr);

	ASpectatorPawn* Spectator = Controller->SpawnSpectatorPawn();
	ASSERT_NE(Spectator, nullptr);
	EXPECT_TRUE(Spectator->GetActorLocation().Equals(FVector::ZeroVector)) << "no start: where the engine put it";
	// Removes the pawn so that the next spawn has to choose a place anew.
	Controller->DestroySpectatorPawn();

	// The two starts differ in both position and yaw, so taking either value from the wrong one is
	// noticed.
	const FTransform GoneAt(FRotator(0.0, 45.0, 0.0), FVector(-400.0, 0.0, 50.0));
	const FTransform StandsAt(FRotator(0.0, 90.0, 0.0), FVector(100.0, 200.0, 300.0));
	APlayerStart* Gone = World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), GoneAt);
	APlayerStart* Stands = World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), StandsAt);
	ASSERT_TRUE(Gone && Stands);
	// Destroyed only after both starts exist, so the controller has to tell a start that is gone
	// from one that still stands.
	ASSERT_TRUE(Gone->Destroy());
	// One try could succeed by luck. With an even pick between the two starts, eight tries in a
	// row would all hit the standing one only once in 256 runs.
	for (int32 Attempt = 0; Attempt < 8; ++Attempt)
	{
		SCOPED_TRACE(Attempt);
		Spectator = Controller->SpawnSpectatorPawn();
		ASSERT_NE(Spectator, nullptr);
		EXPECT_TRUE(Spectator->GetActorLocation().Equals(StandsAt.GetLocation()));
		EXPECT_TRUE(Spectator->GetActorRotation().Equals(FRotator(0.0, 90.0, 0.0)));
		Controller->DestroySpectatorPawn();
	}
}

TEST(KestrunePlayerController, TheViewGoesOnlyToTheLevelsCameraForThisPlayerAndNeverMovesOnAClient)
{
	{
		FTestWorld World;
		FLocalMachine Machine;
		Machine.Plays(World.Get());
		// The game mode has to exist before the login, which relies on it to create the
		// controller.
		ASSERT_TRUE(World->SetGameMode(FURL(GameModeURL)));
		AKestrunePlayerController* Controller = LogIn(Machine, World.Get(), TEXT("Solo"));
		ASSERT_NE(Controller, nullptr);
		APawn* Pawn = World->SpawnActor<APawn>();
		Controller->Possess(Pawn);
		EXPECT_NE(Controller->GetViewTarget(), Pawn) << "possession does not move the view to the pawn";

		ACameraActor* OtherPlayersCamera = World->SpawnActor<ACameraActor>();
		// Player1 is the second player, while this machine's player is the first, Player0. The
		// camera therefore does not match, and the view stays on the controller instead of going
		// to the suggested pawn.
		OtherPlayersCamera->AutoActivateForPlayer = EAutoReceiveInput::Player1;
		Controller->AutoManageActiveCameraTarget(Pawn);
		EXPECT_EQ(Controller->GetViewTarget(), Controller);

		ACameraActor* Camera = World->SpawnActor<ACameraActor>();
		Camera->AutoActivateForPlayer = EAutoReceiveInput::Player0;
		// Time, function and lock are set away from their defaults, so the checks at the end can
		// tell whether the switch to the camera brought fresh parameters or kept these.
		FViewTargetTransitionParams Slow;
		Slow.BlendTime = 3.f;
		Slow.BlendFunction = VTBlend_Linear;
		Slow.bLockOutgoing = true;
		Controller->SetViewTarget(Controller, Slow);
		// The matching camera already exists at this point, so the unchanged view is due to this
		// flag and not to a missing camera.
		Controller->bAutoManageActiveCameraTarget = false;
		Controller->AutoManageActiveCameraTarget(Pawn);
		EXPECT_EQ(Controller->GetViewTarget(), Controller) << "automatic management switched off";

		Controller->bAutoManageActiveCameraTarget = true;
		Controller->AutoManageActiveCameraTarget(Pawn);
		EXPECT_EQ(Controller->GetViewTarget(), Camera);
		// The time went from 3 to 0, the function from linear to cubic and the lock from true to
		// false: the engine's defaults, which cut to the camera at once. The exponent was not
		// altered above, so its check just confirms the default.
		const FViewTargetTransitionParams& Used = Controller->GetViewTargetTransitionParams();
		EXPECT_EQ(Used.BlendTime, 0.f);
		EXPECT_EQ(Used.BlendFunction, VTBlend_Cubic);
		EXPECT_EQ(Used.BlendExp, 2.f);
		EXPECT_FALSE(Used.bLockOutgoing);
	}
	{
		FPlayerSession Session;
		FLocalMachine Remote;
		AKestrunePlayerController* Controller = Session.Join(TEXT("Ada"), &Remote);
		ASSERT_NE(Controller, nullptr);
		Session.Tick(3);
		AKestrunePlayerController* Copy = Session.ReplicaOf<AKestrunePlayerController>(Controller, 0);
		ASSERT_NE(Copy, nullptr);
		// Spawned in the client's own world, so the server knows nothing of it and cannot be the
		// one to move the view there.
		ACameraActor* Camera = Session.Client(0)->SpawnActor<ACameraActor>();
		Camera->AutoActivateForPlayer = EAutoReceiveInput::Player0;
		// Without this the last check would prove little: the view would stay put as well if no
		// camera were found.
		ASSERT_EQ(Copy->GetAutoActivateCameraForPlayer(), Camera) << "the client's player would have this camera";
		AActor* Before = Copy->GetViewTarget();
		// The same call moved the view on the authority above; here the controller is a client's
		// copy and must leave its target alone.
		Copy->AutoManageActiveCameraTarget(nullptr);
		EXPECT_EQ(Copy->GetViewTarget(), Before) << "a client changes nothing";
	}
}

TEST(KestrunePlayerController, TheMouseCursorGoesWithTheUIInputMode)
{
	FTestWorld World;
	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	APawn* Pawn = World->SpawnActor<APawn>();
	ASSERT_TRUE(Controller && Pawn);
	Controller->ToggleShowMouseCursor(true);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	EXPECT_EQ(Controller->GetInputMode(), EInputMode::GameAndUI);
	// Switching off has to undo both parts, the cursor and the input mode. It also gives the
	// library call below a known state to change.
	Controller->ToggleShowMouseCursor(false);
	EXPECT_FALSE(Controller->ShouldShowMouseCursor());
	EXPECT_EQ(Controller->GetInputMode(), EInputMode::GameOnly);

	// Through the player library: the pawn's game controller, and only that.
	Controller->Possess(Pawn);
	// Only the pawn is passed in; the library finds the controller through it, so the possession
	// above has to come first.
	UKestrunePlayerFunctionLibrary::ToggleShowMouseCursor(Pawn, true, TEXT("test"));
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	EXPECT_EQ(Controller->GetInputMode(), EInputMode::GameAndUI);

	APlayerController* EngineController = World->SpawnActor<APlayerController>();
	APawn* OtherPawn = World->SpawnActor<APawn>();
	EngineController->Possess(OtherPawn);
	// The pawn does have a controller, but of the engine's base class. The call changes neither
	// its cursor nor its input mode, and it does not fail.
	UKestrunePlayerFunctionLibrary::ToggleShowMouseCursor(OtherPawn, true, TEXT("test"));
	EXPECT_FALSE(EngineController->ShouldShowMouseCursor()) << "not a game player controller";
	EXPECT_EQ(EngineController->GetInputMode(), EInputMode::GameOnly);
}
