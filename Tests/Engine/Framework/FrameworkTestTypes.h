// Game framework classes for the framework tests: a game instance, game modes and a pawn that log
// what the engine calls on them, a floor, and a session that opens a map for a game instance.
#pragma once

#include "Engine/EngineTestHelpers.h"

#include "Core/Async/GameThreadQueue.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameFrameworkClasses.h"
#include "Engine/GameFramework/GameMapLoader.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameState.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

// Runs the engine's real map loading with classes that write framework calls to one shared log, so
// that a test can compare the order of calls with a plain list. A session registers the classes,
// clears the log, roots a new game instance, adds a local player if asked and then loads the URL,
// whose game option picks the mode. Most overrides only record and forward to Super, so the
// engine's behaviour stays in place; the match modes change the start rule instead. Because the
// log is cleared just before the load, it holds the map start once the session is built.
class UFrameworkTestGameInstance : public UGameInstance
{
	KCLASS(UFrameworkTestGameInstance, UGameInstance)

public:
	void OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld) override
	{
		Super::OnWorldChanged(OldWorld, NewWorld);
		// The first map has no old world and gives "WorldChanged:null->TestMap"; a travel gives
		// "WorldChanged:Lobby->Sandbox".
		EngineTest::Record(std::string("WorldChanged:") + (OldWorld ? *OldWorld->GetName() : "null") + "->" + *NewWorld->GetName());
	}
};

class AFrameworkTestPawn : public APawn
{
	KCLASS(AFrameworkTestPawn, APawn)

public:
	// An actor's location is that of its root component, so the pawn needs one to be placed at a
	// player start.
	AFrameworkTestPawn() { SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root")))); }

	void PossessedBy(AController* NewController) override
	{
		Super::PossessedBy(NewController);
		EngineTest::Record("PossessedBy");
	}
};

// Logs every step of map start and login.
class AFrameworkTestGameMode : public AGameModeBase
{
	KCLASS(AFrameworkTestGameMode, AGameModeBase)

public:
	AFrameworkTestGameMode() { DefaultPawnClass = AFrameworkTestPawn::StaticClass(); }

	void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override
	{
		// The overrides of this class record before they call Super, so an outer call stands in
		// the log ahead of the calls it causes.
		EngineTest::Record("InitGame:" + std::string(*MapName));
		Super::InitGame(MapName, Options, ErrorMessage);
	}
	void StartPlay() override
	{
		EngineTest::Record("StartPlay");
		Super::StartPlay();
	}
	void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage) override
	{
		EngineTest::Record("PreLogin");
		Super::PreLogin(Options, Address, UniqueId, ErrorMessage);
	}
	APlayerController* Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
		const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage) override
	{
		EngineTest::Record("Login");
		return Super::Login(NewPlayer, InRemoteRole, Portal, Options, UniqueId, ErrorMessage);
	}
	void PostLogin(APlayerController* NewPlayer) override
	{
		EngineTest::Record("PostLogin");
		Super::PostLogin(NewPlayer);
	}
	void GenericPlayerInitialization(AController* C) override
	{
		EngineTest::Record("GenericPlayerInitialization");
		Super::GenericPlayerInitialization(C);
	}
	void HandleStartingNewPlayer(APlayerController* NewPlayer) override
	{
		EngineTest::Record("HandleStartingNewPlayer");
		Super::HandleStartingNewPlayer(NewPlayer);
	}
	void Logout(AController* Exiting) override
	{
		EngineTest::Record("Logout");
		Super::Logout(Exiting);
	}
};

// A match that starts when the test says so.
class AFrameworkTestMatchMode : public AGameMode
{
	KCLASS(AFrameworkTestMatchMode, AGameMode)

public:
	AFrameworkTestMatchMode() { DefaultPawnClass = AFrameworkTestPawn::StaticClass(); }

	// Stays false until a test sets it, which holds the match in its waiting state.
	bool bReady = false;
	int32 ReadyQueries = 0;

	// Replaces the parent's rule without calling Super, so the number of players has no say here.
	// Refused queries are counted too.
	bool ReadyToStartMatch_Implementation() override
	{
		++ReadyQueries;
		return bReady;
	}
};

// A match that only code starts.
class AFrameworkTestDelayedMode : public AGameMode
{
	KCLASS(AFrameworkTestDelayedMode, AGameMode)

public:
	AFrameworkTestDelayedMode() { bDelayedStart = true; }
};

