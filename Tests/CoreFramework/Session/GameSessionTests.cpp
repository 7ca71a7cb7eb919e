// The game instance's session hosting, the mutators and their sync actor, and the game mode:
// match start, autosave and a player's save.
#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/GameMapLoader.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/SaveGame/SaveGameFile.h"
#include "Engine/World/World.h"
#include "GXPlayerStart/GX_PlayerStartSubsystem.h"
#include "KestruneGame/Core/GX_MutatorSubsystem.h"
#include "KestruneGame/Core/GX_MutatorSyncActor.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/Core/KestruneGameMode.h"
#include "KestruneGame/Core/KestruneWorldSettings.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/Player/KestrunePlayerState.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "CoreFramework/Session/FrameworkEngine.h"
#include "GXWorldSeed/GXWorldSeed.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "TestSupport/TestWorld.h"
#include "Online/CommonSession/CommonSessionSubsystem.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"
#include "ZAZoraDoru/Save/GX_LevelSaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveRecord.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/PlayerState.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using CoreFrameworkTest::FFrameworkEngine;

namespace
{
	// Prints as "Map:Desert". It differs from the default lobby map "Map:Sandbox", so a test can
	// tell the map that was stored from the map that was opened.
	const FPrimaryAssetId DesertMap(FPrimaryAssetType(FName(TEXT("Map"))), FName(TEXT("Desert")));

	// A server world and client worlds joined by the loopback net driver.
	class FLoopbackSession
	{
	public:
		// A session starts with one client, which has index 0.
		FLoopbackSession() : Network(Server.Get(), NM_ListenServer) { AddClient(); }
		// Returns the index that ReplicaOf expects. It may be called after the session has ticked,
		// which is how a test makes a late joiner.
		int32 AddClient()
		{
			Clients.push_back(std::make_unique<FTestWorld>());
			Network.AddClient(Clients.back()->Get());
			return int32(Clients.size()) - 1;
		}
		void Tick(int32 Frames)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Network.Tick(1.f / 30.f);
			}
		}
		// Finds a client's copy of a server object by asking the server driver for the object's
		// net id and looking that id up in the client's driver. The result is null when the object
		// has no net id yet (0), when the client has no driver, or when the copy is not a T.
		template <typename T>
		T* ReplicaOf(const UObject* ServerObject, int32 ClientIndex) const
		{
			const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(ServerObject);
			UNetDriver* ClientDriver = Network.GetClientDriver(Clients[size_t(ClientIndex)]->Get());
			return NetId != 0 && ClientDriver ? Cast<T>(ClientDriver->GetObjectForNetId(NetId)) : nullptr;
		}

		// Members are built in this order and destroyed in reverse. Network takes the server world
		// in its constructor and is given the client worlds later, so it has to stay the last
		// member: it is built after the worlds and goes before them.
		FTestWorld Server;
		// Held by pointer so that a test world keeps its address when the vector grows.
		std::vector<std::unique_ptr<FTestWorld>> Clients;
		FLoopbackNetwork Network;
	};

	// Leaves out actors that are still listed but already on their way to destruction, so the
	// result counts live sync actors.
	int32 CountMutatorActors(UWorld* World)
	{
		int32 Count = 0;
		for (AActor* Actor : World->GetActorList())
		{
			Count += (IsValid(Actor) && !Actor->IsActorBeingDestroyed() && Actor->IsA<AGX_MutatorSyncActor>()) ? 1 : 0;
		}
		return Count;
	}

	// Builds the expected travel options from literal pairs; if a key is given twice, the later
	// value wins.
	TMap<FString, FString> Options(std::initializer_list<std::pair<const TCHAR*, const TCHAR*>> Pairs)
	{
		TMap<FString, FString> Result;
		for (const auto& Pair : Pairs)
		{
			Result.Add(Pair.first, Pair.second);
		}
		return Result;
	}
}

// Both ways of hosting store the chosen map (Desert) and seed (42) during the call, while the
// request itself opens the lobby map (Sandbox). They differ in their options: with a lobby the
// mode is "Lobby" and "newgame" is added, without one the mode is "InGame" alone.
TEST(KestruneGameInstance, HostingStoresMapAndSeedAndOpensTheLobbyMapWithTheModesOptions)
{
	struct FRow
	{
		const char* Label;
		bool bLobby;
		TMap<FString, FString> Expected;
	};
	const FRow Rows[] = {
		{"with lobby", true, Options({{TEXT("game"), TEXT("Lobby")}, {TEXT("newgame"), TEXT("true")}})},
		{"without lobby", false, Options({{TEXT("game"), TEXT("InGame")}})},
	};
	for (const FRow& Row : Rows)
	{
		SCOPED_TRACE(Row.Label);
		// A new engine for each row, so the second row cannot pass on a map or seed that the first
		// one stored.
		FFrameworkEngine Engine;
		UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
		ASSERT_NE(GameInstance, nullptr);
		ASSERT_EQ(GameInstance->GetLobbyMap().ToString(), FString(TEXT("Map:Sandbox")));
		UCommonSession_HostSessionRequest* Request = Row.bLobby ? GameInstance->HostGameWithLobby(nullptr, DesertMap, 42)
																: GameInstance->HostGameNoLobby(nullptr, DesertMap, 42);
		ASSERT_NE(Request, nullptr);
		EXPECT_EQ(GameInstance->GetCurrentMap(), DesertMap);
		EXPECT_EQ(GameInstance->GetCurrentSeed(), 42);
		EXPECT_EQ(Request->MapID, GameInstance->GetLobbyMap());
		// With equal counts, finding each expected pair below also proves that the request carries
		// no further options.
		EXPECT_EQ(Request->ExtraArgs.Num(), Row.Expected.Num());
		for (const auto& Pair : Row.Expected)
		{
			const FString* Value = Request->ExtraArgs.Find(Pair.Key);
			ASSERT_NE(Value, nullptr) << *Pair.Key;
			EXPECT_EQ(*Value, Pair.Value);
		}
		EXPECT_EQ(Request->ModeNameForAdvertisement, FString(TEXT("Sandbox")));
		EXPECT_EQ(Request->OnlineMode, ECommonSessionOnlineMode::Online);
		EXPECT_TRUE(Request->bUseLobbies);
		EXPECT_EQ(Request->MaxPlayerCount, 8);

		// The session layer answers on a later frame and travels to the lobby map.
		UWorld* Hosted = Engine.TickUntilWorldChanges(Engine.GetWorld());
		ASSERT_NE(Hosted, nullptr);
		EXPECT_EQ(Hosted->GetName(), FString(TEXT("Sandbox")));
		EXPECT_TRUE(Cast<AKestruneGameMode>(Hosted->GetAuthGameMode()) != nullptr);
	}
}

