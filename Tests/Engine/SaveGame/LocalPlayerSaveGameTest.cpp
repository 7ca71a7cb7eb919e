// Save games of one local player: load or create, versions, user slots, asynchronous load and save.
#include "Core/Async/GameThreadQueue.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Engine/EngineTestHelpers.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/SaveGame/GameplayStatics.h"
#include "Engine/SaveGame/LocalPlayerSaveGame.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Checks that a save object tied to a local player starts from defaults or is filled from its
// slot, and that it can be saved at once or in the background. The save class logs its hook calls
// in a list, which lets a test tell a reset from a load. The fixture makes two players with
// controller ids 0 and 1 and pumps the game-thread queue by hand, since no engine tick runs here.
// A test that starts asynchronous work must therefore drain the queue before it looks at the
// outcome.
class ULocalSaveTestSettings : public ULocalPlayerSaveGame
{
	// Pending is transient and stays out of the slot. Hooks is not listed at all, so a loaded
	// object starts with an empty log of its own.
	KCLASS(ULocalSaveTestSettings, ULocalPlayerSaveGame, KPROPERTY(Sensitivity), KPROPERTY(bSubtitles), KPROPERTY(Pending, CPF_Transient))
public:
	float Sensitivity = 1.0f;
	bool bSubtitles = false;
	FString Pending;

	int32 GetLatestDataVersion() const override { return 1; }
	void ResetToDefault() override
	{
		Hooks.push_back("reset");
		// The member initialiser is false, so a true value proves that the reset ran and not just
		// the constructor.
		bSubtitles = true;
	}
	// The version is read inside the hook, so the entry "loaded:1" also shows that it was set
	// before the hook ran.
	void HandlePostLoad() override { Hooks.push_back("loaded:" + std::to_string(GetSavedDataVersion())); }
	void HandlePostSave(bool bSuccess) override { Hooks.push_back(bSuccess ? "saved" : "save-failed"); }
	std::vector<std::string> Hooks;
};

// Another class in the same slot family.
class ULocalSaveTestOther : public ULocalPlayerSaveGame
{
	KCLASS(ULocalSaveTestOther, ULocalPlayerSaveGame)
};

namespace
{
	class LocalPlayerSaveGameTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Both class objects are requested up front so that they exist before a test reads a
			// slot that names its class.
			ULocalSaveTestSettings::StaticClass();
			ULocalSaveTestOther::StaticClass();
			FirstPlayer = NewObject<ULocalPlayer>();
			// The controller id picks the user's slot: id 0 goes with user index 0 in the path
			// lookup below, and id 1 is reported back as the platform user index.
			FirstPlayer->SetControllerId(0);
			SecondPlayer = NewObject<ULocalPlayer>();
			SecondPlayer->SetControllerId(1);
		}
		void TearDown() override
		{
			// The condition is never true, so all 20 attempts run. Leftover tasks get their chance
			// while the players are still alive.
			DrainUntil([] { return false; }, 20);
			FirstPlayer->MarkAsGarbage();
			SecondPlayer->MarkAsGarbage();
			CollectGarbage();
		}

		// Runs the game-thread queue (the engine tick's job) until Done or the attempts run out.
		static bool DrainUntil(const std::function<bool()>& Done, int32 Attempts = 2000)
		{
			// 2000 attempts with a sleep of one millisecond each give background work at least
			// about two seconds. The queue is processed before Done is asked, so a task that is
			// already waiting counts without any sleep.
			for (int32 Attempt = 0; Attempt < Attempts; ++Attempt)
			{
				FGameThreadTaskQueue::Get().ProcessTasks();
				if (Done())
				{
					return true;
				}
				FPlatformProcess::Sleep(0.001f);
			}
			return false;
		}

		static ULocalSaveTestSettings* LoadOrCreate(const ULocalPlayer* Player, const FString& Slot = TEXT("SharedGameSettings"))
		{
			// The cast passes a null result through, so a refused request still reaches the caller
			// as null.
			return Cast<ULocalSaveTestSettings>(
				ULocalPlayerSaveGame::LoadOrCreateSaveGameForLocalPlayer(ULocalSaveTestSettings::StaticClass(), Player, Slot));
		}

		// As a member, the project folder is set up before SetUp and torn down after TearDown, so
		// it outlasts the final drain and collection.
		EngineTest::FTempProject Project;
		ULocalPlayer* FirstPlayer = nullptr;
		ULocalPlayer* SecondPlayer = nullptr;
	};
}