// Listens to the framework's dynamic events.
class UFrameworkTestListener : public UObject
{
	KCLASS(UFrameworkTestListener, UObject)

public:
	int32 Landings = 0;
	// Old and new pawn of each change, in order of arrival; null stands for no pawn.
	TArray<std::pair<APawn*, APawn*>> PawnChanges;

	void OnLanded(const FHitResult& Hit) { ++Landings; }
	void OnPawnChanged(APawn* OldPawn, APawn* NewPawn) { PawnChanges.Add({OldPawn, NewPawn}); }
};

// A static block of world geometry.
class AFrameworkTestBlock : public AActor
{
	KCLASS(AFrameworkTestBlock, AActor)

public:
	AFrameworkTestBlock()
	{
		Box = CreateDefaultSubobject<UBoxComponent>(FName(TEXT("Box")));
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")), false);
		Box->SetMobility(EComponentMobility::Static);
		SetRootComponent(Box);
	}

	UBoxComponent* Box = nullptr;
};

namespace FrameworkTest
{
	// The StaticClass results are dropped because the calls matter for registering the classes: a
	// URL names a mode by text, which does not touch its C++ class. Sessions call this repeatedly.
	inline void RegisterClasses()
	{
		RegisterGameFrameworkClasses();
		UFrameworkTestGameInstance::StaticClass();
		AFrameworkTestPawn::StaticClass();
		AFrameworkTestGameMode::StaticClass();
		AFrameworkTestMatchMode::StaticClass();
		AFrameworkTestDelayedMode::StaticClass();
		AFrameworkTestBlock::StaticClass();
		UFrameworkTestListener::StaticClass();
	}

	// A game instance with one local player that opens URL; everything goes at the end of the scope.
	class FSession
	{
	public:
		explicit FSession(const FString& URL, bool bWithLocalPlayer = true)
		{
			RegisterClasses();
			EngineTest::ClearLog();
			GameInstance = NewObject<UFrameworkTestGameInstance>();
			// The session holds only a raw pointer, so the root set is what keeps the instance
			// alive through garbage collection.
			GameInstance->AddToRoot();
			GameInstance->Init();
			// The player must exist before the map loads, since the load itself logs it in.
			if (bWithLocalPlayer)
			{
				FString Error;
				LocalPlayer = GameInstance->CreateLocalPlayer(0, Error, false);
			}
			FString Error;
			World = FGameMapLoader::LoadMap(GameInstance, URL, Error);
			LoadError = Error;
		}
		~FSession()
		{
			// Asks the game instance and not the World field, which still points to the first map
			// after a travel. After a failed load there is no world to destroy.
			if (IsValid(GameInstance->GetWorld()))
			{
				GameInstance->GetWorld()->DestroyWorld(false);
			}
			GameInstance->Shutdown();
			// Unrooting has to come before the collection, or the instance would survive into the
			// next test.
			GameInstance->RemoveFromRoot();
			GameInstance->MarkAsGarbage();
			CollectGarbage();
		}
		FSession(const FSession&) = delete;
		FSession& operator=(const FSession&) = delete;

		UWorld* GetWorld() const { return GameInstance->GetWorld(); }
		void Tick(int32 Frames = 1, float DeltaSeconds = EngineTest::FrameSeconds)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				// Queued tasks run first, and GetWorld is read again afterwards, so a travel
				// finished by the queue makes this frame tick the new world.
				FGameThreadTaskQueue::Get().ProcessTasks();
				++GFrameCounter;
				GetWorld()->Tick(LEVELTICK_All, DeltaSeconds);
			}
		}
		// A remote player (a connection of the net layer) logs in.
		APlayerController* JoinRemote(const FString& Options, const FString& Id, FString& OutError)
		{
			UPlayer* Connection = NewObject<UPlayer>(GameInstance);
			// Options are appended to the map name and so bring their own question mark:
			// "?Name=First" gives "Map?Name=First", and an empty string gives "Map".
			return GetWorld()->SpawnPlayActor(Connection, ROLE_AutonomousProxy, FURL(*(FString(TEXT("Map")) + Options)),
				FUniqueNetIdRepl(Id), OutError);
		}

		UFrameworkTestGameInstance* GameInstance = nullptr;
		ULocalPlayer* LocalPlayer = nullptr;
		// What LoadMap returned: null on failure, with the reason in LoadError. It is not updated
		// by a travel; use GetWorld for the current world.
		UWorld* World = nullptr;
		FString LoadError;
	};
}
