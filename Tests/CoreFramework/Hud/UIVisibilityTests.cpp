// The player state's UI-visibility component: the console commands change the first player's visible
// UI tags through the real tag manager and broadcast each change; changes made on the server reach the
// owning client, which broadcasts them too.
#include "CoreFramework/Hud/HudTestSession.h"
#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/Player/KestrunePlayerState.h"
#include "KestruneGame/UI/Visibility/GX_UIVisibilityComponent.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Changes visible UI tags from two ends, by console lines run against a world and by a direct
	// call on a server's component, and reads the outcome from the component and from a listener
	// bound to its change delegate. The listener stores the whole container of each broadcast, so
	// a test can check how many changes were announced and what each one carried. It hears only
	// what comes after it is bound, so each test binds it before the first change. Tags are
	// registered before a command names them, because the tag manager reports an unknown name as
	// an error.
	class UVisibleTagsListener : public UObject
	{
		KCLASS(UVisibleTagsListener, UObject)

	public:
		TArray<FGameplayTagContainer> Broadcasts;
		void Record(const FGameplayTagContainer& Tags) { Broadcasts.Add(Tags); }
	};

	UVisibleTagsListener* Listen(UGX_UIVisibilityComponent* Component)
	{
		UVisibleTagsListener* Listener = NewObject<UVisibleTagsListener>(Component);
		Component->OnVisibleUIGameplayTagsChanged.AddDynamic(Listener, &UVisibleTagsListener::Record);
		return Listener;
	}

	// The result tells whether the console took the line, not whether any tag changed: a valid Add
	// still gives true when the first player has no component to change.
	bool RunCommand(const TCHAR* Line, UWorld* World)
	{
		return IConsoleManager::Get().ProcessUserConsoleInput(Line, World);
	}
}

TEST(UIVisibility, ConsoleCommandsAreRegisteredAsCheatsWithTheirHelp)
{
	for (const TCHAR* Name : {TEXT("GX.UI.VisibilitySubsystem.Add"), TEXT("GX.UI.VisibilitySubsystem.Remove")})
	{
		IConsoleObject* Command = IConsoleManager::Get().FindConsoleObject(Name);
		ASSERT_NE(Command, nullptr) << Name;
		EXPECT_NE(Command->AsCommand(), nullptr) << Name;
		EXPECT_TRUE(Command->TestFlags(ECVF_Cheat)) << Name;
		// Only the start of the help is fixed, the argument line with its line break; the text
		// after it may differ between the two commands.
		EXPECT_TRUE(FString(Command->GetHelp()).StartsWith(TEXT("Arguments: GameplayTag\n"))) << Name;
	}
}

