/*
 * Ties local players, their controllers and the game instance together. CreateLocalPlayer makes
 * the player object, AddLocalPlayer lists it and starts its subsystems, and SpawnPlayActor asks
 * the world for a controller; RemoveLocalPlayer undoes this. A player finds its world through its
 * outer game instance, and a subsystem through its outer player, so these lookups give null
 * without such an outer.
 */
#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"

DEFINE_LOG_CATEGORY(LogGameMode);
DEFINE_LOG_CATEGORY(LogGameState);
DEFINE_LOG_CATEGORY(LogGameSession);
DEFINE_LOG_CATEGORY(LogPlayerController);
DEFINE_LOG_CATEGORY(LogCharacterMovement);
DEFINE_LOG_CATEGORY(LogModularGameplay);

// Without a world the controller is returned whatever world it is in; with one, a controller that
// lives in another world counts as none.
APlayerController* UPlayer::GetPlayerController(const UWorld* InWorld) const
{
	if (!InWorld || !PlayerController)
	{
		return PlayerController;
	}
	return PlayerController->GetWorld() == InWorld ? PlayerController : nullptr;
}

void UPlayer::SwitchController(APlayerController* PC)
{
	// The old controller's back link is cleared only while it still points here, so a controller
	// already handed to another player keeps its new link. The link from PC to this player is not
	// set here.
	if (PlayerController && PlayerController != PC && PlayerController->Player == this)
	{
		PlayerController->Player = nullptr;
	}
	PlayerController = PC;
}

ULocalPlayer* ULocalPlayerSubsystem::GetLocalPlayer() const
{
	return Cast<ULocalPlayer>(GetOuter());
}

UWorld* ULocalPlayerSubsystem::GetWorld() const
{
	const ULocalPlayer* LocalPlayer = GetLocalPlayer();
	return LocalPlayer ? LocalPlayer->GetWorld() : nullptr;
}

UGameInstance* ULocalPlayer::GetGameInstance() const
{
	return GetTypedOuter<UGameInstance>();
}

UWorld* ULocalPlayer::GetWorld() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}

FUniqueNetIdRepl ULocalPlayer::GetPreferredUniqueNetId() const
{
	if (CachedUniqueNetId.IsValid())
	{
		return CachedUniqueNetId;
	}
	// Without a valid cached id the controller id stands in: controller 0 gets "Local_0" and
	// controller 1 gets "Local_1".
	return FUniqueNetIdRepl(FString::Printf(TEXT("Local_%d"), ControllerId));
}

FString ULocalPlayer::GetNickname() const
{
	return FString::Printf(TEXT("Player%d"), ControllerId);
}

void ULocalPlayer::PlayerAdded(int32 InControllerId)
{
	// Set before the subsystems start, so their initialisation can already read the id.
	ControllerId = InControllerId;
	SubsystemCollection.Initialize(this);
}

void ULocalPlayer::PlayerRemoved()
{
	// The subsystems shut down first, while PlayerController is still set.
	SubsystemCollection.Deinitialize();
	if (PlayerController && IsValid(PlayerController))
	{
		PlayerController->Destroy();
	}
	PlayerController = nullptr;
}

bool ULocalPlayer::SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld)
{
	if (!InWorld)
	{
		OutError = TEXT("no world to join");
		return false;
	}
	FURL PlayerURL(*URL);
	// A name given in the URL wins; otherwise the nickname is added, for example Name=Player0 for
	// controller 0.
	if (!PlayerURL.HasOption(TEXT("Name")))
	{
		PlayerURL.AddOption(*(FString(TEXT("Name=")) + GetNickname()));
	}
	APlayerController* PC = InWorld->SpawnPlayActor(this, ROLE_SimulatedProxy, PlayerURL, GetPreferredUniqueNetId(), OutError);
	return PC != nullptr;
}

// UGameInstance's local players (declared in GameInstance.h).

ULocalPlayer* UGameInstance::CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController)
{
	for (ULocalPlayer* Existing : LocalPlayers)
	{
		if (Existing && Existing->GetControllerId() == ControllerId)
		{
			OutError = FString::Printf(TEXT("A local player already exists for controller %d"), ControllerId);
			return nullptr;
		}
	}
	UClass* PlayerClass = ULocalPlayer::StaticClass();
	FString ClassName;
	if (GConfig && GConfig->GetString(TEXT("/Script/Engine.Engine"), TEXT("LocalPlayerClassName"), ClassName, GEngineIni))
	{
		ClassName = ClassName.TrimStartAndEnd().TrimQuotes();
		// A blank value becomes null here and takes the default class silently; a non-blank name
		// that fails the test below is logged as an error.
		UClass* Configured = ClassName.IsEmpty() ? nullptr : FindClass(ClassName);
		if (Configured && Configured->IsChildOf(ULocalPlayer::StaticClass()) && !Configured->HasAnyClassFlags(CLASS_Abstract))
		{
			PlayerClass = Configured;
		}
		else if (!ClassName.IsEmpty())
		{
			UE_LOG(LogPlayerController, Error, TEXT("LocalPlayerClassName=%s is not a local player class; using LocalPlayer."), *ClassName);
		}
	}
	ULocalPlayer* NewPlayer = NewObject<ULocalPlayer>(this, PlayerClass);
	if (!NewPlayer)
	{
		OutError = TEXT("could not create the local player");
		return nullptr;
	}
	AddLocalPlayer(NewPlayer, ControllerId);
	// Before play has begun no controller is spawned here, and the player is returned without one.
	if (bSpawnPlayerController && World && World->HasBegunPlay())
	{
		if (!NewPlayer->SpawnPlayActor(FString(), OutError, World))
		{
			// Takes the half-made player off the list and shuts down its subsystems, so the same
			// controller id can be tried again.
			RemoveLocalPlayer(NewPlayer);
			return nullptr;
		}
	}
	return NewPlayer;
}

int32 UGameInstance::AddLocalPlayer(ULocalPlayer* NewPlayer, int32 ControllerId)
{
	if (!NewPlayer)
	{
		return INDEX_NONE;
	}
	const int32 Index = LocalPlayers.AddUnique(NewPlayer);
	NewPlayer->PlayerAdded(ControllerId);
	return Index;
}

bool UGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
	if (!ExistingPlayer || !LocalPlayers.Contains(ExistingPlayer))
	{
		return false;
	}
	ExistingPlayer->PlayerRemoved();
	LocalPlayers.Remove(ExistingPlayer);
	return true;
}

APlayerController* UGameInstance::GetFirstLocalPlayerController(const UWorld* InWorld) const
{
	// A null argument means the game instance's own world; if that is null as well,
	// GetPlayerController no longer filters by world.
	const UWorld* TargetWorld = InWorld ? InWorld : World;
	for (ULocalPlayer* Player : LocalPlayers)
	{
		if (!Player)
		{
			continue;
		}
		APlayerController* PC = Player->GetPlayerController(TargetWorld);
		if (IsValid(PC) && PC->IsLocalController())
		{
			return PC;
		}
	}
	return nullptr;
}

APlayerController* UGameInstance::GetPrimaryPlayerController(bool bRequiresValidUniqueId) const
{
	const ULocalPlayer* Player = GetFirstGamePlayer();
	if (!Player)
	{
		return nullptr;
	}
	if (bRequiresValidUniqueId && !Player->GetPreferredUniqueNetId().IsValid())
	{
		return nullptr;
	}
	APlayerController* PC = Player->GetPlayerController(World);
	return IsValid(PC) ? PC : nullptr;
}