// Hosts twice without a tick in between, so the second call comes while the first is still
// unanswered. One completion must leave the event without handlers, and the seed of the later call
// (2) is the one that stays.
TEST(KestruneGameInstance, EachCompletionRemovesTheHandlerThatTwoHostingsBoundOnce)
{
	FFrameworkEngine Engine;
	UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
	UCommonSessionSubsystem* Sessions = GameInstance->GetSubsystem<UCommonSessionSubsystem>();
	ASSERT_NE(Sessions, nullptr);
	GameInstance->HostGameNoLobby(nullptr, DesertMap, 1);
	GameInstance->HostGameNoLobby(nullptr, DesertMap, 2);
	EXPECT_TRUE(Sessions->OnCreateSessionCompleteEvent.IsBound());
	ASSERT_NE(Engine.TickUntilWorldChanges(Engine.GetWorld()), nullptr);
	EXPECT_FALSE(Sessions->OnCreateSessionCompleteEvent.IsBound());
	EXPECT_EQ(GameInstance->GetCurrentSeed(), 2);

	// A later hosting binds it again, and its completion removes it again (on another map: the
	// current one stays until the new one is made).
	UWorld* Current = Engine.GetWorld();
	// Hosting opens the lobby map, so this line is what sends the next hosting to another world;
	// the map argument of HostGameNoLobby only sets the current map.
	GameInstance->SetLobbyMap(DesertMap);
	GameInstance->HostGameNoLobby(nullptr, DesertMap, 3);
	EXPECT_TRUE(Sessions->OnCreateSessionCompleteEvent.IsBound());
	Engine.TickUntilWorldChanges(Current);
	EXPECT_FALSE(Sessions->OnCreateSessionCompleteEvent.IsBound());
}

// A hosting that fails must report one error through the game instance's log and remove its
// completion handler as a successful one does. The map and seed of the attempt are kept, not
// rolled back.
TEST(KestruneGameInstance, AFailedHostingIsShownAsAnErrorMessageAndKeepsTheAttemptsMapAndSeed)
{
	FFrameworkEngine Engine;
	UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
	// An empty lobby map makes the request fail while the map argument, DesertMap, stays valid; so
	// the checks below can tell the stored map from the one that could not be opened.
	GameInstance->SetLobbyMap(FPrimaryAssetId());
	FScopedLogCapture Capture(false);
	GameInstance->HostGameWithLobby(nullptr, DesertMap, 7);
	// The failure is awaited with a fixed number of ticks, because no new world appears that
	// TickUntilWorldChanges could detect.
	Engine.Tick(3);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogCommonGameInstance")), ELogVerbosity::Error, TEXT("Error: ")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogCommonGameInstance")), ELogVerbosity::Error, TEXT("(SystemMessage.Error)")), 1);
	EXPECT_EQ(GameInstance->GetCurrentMap(), DesertMap);
	EXPECT_EQ(GameInstance->GetCurrentSeed(), 7);
	EXPECT_FALSE(GameInstance->GetSubsystem<UCommonSessionSubsystem>()->OnCreateSessionCompleteEvent.IsBound());
}

// The travel URL is the asset name without its type, so "Map:Desert" gives "Desert"; a mode is
// appended as "?game=X", and an empty mode adds nothing.
TEST(KestruneGameInstance, ServerTravelGoesToTheAssetNameWithTheGameOption)
{
	EXPECT_EQ(UKestruneGameInstance::MakeTravelURL(DesertMap, FString()), FString(TEXT("Desert")));
	EXPECT_EQ(UKestruneGameInstance::MakeTravelURL(DesertMap, TEXT("X")), FString(TEXT("Desert?game=X")));

	FFrameworkEngine Engine;
	UWorld* Hosted = Engine.HostNewGame(5);
	ASSERT_NE(Hosted, nullptr);
	Engine.GetGameInstance()->ServerTravel(DesertMap, TEXT("InGame"));
	// Checked before any tick: the current map is stored by the call itself, while the world
	// changes on a later frame.
	EXPECT_EQ(Engine.GetGameInstance()->GetCurrentMap(), DesertMap);
	UWorld* Travelled = Engine.TickUntilWorldChanges(Hosted);
	ASSERT_NE(Travelled, nullptr);
	EXPECT_EQ(Travelled->GetName(), FString(TEXT("Desert")));
	// The seed outlives the travel.
	EXPECT_EQ(Engine.GetGameInstance()->GetCurrentSeed(), 5);
}

