// UWorld's game framework members (declared in World/World.h): game mode, game state, world
// settings, player controllers, logins and server travel.
#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/GameFrameworkClasses.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Engine/GameFramework/Player.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"

namespace
{
	const TCHAR* const GameMapsSection = TEXT("/Script/EngineSettings.GameMapsSettings");

	// Reads a class name from the engine ini. A missing, empty or "None" entry gives null
	// silently, a name that cannot be used gives null with an error in the log; either way the
	// caller supplies its own fallback.
	UClass* ConfiguredClass(const TCHAR* Section, const TCHAR* Key, UClass* BaseClass)
	{
		FString ClassName;
		if (!GConfig || !GConfig->GetString(Section, Key, ClassName, GEngineIni))
		{
			return nullptr;
		}
		ClassName = ClassName.TrimStartAndEnd().TrimQuotes();
		if (ClassName.IsEmpty() || ClassName == TEXT("None"))
		{
			return nullptr;
		}
		UClass* Class = FindClass(ClassName);
		// An abstract class is refused as well, because the callers spawn an actor of the result.
		if (!Class || !Class->IsChildOf(BaseClass) || Class->HasAnyClassFlags(CLASS_Abstract))
		{
			UE_LOG(LogGameMode, Error, TEXT("%s=%s is not a %s class."), Key, *ClassName, *BaseClass->GetName());
			return nullptr;
		}
		return Class;
	}