TEST_F(LocalPlayerSaveGameTest, AnEmptySlotGivesDefaultsAndASavedOneLoadsWithItsVersion)
{
	ULocalSaveTestSettings* Fresh = LoadOrCreate(FirstPlayer);
	ASSERT_NE(Fresh, nullptr);
	EXPECT_FALSE(Fresh->WasLoaded());
	EXPECT_EQ(Fresh->GetSavedDataVersion(), ULocalPlayerSaveGame::InvalidDataVersion);
	// The list is compared as a whole, which also rules out a "loaded" entry on a fresh object.
	EXPECT_EQ(Fresh->Hooks, (std::vector<std::string>{"reset"}));
	EXPECT_EQ(Fresh->GetLocalPlayer(), FirstPlayer);
	EXPECT_EQ(Fresh->GetSaveSlotName(), TEXT("SharedGameSettings"));
	EXPECT_TRUE(Fresh->bSubtitles);

	Fresh->Sensitivity = 0.4f;
	// Pending is filled before saving so that its emptiness after the load shows it was skipped.
	Fresh->Pending = TEXT("fr");
	ASSERT_TRUE(Fresh->SaveGameToSlotForLocalPlayer());
	EXPECT_EQ(Fresh->Hooks.back(), "saved");

	ULocalSaveTestSettings* Loaded = LoadOrCreate(FirstPlayer);
	ASSERT_NE(Loaded, nullptr);
	EXPECT_TRUE(Loaded->WasLoaded());
	EXPECT_EQ(Loaded->GetSavedDataVersion(), 1);
	// A successful load runs only the load hook; the defaults are not reset first.
	EXPECT_EQ(Loaded->Hooks, (std::vector<std::string>{"loaded:1"}));
	EXPECT_FLOAT_EQ(Loaded->Sensitivity, 0.4f);
	EXPECT_TRUE(Loaded->Pending.IsEmpty());
	EXPECT_EQ(Loaded->GetLocalPlayer(), FirstPlayer);

	// The other player's slot is his own.
	ULocalSaveTestSettings* Other = LoadOrCreate(SecondPlayer);
	ASSERT_NE(Other, nullptr);
	// The slot name is the same as before, so only the user index can keep this player from
	// finding the first one's save.
	EXPECT_FALSE(Other->WasLoaded());
	EXPECT_EQ(Other->GetPlatformUserIndex(), 1);
}

TEST_F(LocalPlayerSaveGameTest, DamagedOrForeignSlotsStartFromDefaultsAndBadRequestsAreRefused)
{
	ULocalSaveTestSettings* Settings = LoadOrCreate(FirstPlayer);
	// 3 differs from the default of 1, so the check after the damage shows that no value leaked
	// out of the broken file.
	Settings->Sensitivity = 3.f;
	ASSERT_TRUE(Settings->SaveGameToSlotForLocalPlayer());
	FString Path;
	ASSERT_TRUE(UGameplayStatics::GetSaveGameSlotPath(TEXT("SharedGameSettings"), 0, Path));
	TArray<uint8> Bytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Path));
	// Losing one byte leaves the payload shorter than its header says, which is reported as
	// truncated.
	Bytes.SetNum(Bytes.Num() - 1);
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Path));
	{
		FScopedLogCapture Capture;
		ULocalSaveTestSettings* Reloaded = LoadOrCreate(FirstPlayer);
		ASSERT_NE(Reloaded, nullptr);
		EXPECT_FALSE(Reloaded->WasLoaded());
		EXPECT_FLOAT_EQ(Reloaded->Sensitivity, 1.f);
		EXPECT_TRUE(Capture.Contains(TEXT("truncated")));
	}

	// A slot written by another class.
	ULocalPlayerSaveGame* Foreign =
		ULocalPlayerSaveGame::CreateNewSaveGameForLocalPlayer(ULocalSaveTestOther::StaticClass(), FirstPlayer, TEXT("Shared"));
	// This writes under the same name and user that the next load asks for, so the file itself is
	// intact and only its class differs.
	ASSERT_TRUE(Foreign->SaveGameToSlotForLocalPlayer());
	{
		FScopedLogCapture Capture;
		ULocalSaveTestSettings* Mine = LoadOrCreate(FirstPlayer, TEXT("Shared"));
		ASSERT_NE(Mine, nullptr);
		EXPECT_FALSE(Mine->WasLoaded());
		EXPECT_TRUE(Capture.Contains(TEXT("LocalSaveTestOther")));
	}

	FScopedLogCapture Capture;
	// A bad name yields null, unlike a damaged slot, which still yields a usable object with
	// defaults.
	EXPECT_EQ(LoadOrCreate(FirstPlayer, TEXT("../Shared")), nullptr);
	EXPECT_EQ(ULocalPlayerSaveGame::LoadOrCreateSaveGameForLocalPlayer(nullptr, FirstPlayer, TEXT("Slot")), nullptr);
	EXPECT_EQ(ULocalPlayerSaveGame::LoadOrCreateSaveGameForLocalPlayer(ULocalPlayerSaveGame::StaticClass(), FirstPlayer, TEXT("a/b")), nullptr);
	// The asynchronous form reports a refusal through its return value; the delegate passed here
	// is unbound.
	EXPECT_FALSE(ULocalPlayerSaveGame::AsyncLoadOrCreateSaveGameForLocalPlayer(
		ULocalSaveTestSettings::StaticClass(), FirstPlayer, TEXT(".."), FOnLocalPlayerSaveGameLoadedNative()));
}