// Runs the same map and mode through the check and through the URL builder, which must agree: a
// refused pair gives an error text and an empty URL, an accepted pair gives no error and a usable
// URL. Afterwards a refused ServerTravel is tried on a hosted game.
TEST(KestruneGameInstance, TravelNamesThatWouldChangeTheURLAreRefused)
{
	// Builds the id from its type and name directly, so that a name can hold characters such as
	// "?", "#" or ":".
	const auto MapNamed = [](const TCHAR* Name) { return FPrimaryAssetId(FPrimaryAssetType(FName(TEXT("Map"))), FName(Name)); };
	struct FCase
	{
		const char* Label;
		FPrimaryAssetId Map;
		const TCHAR* Mode;
		const TCHAR* URL; // empty: refused
	};
	// A slash alone is no ground for refusal: the package path "/Game/Maps/Desert" passes, but
	// "localhost/Desert" does not, since its first part reads as a host. "?" and "#" are refused
	// in the map as well as in the mode, because they begin an option or a portal in a URL.
	const FCase Cases[] = {
		{"plain", MapNamed(TEXT("Desert")), TEXT("Lobby"), TEXT("Desert?game=Lobby")},
		{"package path", MapNamed(TEXT("/Game/Maps/Desert")), TEXT(""), TEXT("/Game/Maps/Desert")},
		{"options in the mode", MapNamed(TEXT("Desert")), TEXT("Lobby?listen?MaxPlayers=64"), TEXT("")},
		{"portal in the mode", MapNamed(TEXT("Desert")), TEXT("Lobby#Cave"), TEXT("")},
		{"options in the map", MapNamed(TEXT("Desert?game=Other")), TEXT(""), TEXT("")},
		{"portal in the map", MapNamed(TEXT("Desert#Cave")), TEXT("Lobby"), TEXT("")},
		{"host in the map", MapNamed(TEXT("127.0.0.1:7777")), TEXT(""), TEXT("")},
		{"host and map", MapNamed(TEXT("localhost/Desert")), TEXT(""), TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FString Error;
		const bool bAccepted = UKestruneGameInstance::CanTravelWith(Case.Map, Case.Mode, &Error);
		// Whether a case should pass follows from its URL column. For "portal in the mode" that
		// column is empty, so its length is 0 and bAccepted, the error text and the URL are all
		// checked for a refusal.
		EXPECT_EQ(bAccepted, FString(Case.URL).Len() > 0);
		EXPECT_EQ(Error.IsEmpty(), bAccepted);
		EXPECT_EQ(UKestruneGameInstance::MakeTravelURL(Case.Map, Case.Mode), FString(Case.URL));
	}

	// A refused travel leaves the server where it is and keeps the current map.
	FFrameworkEngine Engine;
	UWorld* Hosted = Engine.HostNewGame(5);
	ASSERT_NE(Hosted, nullptr);
	UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
	// Read after hosting, when the current map is Sandbox; a refused travel to Desert would show
	// here if it stored its map before the check.
	const FPrimaryAssetId Before = GameInstance->GetCurrentMap();
	FScopedLogCapture Capture(false);
	GameInstance->ServerTravel(DesertMap, TEXT("Lobby?listen?MaxPlayers=64"));
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("ServerTravel refused: ")), 1);
	EXPECT_EQ(GameInstance->GetCurrentMap(), Before);
	// Null is the wanted result here: ten frames pass and the world is still the hosted one.
	EXPECT_EQ(Engine.TickUntilWorldChanges(Hosted, 10), nullptr);
	EXPECT_EQ(Engine.GetWorld(), Hosted);
}

// A visible loading screen sets the console variable to 50 and hiding it sets 5, which is the
// factor of ten. The handler is called directly, so no loading screen has to be shown.
TEST(KestruneGameInstance, TheLoadingScreenGivesWorldGenerationTenTimesTheFrameBudget)
{
	FFrameworkEngine Engine;
	IConsoleVariable* FrameTime = IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"));
	ASSERT_NE(FrameTime, nullptr);
	Engine.GetGameInstance()->OnLoadingScreenVisibilityChanged(true);
	EXPECT_FLOAT_EQ(FrameTime->GetFloat(), 50.f);
	Engine.GetGameInstance()->OnLoadingScreenVisibilityChanged(false);
	EXPECT_FLOAT_EQ(FrameTime->GetFloat(), 5.f);
}

// Works in two phases. A first engine hosts a game and writes its autosave; a second engine then
// hosts from that slot and must take over the map, the seed and the loaded save object. The bad
// slot names at the end must leave that state alone.
TEST(KestruneGameInstance, HostingFromASaveUsesItsMapAndSeedAndABadSlotHostsNothing)
{
	// Declared outside the block because the slot name is all that the second phase takes from the
	// first; the first engine has to be gone before the second is built.
	FString SlotName;
	{
		FFrameworkEngine Engine;
		ASSERT_NE(Engine.HostNewGame(4242), nullptr);
		AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(Engine.GetWorld()->GetAuthGameMode());
		ASSERT_NE(GameMode, nullptr);
		// The global world seed is set by hand to the hosted seed, so that both agree when the
		// save is written.
		GGX_WorldSeed = 4242;
		// Has to come before Save, because it creates the save object that the next lines use.
		GameMode->StartAutoSave();
		ASSERT_TRUE(GameMode->GetAutoSaveSaveLoadObject()->Save(true));
		SlotName = GameMode->GetAutoSaveSaveLoadObject()->GetSaveName();
	}
	FFrameworkEngine Engine;
	// This game instance has hosted nothing yet, so the map and seed checked below are the result
	// of HostGameFromSave.
	UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
	UCommonSession_HostSessionRequest* Request = GameInstance->HostGameFromSave(nullptr, SlotName);
	ASSERT_NE(Request, nullptr);
	EXPECT_EQ(GameInstance->GetCurrentSeed(), 4242);
	EXPECT_EQ(GameInstance->GetCurrentMap().ToString(), FString(TEXT("Map:Sandbox")));
	// "newgame" is the option that hosting with a lobby adds, so a game from a save is expected to
	// carry it too.
	EXPECT_EQ(Request->ExtraArgs.FindRef(TEXT("newgame")), FString(TEXT("true")));
	UGX_SaveSubsystem* Saves = GameInstance->GetSubsystem<UGX_SaveSubsystem>();
	ASSERT_NE(Saves->GetOutermostSaveGameObject(), nullptr);
	EXPECT_EQ(Saves->GetOutermostSaveGameObject()->GetSaveName(), SlotName);
	// The game mode of the hosted map autosaves into the loaded object instead of a new one.
	ASSERT_NE(Engine.TickUntilWorldChanges(Engine.GetWorld()), nullptr);
	AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(Engine.GetWorld()->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	GameMode->StartAutoSave();
	EXPECT_EQ(GameMode->GetAutoSaveSaveLoadObject(), Saves->GetOutermostSaveGameObject());

	// A name with parent directory steps, a name without a save and an empty name must all end the
	// same way: no request, nothing pending, one error. The seed stays at 4242 from the good slot,
	// so a refusal does not overwrite the current game.
	for (const TCHAR* BadSlot : {TEXT("../../etc/passwd"), TEXT("NoSuchSave"), TEXT("")})
	{
		SCOPED_TRACE(BadSlot);
		FScopedLogCapture Capture(false);
		UCommonSession_HostSessionRequest* Refused = GameInstance->HostGameFromSave(nullptr, BadSlot);
		EXPECT_EQ(Refused, nullptr);
		EXPECT_FALSE(GameInstance->GetSubsystem<UCommonSessionSubsystem>()->IsHostingPending());
		EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error, TEXT("HostGameFromSave: the save")), 1);
		EXPECT_EQ(GameInstance->GetCurrentSeed(), 4242);
	}
}

