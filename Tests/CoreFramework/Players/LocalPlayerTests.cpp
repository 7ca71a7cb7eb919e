// The game's local player: its shared settings are loaded once from its own save slot and come back
// from the file; the machine's settings are the engine's game-user settings of the game's class; scripts
// hear of the player's controller.
#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "CoreFramework/Players/PlayerTestSupport.h"

#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/SaveGame/GameplayStatics.h"
#include "KestruneGame/Settings/KestruneSettingsLocal.h"
#include "KestruneGame/Settings/KestruneSettingsShared.h"

#include <gtest/gtest.h>

// Remembers the controllers it was told of.
class UPlayerTestLocalPlayer : public UKestruneLocalPlayer
{
	KCLASS(UPlayerTestLocalPlayer, UKestruneLocalPlayer)

public:
	// Counts repeated calls as well, so a controller announced twice would show up as two entries.
	TArray<APlayerController*> Received;
	void K2_PlayerControllerReceived(APlayerController* PlayerController) override { Received.Add(PlayerController); }
};

using PlayerTest::FLocalMachine;

TEST(KestruneLocalPlayer, SharedSettingsAreLoadedOnceAndReadBackFromThePlayersSaveFile)
{
	// The first local player (controller 0) of a machine saves under user index 0.
	UGameplayStatics::DeleteGameInSlot(TEXT("SharedGameSettings"), 0);
	// Declared outside the scope so the second machine's object can be compared with it. After the
	// first machine is gone only the address is used, never the object.
	UKestruneSettingsShared* First = nullptr;
	{
		FLocalMachine Machine;
		First = Machine.LocalPlayer->GetSharedSettings();
		ASSERT_NE(First, nullptr);
		EXPECT_EQ(Machine.LocalPlayer->GetSharedSettings(), First) << "loaded once";
		EXPECT_EQ(First->GetSaveSlotName(), FString(TEXT("SharedGameSettings")));
		EXPECT_EQ(First->GetLocalPlayer(), Machine.LocalPlayer);
		EXPECT_FALSE(First->WasLoaded()) << "nothing was saved yet";
		// Writes the file that the second block depends on; without it the settings there would
		// again be newly created.
		ASSERT_TRUE(First->SaveSettings());
		EXPECT_TRUE(UGameplayStatics::DoesSaveGameExist(TEXT("SharedGameSettings"), 0));
	}
	{
		// A new machine has a new local player with nothing cached, so its settings can only come
		// from the save file.
		FLocalMachine Machine;
		UKestruneSettingsShared* Again = Machine.LocalPlayer->GetSharedSettings();
		ASSERT_NE(Again, nullptr);
		EXPECT_NE(Again, First);
		EXPECT_TRUE(Again->WasLoaded()) << "read back from the save file";
		EXPECT_EQ(Again->GetSavedDataVersion(), Again->GetLatestDataVersion());
	}
	// Without a local player there is no one to load for: the result is null, not a default
	// object.
	EXPECT_EQ(UKestruneSettingsShared::LoadOrCreateSettings(nullptr), nullptr);
	UGameplayStatics::DeleteGameInSlot(TEXT("SharedGameSettings"), 0);
}

TEST(KestruneLocalPlayer, TheMachinesSettingsAreTheEnginesGameUserSettingsOfTheGamesClass)
{
	// A precondition: an engine left running by an earlier test would make the next check
	// meaningless.
	EXPECT_EQ(GEngine, nullptr);
	EXPECT_EQ(UKestruneLocalPlayer::GetLocalSettings(), nullptr) << "no engine";

	const TCHAR* const EngineSection = TEXT("/Script/Engine.Engine");
	FString Previous;
	// The configuration cache is shared by the whole process, so the old value is kept and put
	// back at the end.
	GConfig->GetString(EngineSection, TEXT("GameUserSettingsClassName"), Previous, GEngineIni);
	GConfig->SetString(EngineSection, TEXT("GameUserSettingsClassName"), TEXT("/Script/KestruneGame.KestruneSettingsLocal"), GEngineIni);
	{
		// Started only after the class name is configured, and gone again at the end of the scope,
		// before the old name returns.
		CoreFrameworkTest::FRunningEngine Engine;
		UKestruneSettingsLocal* Settings = UKestruneLocalPlayer::GetLocalSettings();
		ASSERT_NE(Settings, nullptr) << "the class is found by the name the configuration gives";
		// The same object, not merely the same class: the local player keeps no second copy of the
		// machine's settings.
		EXPECT_EQ(Settings, UGameUserSettings::GetGameUserSettings());
	}
	GConfig->SetString(EngineSection, TEXT("GameUserSettingsClassName"), *Previous, GEngineIni);
}

TEST(KestruneLocalPlayer, ScriptsHearOfThePlayersController)
{
	FTestWorld World;
	UPlayerTestLocalPlayer* LocalPlayer = NewObject<UPlayerTestLocalPlayer>();
	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	ASSERT_TRUE(LocalPlayer && Controller);
	// This one call both links the two objects and sends the script event, so no tick is needed
	// before the checks.
	Controller->SetPlayer(LocalPlayer);
	EXPECT_EQ(LocalPlayer->Received, TArray<APlayerController*>({Controller}));
	EXPECT_EQ(Controller->GetLocalPlayer(), LocalPlayer);
	LocalPlayer->MarkAsGarbage();
}