TEST(UIVisibility, ConsoleCommandsChangeTheFirstPlayersVisibleUITags)
{
	const FGameplayTag Inventory = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Test.Inventory")));
	const FGameplayTag Map = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Test.Map")));
	FTestWorld World;
	// The game mode must be set before the controller is spawned, because the controller gets its
	// player state while spawning. Without this step it would be a plain one and the cast below
	// would give null.
	ASSERT_TRUE(World->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.KestruneGameMode"))));
	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	AKestrunePlayerState* State = Controller ? Cast<AKestrunePlayerState>(Controller->GetPlayerState()) : nullptr;
	ASSERT_NE(State, nullptr);
	UGX_UIVisibilityComponent* Visibility = State->GetUIVisibilityComponent();
	ASSERT_NE(Visibility, nullptr);
	EXPECT_EQ(Visibility->GetFName(), FName(TEXT("UIVisibilityComponent")));
	UVisibleTagsListener* Listener = Listen(Visibility);

	EXPECT_TRUE(RunCommand(TEXT("GX.UI.VisibilitySubsystem.Add UI.Test.Inventory"), World.Get()));
	EXPECT_TRUE(RunCommand(TEXT("GX.UI.VisibilitySubsystem.Add UI.Test.Map"), World.Get()));
	EXPECT_TRUE(Visibility->GetVisibleUIGameplayTags().HasTagExact(Inventory));
	EXPECT_TRUE(Visibility->GetVisibleUIGameplayTags().HasTagExact(Map));
	// Two adds give two broadcasts, and the second holds both tags: a broadcast carries the full
	// set after the change, not just the tag that was added.
	ASSERT_EQ(Listener->Broadcasts.Num(), 2);
	EXPECT_EQ(Listener->Broadcasts[1], Visibility->GetVisibleUIGameplayTags());

	EXPECT_TRUE(RunCommand(TEXT("GX.UI.VisibilitySubsystem.Remove UI.Test.Inventory"), World.Get()));
	EXPECT_FALSE(Visibility->GetVisibleUIGameplayTags().HasTagExact(Inventory));
	EXPECT_TRUE(Visibility->GetVisibleUIGameplayTags().HasTagExact(Map));
	ASSERT_EQ(Listener->Broadcasts.Num(), 3);
	// Two adds and one removal leave one tag, and the third broadcast shows that same reduced set.
	EXPECT_EQ(Listener->Broadcasts[2].Num(), 1);

	// A name that is not a registered tag is reported by the tag manager and changes nothing; no
	// argument or no world does nothing at all.
	FScopedLogCapture Capture(false);
	RunCommand(TEXT("GX.UI.VisibilitySubsystem.Add UI.Test.NotATag"), World.Get());
	EXPECT_EQ(Capture.Count(FName(TEXT("LogGameplayTags")), ELogVerbosity::Error, TEXT("UI.Test.NotATag")), 1);
	RunCommand(TEXT("GX.UI.VisibilitySubsystem.Add"), World.Get());
	RunCommand(TEXT("GX.UI.VisibilitySubsystem.Remove UI.Test.Map"), nullptr);
	// Still three broadcasts and one tag after the three lines above. The map tag survives because
	// its removal was run without a world.
	EXPECT_EQ(Listener->Broadcasts.Num(), 3);
	EXPECT_EQ(Visibility->GetVisibleUIGameplayTags().Num(), 1);
}

TEST(UIVisibility, ConsoleCommandsNeedAKestrunePlayerStateOnTheFirstPlayer)
{
	// The tag is registered here so that the command cannot stop at an unknown name; the outcome
	// then depends on the player state alone.
	UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Test.Inventory")));
	FTestWorld World;
	APlayerController* Plain = World->SpawnActor<APlayerController>();
	// No game mode is set in this world, so the controller's player state is not the game's own
	// class. The test needs that and checks it first.
	ASSERT_TRUE(Plain && Plain->GetPlayerState() && !Cast<AKestrunePlayerState>(Plain->GetPlayerState()));
	// A Kestrune player state that belongs to no first player is left alone.
	AKestrunePlayerState* Unowned = World->SpawnActor<AKestrunePlayerState>();
	ASSERT_NE(Unowned, nullptr);
	EXPECT_TRUE(RunCommand(TEXT("GX.UI.VisibilitySubsystem.Add UI.Test.Inventory"), World.Get()));
	EXPECT_EQ(Unowned->GetUIVisibilityComponent()->GetVisibleUIGameplayTags().Num(), 0);
}

TEST(UIVisibility, VisibleTagsReplicateToTheOwningClientAndAreBroadcastThere)
{
	const FGameplayTag Inventory = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Test.Inventory")));
	HudTest::FListenServerWithClient Session;
	ASSERT_NE(Session.RemoteController, nullptr);
	Session.Tick(3);
	AKestrunePlayerState* ServerState = Cast<AKestrunePlayerState>(Session.RemoteController->GetPlayerState());
	ASSERT_NE(ServerState, nullptr);
	// The client has its own copy of the component, and the listener goes on that copy, so a
	// broadcast on the server's component cannot be mistaken for one on the client.
	UGX_UIVisibilityComponent* ClientVisibility = Session.ReplicaOf<UGX_UIVisibilityComponent>(ServerState->GetUIVisibilityComponent());
	ASSERT_NE(ClientVisibility, nullptr);
	UVisibleTagsListener* ClientListener = Listen(ClientVisibility);

	ServerState->GetUIVisibilityComponent()->AddVisibleUIGameplayTag(Inventory);
	// The player state replicates once a second.
	Session.Tick(40);
	EXPECT_TRUE(ClientVisibility->GetVisibleUIGameplayTags().HasTagExact(Inventory));
	// One change on the server must give exactly one broadcast on the client, however many ticks
	// pass afterwards.
	ASSERT_EQ(ClientListener->Broadcasts.Num(), 1);
	EXPECT_TRUE(ClientListener->Broadcasts[0].HasTagExact(Inventory));
}