// Writes a real save, swaps the map name in its text for one that must be refused, and hosts from
// it. Editing the file keeps the rest of the record as the game wrote it, so the map is the one
// thing that can cause the refusal.
TEST(KestruneGameInstance, ASaveNamingAMapThatIsNotTheGamesHostsNothing)
{
	FString SlotName;
	FString FilePath;
	{
		FFrameworkEngine Engine;
		ASSERT_NE(Engine.HostNewGame(77), nullptr);
		AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(Engine.GetWorld()->GetAuthGameMode());
		ASSERT_NE(GameMode, nullptr);
		GGX_WorldSeed = 77;
		GameMode->StartAutoSave();
		ASSERT_TRUE(GameMode->GetAutoSaveSaveLoadObject()->Save(true));
		SlotName = GameMode->GetAutoSaveSaveLoadObject()->GetSaveName();
		FilePath = GameMode->GetAutoSaveSaveLoadObject()->GetSaveFilePath();
	}
	FString Payload;
	ASSERT_TRUE(FSaveGameFile::ReadFile(FilePath, Payload));
	const std::string Original = Payload.ToStdString();
	// The quotes belong to the search text, so a replacement covers the whole JSON string and can
	// also be an empty one.
	const std::string SavedMap = "\"Map:Sandbox\"";
	// The replacement in the loop relies on this: std::string::replace throws when its position is
	// npos.
	ASSERT_NE(Original.find(SavedMap), std::string::npos) << Original;

	FFrameworkEngine Engine;
	UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
	// In order: an unknown map, a known map with an option attached, a wrong asset type, a name
	// without a type, and an empty string.
	for (const char* Map : {"\"Map:Nowhere\"", "\"Map:Sandbox?listen\"", "\"Level:Sandbox\"", "\"Sandbox\"", "\"\""})
	{
		SCOPED_TRACE(Map);
		// Starts from the untouched text each time, so the edits do not add up and the saved map
		// can be found again.
		std::string Edited = Original;
		Edited.replace(Edited.find(SavedMap), SavedMap.size(), Map);
		ASSERT_TRUE(FSaveGameFile::WriteFile(FilePath, FString(Edited)));
		FScopedLogCapture Capture(false);
		EXPECT_EQ(GameInstance->HostGameFromSave(nullptr, SlotName), nullptr);
		EXPECT_FALSE(GameInstance->GetSubsystem<UCommonSessionSubsystem>()->IsHostingPending());
		EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error, TEXT("which is not a map of this game")), 1);
		// A refused save must not stay behind as the outermost one, or a later autosave could
		// write into it.
		EXPECT_EQ(GameInstance->GetSubsystem<UGX_SaveSubsystem>()->GetOutermostSaveGameObject(), nullptr);
	}
	// Counter-check: with the original text back, the same slot hosts again and yields seed 77, so
	// the refusals above came from the map and not from the slot or the file.
	ASSERT_TRUE(FSaveGameFile::WriteFile(FilePath, Payload));
	ASSERT_NE(GameInstance->HostGameFromSave(nullptr, SlotName), nullptr);
	EXPECT_EQ(GameInstance->GetCurrentSeed(), 77);
	// Removes the directory that holds the save file, together with anything else in it.
	std::filesystem::remove_all(std::filesystem::path(*FilePath).parent_path());
}