	// The "game" option: an alias of [/Script/EngineSettings.GameMapsSettings] GameModeClassAliases,
	// or a class name or path.
	UClass* ResolveGameModeOption(const FString& Option)
	{
		TArray<FString> Aliases;
		if (GConfig)
		{
			GConfig->GetArray(GameMapsSection, TEXT("GameModeClassAliases"), Aliases, GEngineIni);
		}
		FString ClassName = Option;
		// Each alias is rewritten as an options string so that ParseOption can read it:
		// (Name="Lobby",GameMode="X") becomes ?Name=Lobby?GameMode=X. Brackets and quotes vanish
		// and commas turn into '?', so an alias value cannot itself contain these characters.
		for (const FString& Alias : Aliases)
		{
			// (Name="Lobby",GameMode="/Script/KestruneGame.KestruneGameMode")
			const FString Name = FURL::ParseOption(FString(TEXT("?")) + Alias.Replace(TEXT("("), TEXT("")).Replace(TEXT(")"), TEXT(""))
				.Replace(TEXT(","), TEXT("?")).Replace(TEXT("\""), TEXT("")), TEXT("Name"));
			if (Name.Equals(Option, ESearchCase::IgnoreCase))
			{
				ClassName = FURL::ParseOption(FString(TEXT("?")) + Alias.Replace(TEXT("("), TEXT("")).Replace(TEXT(")"), TEXT(""))
					.Replace(TEXT(","), TEXT("?")).Replace(TEXT("\""), TEXT("")), TEXT("GameMode"));
				// The first alias with the name wins. With no match ClassName is still the option
				// text, which is then looked up as a class itself.
				break;
			}
		}
		UClass* Class = FindClass(ClassName);
		if (!Class || !Class->IsChildOf(AGameModeBase::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
		{
			UE_LOG(LogGameMode, Error, TEXT("The game option '%s' names no game mode class."), *Option);
			return nullptr;
		}
		return Class;
	}
}

// Picks the game mode class, spawns it and initialises it. The first source that gives a class
// wins: the URL's "game" option, the map's world settings, GlobalDefaultGameMode in the ini, then
// AGameModeBase itself.
bool UWorld::SetGameMode(const FURL& InURL)
{
	// A second call changes nothing and returns true, since the world already has its game mode; a
	// client gets false unless one is set.
	if (NetMode == NM_Client || AuthorityGameMode)
	{
		return AuthorityGameMode != nullptr;
	}
	RegisterGameFrameworkClasses();
	UClass* GameModeClass = nullptr;
	const FString GameOption = InURL.GetOption(TEXT("game"), TEXT(""));
	if (!GameOption.IsEmpty())
	{
		GameModeClass = ResolveGameModeOption(GameOption);
		// A game mode asked for by name is not replaced by a default: a bad name fails the whole
		// call before anything is spawned.
		if (!GameModeClass)
		{
			return false;
		}
	}
	if (!GameModeClass)
	{
		// GetWorldSettings may spawn the settings actor here, so this step can add an actor to the
		// world even before the game mode exists.
		const AWorldSettings* Settings = GetWorldSettings();
		GameModeClass = Settings && Settings->DefaultGameMode ? Settings->DefaultGameMode.Get() : nullptr;
	}
	if (!GameModeClass)
	{
		GameModeClass = ConfiguredClass(GameMapsSection, TEXT("GlobalDefaultGameMode"), AGameModeBase::StaticClass());
	}
	if (!GameModeClass)
	{
		GameModeClass = AGameModeBase::StaticClass();
	}
	FActorSpawnParameters Params;
	const FTransform Identity;
	AuthorityGameMode = Cast<AGameModeBase>(SpawnActor(GameModeClass, &Identity, Params));
	if (!AuthorityGameMode)
	{
		return false;
	}
	FString Error;
	// InitGame comes before StartPlay on both paths below, so the map name and options are known
	// when play starts. The portal is not part of the options passed here.
	AuthorityGameMode->InitGame(InURL.Map, InURL.OptionsString(), Error);
	if (!Error.IsEmpty())
	{
		UE_LOG(LogGameMode, Error, TEXT("InitGame of %s failed: %s"), *GameModeClass->GetName(), *Error);
	}
	// The game mode starts play once every actor of the world has begun play (at once when it already has).
	if (bBegunPlay)
	{
		AuthorityGameMode->StartPlay();
	}
	else
	{
		OnWorldBeginPlay.AddUObject(AuthorityGameMode, &AGameModeBase::StartPlay);
	}
	return true;
}

// Creates the settings actor on first use and keeps it in WorldSettings; a later call spawns anew
// only if that actor is no longer valid. Callers that must not cause a spawn use
// FindWorldSettings.
AWorldSettings* UWorld::GetWorldSettings() const
{
	if (IsValid(WorldSettings))
	{
		return WorldSettings;
	}
	// No actor may be spawned into a world that is being torn down, so callers have to cope with
	// null.
	if (bIsTearingDown)
	{
		return nullptr;
	}
	UClass* SettingsClass = ConfiguredClass(TEXT("/Script/Engine.Engine"), TEXT("WorldSettingsClassName"), AWorldSettings::StaticClass());
	FActorSpawnParameters Params;
	Params.Name = FName(TEXT("WorldSettings"));
	const FTransform Identity;
	// The method is const for its callers although it spawns, hence the const_cast; the cached
	// pointer is written from here too.
	WorldSettings = Cast<AWorldSettings>(const_cast<UWorld*>(this)->SpawnActor(
		SettingsClass ? SettingsClass : AWorldSettings::StaticClass(), &Identity, Params));
	return WorldSettings;
}

AWorldSettings* UWorld::FindWorldSettings() const
{
	return IsValid(WorldSettings) ? WorldSettings : nullptr;
}

// Logs a player in through the game mode in three steps: PreLogin may refuse, Login makes the
// controller, PostLogin completes it. Null means failure.
APlayerController* UWorld::SpawnPlayActor(UPlayer* Player, ENetRole RemoteRole, const FURL& InURL, const FUniqueNetIdRepl& UniqueId,
	FString& Error, uint8 InNetPlayerIndex)
{
	// Cleared first because PreLogin reports a refusal through Error alone; text left by the
	// caller would read as one.
	Error.Empty();
	AGameModeBase* GameMode = AuthorityGameMode;
	if (!GameMode)
	{
		Error = TEXT("the world has no game mode");
		return nullptr;
	}
	const FString Options = InURL.OptionsString();
	// Runs before Login so that a refused player never gets a controller.
	GameMode->PreLogin(Options, FString(), UniqueId, Error);
	if (!Error.IsEmpty())
	{
		UE_LOG(LogGameMode, Warning, TEXT("Login refused: %s"), *Error);
		return nullptr;
	}
	APlayerController* NewPlayerController = GameMode->Login(Player, RemoteRole, InURL.Portal, Options, UniqueId, Error);
	if (!NewPlayerController)
	{
		UE_LOG(LogGameMode, Warning, TEXT("Login failed: %s"), *Error);
		return nullptr;
	}
	// Both roles are set before PostLogin, so code run from there already sees them.
	NewPlayerController->SetRole(ROLE_Authority);
	NewPlayerController->SetRemoteRoleForBackwardsCompat(RemoteRole);
	GameMode->PostLogin(NewPlayerController);
	return NewPlayerController;
}

APlayerController* UWorld::GetFirstPlayerController() const
{
	for (const TWeakObjectPtr<APlayerController>& Entry : PlayerControllerList)
	{
		// Entries are weak, so controllers that are gone are skipped; the first live one in the
		// order of adding is returned.
		if (APlayerController* PC = Entry.Get())
		{
			return PC;
		}
	}
	return nullptr;
}

void UWorld::AddController(AController* Controller)
{
	// Controllers that are not player controllers are ignored, and adding the same one twice keeps
	// a single entry.
	if (APlayerController* PC = Cast<APlayerController>(Controller))
	{
		const TWeakObjectPtr<APlayerController> Weak(PC);
		if (!PlayerControllerList.Contains(Weak))
		{
			PlayerControllerList.Add(Weak);
		}
	}
}

void UWorld::RemoveController(AController* Controller)
{
	PlayerControllerList.RemoveAll([Controller](const TWeakObjectPtr<APlayerController>& Entry)
	{
		// Also sweeps out entries whose controller no longer exists, whichever controller is being
		// removed.
		return !Entry.IsValid() || static_cast<AController*>(Entry.Get()) == Controller;
	});
}

bool UWorld::ServerTravel(const FString& InURL, bool bAbsolute, bool bShouldSkipGameNotify)
{
	AGameModeBase* GameMode = AuthorityGameMode;
	if (!GameMode)
	{
		UE_LOG(LogGameMode, Warning, TEXT("ServerTravel to '%s' refused: only the server travels."), *InURL);
		return false;
	}
	// A non-empty NextURL marks a travel under way; a second request is refused so that it cannot
	// replace the first.
	if (!NextURL.IsEmpty())
	{
		UE_LOG(LogGameMode, Warning, TEXT("ServerTravel to '%s' refused: a travel to '%s' is pending."), *InURL, *NextURL);
		return false;
	}
	if (!GameMode->CanServerTravel(InURL, bAbsolute))
	{
		return false;
	}
	// True tells the caller that the request was accepted and handed to the game mode.
	GameMode->ProcessServerTravel(InURL, bAbsolute);
	return true;
}