TEST_F(LocalPlayerSaveGameTest, AsynchronousSavesLandInOrderAndLoadsFinishOnTheGameThread)
{
	ULocalSaveTestSettings* Settings = LoadOrCreate(FirstPlayer);
	for (int32 Index = 1; Index <= 5; ++Index)
	{
		Settings->Sensitivity = float(Index);
		// Nothing is drained between the calls, so five saves are outstanding together. The values
		// 1 to 5 let the file tell which save landed last.
		Settings->AsyncSaveGameToSlotForLocalPlayer();
	}
	// The count is still 5 because completions are only counted off once the game-thread queue is
	// processed.
	EXPECT_EQ(Settings->GetNumPendingSaves(), 5);
	ASSERT_TRUE(DrainUntil([Settings] { return Settings->GetNumPendingSaves() == 0; }));
	EXPECT_EQ(std::count(Settings->Hooks.begin(), Settings->Hooks.end(), "saved"), 5);

	ULocalPlayerSaveGame* Received = nullptr;
	int32 Calls = 0;
	FOnLocalPlayerSaveGameLoadedNative OnLoaded;
	// The lambda holds references to locals of this test, so each load must be drained before the
	// test ends. The same delegate serves both loads.
	OnLoaded.BindLambda([&](ULocalPlayerSaveGame* SaveGame)
	{
		Received = SaveGame;
		++Calls;
	});
	ASSERT_TRUE(ULocalPlayerSaveGame::AsyncLoadOrCreateSaveGameForLocalPlayer(
		ULocalSaveTestSettings::StaticClass(), FirstPlayer, TEXT("SharedGameSettings"), OnLoaded));
	ASSERT_TRUE(DrainUntil([&] { return Calls > 0; }));
	EXPECT_EQ(Calls, 1);
	ULocalSaveTestSettings* Loaded = Cast<ULocalSaveTestSettings>(Received);
	ASSERT_NE(Loaded, nullptr);
	EXPECT_TRUE(Loaded->WasLoaded());
	// The last save started is the one on disk.
	EXPECT_FLOAT_EQ(Loaded->Sensitivity, 5.f);

	// An empty slot loads asynchronously as defaults.
	Calls = 0;
	// Calls had to go back to 0 first; with the old count of 1 the drain would stop on its first
	// attempt and Received would still be the earlier object.
	ASSERT_TRUE(ULocalPlayerSaveGame::AsyncLoadOrCreateSaveGameForLocalPlayer(
		ULocalSaveTestSettings::StaticClass(), SecondPlayer, TEXT("SharedGameSettings"), OnLoaded));
	ASSERT_TRUE(DrainUntil([&] { return Calls > 0; }));
	ASSERT_NE(Cast<ULocalSaveTestSettings>(Received), nullptr);
	EXPECT_FALSE(Received->WasLoaded());
	EXPECT_EQ(Received->GetLocalPlayer(), SecondPlayer);
}