// Without a player start the match stays in WaitingToStart however often the engine ticks.
// Generating one makes ReadyToStartMatch true at once, but the match state follows only when the
// game mode ticks again.
TEST(KestruneGameMode, TheMatchWaitsForAPlayerStart)
{
	FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(World->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	Engine.Tick(5);
	EXPECT_FALSE(GameMode->ReadyToStartMatch());
	EXPECT_EQ(GameMode->GetMatchState(), MatchState::WaitingToStart);
	ASSERT_NE(World->GetSubsystem<UGX_PlayerStartSubsystem>()->GeneratePlayerStart(FTransform(FVector(0.0, 0.0, 100.0))), nullptr);
	EXPECT_TRUE(GameMode->ReadyToStartMatch());
	Engine.Tick(2);
	EXPECT_EQ(GameMode->GetMatchState(), MatchState::InProgress);
}

TEST(GX_PlayerStartSubsystem, ARandomStartIsOneThatStillStands)
{
	FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	UGX_PlayerStartSubsystem* Starts = World->GetSubsystem<UGX_PlayerStartSubsystem>();
	ASSERT_NE(Starts, nullptr);
	// With no start generated yet the pick is null, so callers have to expect that.
	EXPECT_EQ(Starts->GetRandomPlayerStart(), nullptr);

	APlayerStart* Kept = Starts->GeneratePlayerStart(FTransform(FVector(0.0, 0.0, 100.0)));
	APlayerStart* Gone = Starts->GeneratePlayerStart(FTransform(FVector(500.0, 0.0, 100.0)));
	ASSERT_NE(Kept, nullptr);
	ASSERT_NE(Gone, nullptr);
	Gone->Destroy();
	// The pick is random, so one call proves little. If the destroyed start were still drawn with
	// even odds, 20 picks would all miss it about once in a million runs (1 in 2^20).
	for (int32 Pick = 0; Pick < 20; ++Pick)
	{
		EXPECT_EQ(Starts->GetRandomPlayerStart(), Kept);
	}
}

// Calling StartAutoSave twice must leave one save object, which is also the outermost save. The
// test then reads the time back out of the save's name and lets game time run up to the interval
// to see the file appear.
TEST(KestruneGameMode, StartAutoSaveArmsOneAutosaveNamedAfterTheLocalTime)
{
	FFrameworkEngine Engine;
	ASSERT_NE(Engine.HostNewGame(1), nullptr);
	AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(Engine.GetWorld()->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	// Taken before the save object gets its name, so the time in the name must lie between this
	// value and the current time when it is checked.
	const std::time_t Before = std::time(nullptr);
	GameMode->StartAutoSave();
	UGX_GameSaveLoadObject* SaveObject = GameMode->GetAutoSaveSaveLoadObject();
	ASSERT_NE(SaveObject, nullptr);
	GameMode->StartAutoSave();
	EXPECT_EQ(GameMode->GetAutoSaveSaveLoadObject(), SaveObject);
	EXPECT_EQ(UGX_SaveSubsystem::Get(GameMode)->GetOutermostSaveGameObject(), SaveObject);
	EXPECT_TRUE(SaveObject->IsAutoSaveActive());
	EXPECT_FLOAT_EQ(SaveObject->GetAutoSaveInterval(), 150.f);

	// "AutoSave_" and the local time, "%Y%m%d-%H%M%S".
	const std::string Name = *SaveObject->GetSaveName();
	std::smatch Match;
	ASSERT_TRUE(std::regex_match(Name, Match, std::regex("AutoSave_([0-9]{4})([0-9]{2})([0-9]{2})-([0-9]{2})([0-9]{2})([0-9]{2})"))) << Name;
	std::tm Local = {};
	// std::tm counts years from 1900 and months from 0, so a name with 2024 and 03 becomes tm_year
	// 124 and tm_mon 2.
	Local.tm_year = std::stoi(Match[1]) - 1900;
	Local.tm_mon = std::stoi(Match[2]) - 1;
	Local.tm_mday = std::stoi(Match[3]);
	Local.tm_hour = std::stoi(Match[4]);
	Local.tm_min = std::stoi(Match[5]);
	Local.tm_sec = std::stoi(Match[6]);
	// A negative value lets mktime work out whether daylight saving applies; a fixed 0 would shift
	// the result by an hour in summer where it does.
	Local.tm_isdst = -1;
	const std::time_t Named = std::mktime(&Local);
	// One second of slack on either side allows for rounding to whole seconds.
	EXPECT_GE(Named, Before - 1);
	EXPECT_LE(Named, std::time(nullptr) + 1);

	// 150 s of game time write the save once (an earlier test may have saved in the same second).
	std::filesystem::remove(std::string(*SaveObject->GetSaveFilePath()));
	EXPECT_FALSE(SaveObject->DoesSaveFileExistOnDisk());
	// 149 * 30 = 4470 frames are 149 s, just short of the 150 s interval. The 31 frames after that
	// bring the total to 4501, one more than the 4500 that make 150 s, so a small rounding error
	// in the summed frame times does not matter.
	Engine.Tick(149 * 30);
	EXPECT_FALSE(SaveObject->DoesSaveFileExistOnDisk());
	Engine.Tick(31);
	EXPECT_TRUE(SaveObject->DoesSaveFileExistOnDisk());
}

TEST(KestruneGameMode, ExecuteSaveWarnsForAControllerWithoutPlayerState)
{
	FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(World->GetAuthGameMode());
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_NE(Controller, nullptr);
	// A spawned controller may already have a player state, so it is removed and the next line
	// makes sure of that; otherwise the warning would not be reached.
	Controller->CleanupPlayerState();
	ASSERT_EQ(Controller->GetPlayerState(), nullptr);
	FScopedLogCapture Capture(false);
	GameMode->ExecuteSave(Controller);
	GameMode->ExecuteSave(nullptr);
	// One warning for the controller without a player state and one for the null controller, which
	// must be handled the same way and not crash.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Warning, TEXT("PlayerState is not valid.")), 2);
}

namespace
{
	// The players' records that a save object holds (null when it holds none).
	const nlohmann::json* PlayersOf(const UGX_SaveLoadObject* SaveObject)
	{
		// A null save object is accepted and gives null, so callers can pass on the result of a
		// lookup unchecked.
		return SaveObject ? SaveObject->FindSection(UGX_PlayerSaveComponent::PlayersSectionName) : nullptr;
	}

	// False as well when there is no save object, when it has no players section, or when that
	// section is not a JSON object.
	bool HoldsPlayer(const UGX_SaveLoadObject* SaveObject, const char* Key)
	{
		const nlohmann::json* Players = PlayersOf(SaveObject);
		return Players && Players->is_object() && Players->contains(Key);
	}
}

// ExecuteSave writes the player's record into the outermost save under the player's save key. What
// decides is the class of the player state: the second half gives a plain APlayerState a working
// save component and expects a refusal all the same.
TEST(KestruneGameMode, ExecuteSaveStoresTheGamesPlayerStateAndRefusesAnyOther)
{
	FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(World->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	GameMode->StartAutoSave();
	UGX_SaveLoadObject* Outermost = UGX_SaveSubsystem::Get(GameMode)->GetOutermostSaveGameObject();
	ASSERT_NE(Outermost, nullptr);

	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	ASSERT_NE(Controller, nullptr);
	AKestrunePlayerState* State = Controller->GetPlayerState<AKestrunePlayerState>();
	ASSERT_NE(State, nullptr);
	ASSERT_TRUE(State->GetPlayerSaveComponent()->SetPlayerSaveKey(TEXT("Host")));
	// Shows that neither StartAutoSave nor setting the key stores a record, so the one found later
	// comes from ExecuteSave.
	EXPECT_FALSE(HoldsPlayer(Outermost, "Host"));
	FScopedLogCapture Capture(false);
	GameMode->ExecuteSave(Controller);
	EXPECT_TRUE(HoldsPlayer(Outermost, "Host"));
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning), 0);

	// A player state of another class is refused, even one that carries a save component.
	APlayerController* Other = World->SpawnActor<APlayerController>();
	ASSERT_NE(Other, nullptr);
	// Drops the state that came with the controller, so that the plain one can take its place
	// below.
	Other->CleanupPlayerState();
	APlayerState* Plain = World->SpawnActor<APlayerState>();
	ASSERT_NE(Plain, nullptr);
	UGX_PlayerSaveComponent* Foreign = NewObject<UGX_PlayerSaveComponent>(Plain);
	// A component created at run time has to be registered by hand, unlike one that is set up with
	// its actor.
	Foreign->RegisterComponent();
	ASSERT_TRUE(Foreign->SetPlayerSaveKey(TEXT("Stranger")));
	// Makes sure that the component can be found on the plain state; without this check the
	// refusal might just mean that no component was there.
	ASSERT_EQ(Plain->FindComponentByClass(UGX_PlayerSaveComponent::StaticClass()), Foreign);
	Other->SetPlayerState(Plain);
	GameMode->ExecuteSave(Other);
	// The same capture has been running since the first save, which logged no warnings, so this
	// one belongs to the refused controller.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Warning, TEXT("PlayerState is not valid.")), 1);
	EXPECT_FALSE(HoldsPlayer(Outermost, "Stranger"));
	EXPECT_TRUE(HoldsPlayer(Outermost, "Host"));
}

// A leaving player is saved without an explicit ExecuteSave call. The test goes down that path
// twice: first with no outermost save, where it must do nothing quietly, then with one, where the
// record must appear.
TEST(KestruneGameMode, APlayerWhosePawnLeavesTheGameIsSavedIntoTheOutermostSave)
{
	FFrameworkEngine Engine;
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(World->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
	ASSERT_NE(Controller, nullptr);
	AKestrunePlayerState* State = Controller->GetPlayerState<AKestrunePlayerState>();
	ASSERT_NE(State, nullptr);
	ASSERT_TRUE(State->GetPlayerSaveComponent()->SetPlayerSaveKey(TEXT("Leaver")));
	APawn* Pawn = World->SpawnActor<APawn>();
	ASSERT_NE(Pawn, nullptr);
	Controller->Possess(Pawn);
	ASSERT_EQ(Controller->GetPawn(), Pawn);

	// Without an outermost save nothing is saved, and nothing complains.
	{
		FScopedLogCapture Capture(false);
		// StartAutoSave has not run yet, so at this point there is no save to write into.
		Controller->PawnLeavingGame();
		EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning), 0);
	}
	GameMode->StartAutoSave();
	UGX_SaveLoadObject* Outermost = UGX_SaveSubsystem::Get(GameMode)->GetOutermostSaveGameObject();
	ASSERT_NE(Outermost, nullptr);
	// Still missing after the first departure and after the autosave began, so the record checked
	// at the end can only come from destroying the controller.
	EXPECT_FALSE(HoldsPlayer(Outermost, "Leaver"));

	// The controller goes with its pawn: the engine's leave path saves the player first.
	Pawn = World->SpawnActor<APawn>();
	// The first pawn has left the game above, so the controller gets a new one to leave with.
	ASSERT_NE(Pawn, nullptr);
	Controller->Possess(Pawn);
	Controller->Destroy();
	// Checked without a tick in between: the record has to be written while Destroy runs, when the
	// player state can still be reached.
	EXPECT_TRUE(HoldsPlayer(Outermost, "Leaver"));
}

// An outermost save that is not a game save cannot serve as the autosave. StartAutoSave then makes
// its own object, puts it in the other's place and says so in the log.
TEST(KestruneGameMode, StartAutoSaveWarnsWhenItReplacesAnOutermostSaveOfAnotherClass)
{
	FFrameworkEngine Engine;
	ASSERT_NE(Engine.HostNewGame(1), nullptr);
	AKestruneGameMode* GameMode = Cast<AKestruneGameMode>(Engine.GetWorld()->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	UGX_SaveSubsystem* Saves = UGX_SaveSubsystem::Get(GameMode);
	UGX_LevelSaveLoadObject* LevelSave = NewObject<UGX_LevelSaveLoadObject>(Saves);
	// The warning has to mention this name, which is how the test recognises it.
	LevelSave->Initialize(TEXT("PlainLevel"), nullptr, FString());
	Saves->SetOutermostSaveGameObject(LevelSave);

	FScopedLogCapture Capture(false);
	GameMode->StartAutoSave();
	UGX_GameSaveLoadObject* AutoSave = GameMode->GetAutoSaveSaveLoadObject();
	ASSERT_NE(AutoSave, nullptr);
	// Both pointers are cast to their common base class so that they can be compared as the same
	// type.
	EXPECT_NE(static_cast<UGX_SaveLoadObject*>(AutoSave), static_cast<UGX_SaveLoadObject*>(LevelSave));
	EXPECT_EQ(Saves->GetOutermostSaveGameObject(), AutoSave);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Warning, TEXT("PlainLevel")), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Warning, TEXT("not a game save")), 1);
}

// Follows one mutator value from the server to a client, then a change of it, then its arrival at
// a client that joins afterwards. The change event differs by side: the server reports the new
// value as both previous and current, while a client reports the real previous value.
TEST(GX_Mutators, TheSyncActorCarriesTheMutatorsToClientsAndReportsChanges)
{
	FLoopbackSession Session;
	AGX_MutatorSyncActor* Actor = Session.Server->SpawnActor<AGX_MutatorSyncActor>();
	ASSERT_NE(Actor, nullptr);
	EXPECT_TRUE(Actor->bAlwaysRelevant);
	// The actor is dormant towards the clients, so SetMutators must see to it that a change is
	// sent anyway; the client checks below depend on that.
	EXPECT_EQ(Actor->NetDormancy, DORM_DormantAll);
	FGX_Mutators Mutators;
	EXPECT_EQ(Mutators.Seed, -1);
	Mutators.Seed = 99;
	// A negative number, so that a loss of the sign on the way to the client would show.
	Mutators.SpawnCharactersModifier = -3;
	Mutators.SkipTutorial = true;
	Mutators.UsePOICameras = true;
	TArray<std::pair<FGX_Mutators, FGX_Mutators>> ServerEvents;
	Actor->OnMutatorsChanged.AddLambda([&](const FGX_Mutators& Previous, const FGX_Mutators& Current) { ServerEvents.Add({Previous, Current}); });
	Actor->SetMutators(Mutators);
	ASSERT_EQ(ServerEvents.Num(), 1);
	// On the server the event carries the new value twice.
	EXPECT_EQ(ServerEvents[0].first, Mutators);
	EXPECT_EQ(ServerEvents[0].second, Mutators);
	// Three frames, a tenth of a second, give the actor time to reach the client.
	Session.Tick(3);
	AGX_MutatorSyncActor* Replica = Session.ReplicaOf<AGX_MutatorSyncActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	EXPECT_EQ(Replica->GetMutators(), Mutators);

	TArray<std::pair<FGX_Mutators, FGX_Mutators>> ClientEvents;
	// Bound after the first value has arrived, so the single event counted below is the change and
	// not the initial state.
	Replica->OnMutatorsChanged.AddLambda([&](const FGX_Mutators& Previous, const FGX_Mutators& Current) { ClientEvents.Add({Previous, Current}); });
	FGX_Mutators Changed = Mutators;
	Changed.Seed = 7;
	Actor->SetMutators(Changed);
	Session.Tick(3);
	ASSERT_EQ(ClientEvents.Num(), 1);
	// Seed 99 before and 7 after: the client still has the old value when its event fires.
	EXPECT_EQ(ClientEvents[0].first, Mutators);
	EXPECT_EQ(ClientEvents[0].second, Changed);

	// A late joiner gets the current mutators too.
	const int32 Late = Session.AddClient();
	Session.Tick(3);
	AGX_MutatorSyncActor* LateReplica = Session.ReplicaOf<AGX_MutatorSyncActor>(Actor, Late);
	ASSERT_NE(LateReplica, nullptr);
	EXPECT_EQ(LateReplica->GetMutators(), Changed);
}

// The subsystem keeps the mutators across map loads, while the sync actor belongs to one world.
// Each server map load therefore has to bring a new actor that starts with the subsystem's current
// value.
TEST(GX_Mutators, MutatorsSetBeforeAMapLoadArriveInItsFreshSyncActor)
{
	FFrameworkEngine Engine;
	UGX_MutatorSubsystem* Subsystem = Engine.GetGameInstance()->GetSubsystem<UGX_MutatorSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	FGX_Mutators Mutators;
	Mutators.Seed = 31;
	Mutators.SkipTutorial = true;
	Subsystem->SetMutators(Mutators);
	UWorld* First = Engine.HostNewGame(1);
	ASSERT_NE(First, nullptr);
	AGX_MutatorSyncActor* Actor = Subsystem->GetSyncActor();
	ASSERT_NE(Actor, nullptr);
	// The actor must live in the hosted world, not in the one that was current when the mutators
	// were set.
	EXPECT_EQ(Actor->GetWorld(), First);
	EXPECT_EQ(Actor->GetName(), FString(TEXT("MutatorSyncActor")));
	EXPECT_TRUE(Actor->HasAnyFlags(RF_Transient));
	EXPECT_EQ(Actor->GetMutators(), Mutators);

	// A change reaches the actor; a later map gets a new actor with the current value.
	Mutators.Seed = 32;
	Subsystem->SetMutators(Mutators);
	// No tick in between: the subsystem passes the change to its actor within SetMutators.
	EXPECT_EQ(Actor->GetMutators().Seed, 32);
	Engine.GetGameInstance()->ServerTravel(DesertMap, FString());
	UWorld* Second = Engine.TickUntilWorldChanges(First);
	ASSERT_NE(Second, nullptr);
	ASSERT_NE(Subsystem->GetSyncActor(), nullptr);
	// The world is compared because the old actor could carry seed 32 as well; the value alone
	// would not prove that there is a new actor.
	EXPECT_EQ(Subsystem->GetSyncActor()->GetWorld(), Second);
	EXPECT_EQ(Subsystem->GetSyncActor()->GetMutators().Seed, 32);

	// A client's map load spawns nothing.
	UWorld* ClientWorld = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ClientMap")), Engine.GetGameInstance(), NM_Client);
	ASSERT_NE(ClientWorld, nullptr);
	AGX_MutatorSyncActor* Before = Subsystem->GetSyncActor();
	// Sends the map load event by hand, so the subsystem reacts to a client world without a real
	// client connection.
	FGameMapLoader::OnPostLoadMapWithWorld().Broadcast(ClientWorld);
	EXPECT_EQ(Subsystem->GetSyncActor(), Before);
	EXPECT_EQ(CountMutatorActors(ClientWorld), 0);
	// The test created this world itself, outside the engine's travel, so it also has to destroy
	// it.
	ClientWorld->DestroyWorld(true);
}

// The accessor must hand out the event itself and not a copy, or a listener bound through one call
// would miss a broadcast made through the next. The event belongs to a single settings object, and
// a removed listener hears nothing more.
TEST(KestruneWorldSettings, ListenersOfTheChangeEventHearEachEditWithTheSettingsAndTheProperty)
{
	FTestWorld World;
	AKestruneWorldSettings* Settings = World->SpawnActor<AKestruneWorldSettings>();
	ASSERT_NE(Settings, nullptr);
	const FProperty* SeedProperty = AKestruneWorldSettings::StaticClass()->FindPropertyByName(FName(TEXT("Seed")));
	ASSERT_NE(SeedProperty, nullptr);

	// Bound through the accessor, broadcast through it again: both reach the one event.
	TArray<std::pair<AKestruneWorldSettings*, FName>> Heard;
	// The handle is kept because a lambda can be removed from the event only by its handle.
	const FDelegateHandle Handle = Settings->GetOnWorldSettingsChanged().AddLambda(
		[&Heard](AKestruneWorldSettings* Changed, FPropertyChangedEvent& Event) { Heard.Add({Changed, Event.GetPropertyName()}); });
	FPropertyChangedEvent Edit(SeedProperty);
	Settings->GetOnWorldSettingsChanged().Broadcast(Settings, Edit);
	ASSERT_EQ(Heard.Num(), 1);
	EXPECT_EQ(Heard[0].first, Settings);
	EXPECT_EQ(Heard[0].second, FName(TEXT("Seed")));
	// The edit was built from a single property with no enclosing one, so the member name is the
	// property's own name.
	EXPECT_EQ(Edit.GetMemberPropertyName(), FName(TEXT("Seed")));

	// Another settings object has its own event.
	AKestruneWorldSettings* Other = World->SpawnActor<AKestruneWorldSettings>();
	ASSERT_NE(Other, nullptr);
	Other->GetOnWorldSettingsChanged().Broadcast(Other, Edit);
	// Still 1: the broadcast on the other object did not reach this listener.
	EXPECT_EQ(Heard.Num(), 1);
	Settings->GetOnWorldSettingsChanged().Remove(Handle);
	Settings->GetOnWorldSettingsChanged().Broadcast(Settings, Edit);
	EXPECT_EQ(Heard.Num(), 1);
}

// Saves the game instance into a JSON record, changes its state, and restores it from the record.
// Loading must be all or nothing: a record with one bad field leaves the other fields untouched
// too.
TEST(KestruneGameInstance, TheCurrentMapIsReflectedAndTravelsWithTheSavedRecord)
{
	const FProperty* Property = UKestruneGameInstance::StaticClass()->FindPropertyByName(FName(TEXT("CurrentMap")));
	ASSERT_NE(Property, nullptr);
	// The flag marks the property as part of a saved game; the record below must contain it.
	EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_SaveGame));
	EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_BlueprintVisible));

	FFrameworkEngine Engine;
	UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
	// No tick is needed, because map and seed are stored during the call; the record can be taken
	// while the hosting is still pending.
	GameInstance->HostGameNoLobby(nullptr, DesertMap, 17);
	const nlohmann::json Record = FGX_SaveRecord::SaveObject(GameInstance, nullptr);
	ASSERT_TRUE(Record.contains("CurrentMap")) << Record.dump();
	EXPECT_EQ(Record["CurrentMap"], "Map:Desert");
	EXPECT_EQ(Record["CurrentSeed"], 17);

	// Restored after the game instance hosted something else.
	UKestruneGameInstance* Other = GameInstance;
	// Replaces both values (Sandbox and 1), so that finding Desert and 17 after loading proves
	// they came from the record.
	Other->HostGameNoLobby(nullptr, Other->GetLobbyMap(), 1);
	ASSERT_NE(Other->GetCurrentMap(), DesertMap);
	FString Error;
	ASSERT_TRUE(FGX_SaveRecord::LoadObject(Other, Record, nullptr, &Error)) << *Error;
	EXPECT_EQ(Other->GetCurrentMap(), DesertMap);
	EXPECT_EQ(Other->GetCurrentSeed(), 17);
	// A record whose map is no primary asset id is refused whole.
	nlohmann::json Broken = Record;
	// "Desert" lacks the type before the colon that "Map:Desert" has, so it does not parse as an
	// asset id.
	Broken["CurrentMap"] = "Desert";
	// A valid value next to the broken one: if the seed were 99 afterwards, the record would have
	// been applied in part.
	Broken["CurrentSeed"] = 99;
	EXPECT_FALSE(FGX_SaveRecord::LoadObject(Other, Broken, nullptr, &Error));
	EXPECT_EQ(Other->GetCurrentMap(), DesertMap);
	EXPECT_EQ(Other->GetCurrentSeed(), 17);
}
