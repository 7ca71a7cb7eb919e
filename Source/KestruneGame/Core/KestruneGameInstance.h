// UKestruneGameInstance: the game's game instance. It hosts the online session (with a lobby, without
// one, or from a saved game), remembers the map and world seed the session was hosted with, travels
// the server to other maps, and tells listeners (the game save object) when its world changes.
// Game thread of the hosting machine.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Online/CommonGame/CommonGameInstance.h"

class APlayerController;
class UCommonSession_HostSessionRequest;
struct FOnlineResultInformation;

DECLARE_MULTICAST_DELEGATE_TwoParams(FKestruneOnWorldChanged, UWorld* /*OldWorld*/, UWorld* /*NewWorld*/);

class UKestruneGameInstance : public UCommonGameInstance
{
	KCLASS(UKestruneGameInstance, UCommonGameInstance, KCLASS_CONFIG(Game),
		KPROPERTY(CurrentMap, CPF_BlueprintVisible | CPF_SaveGame),
		KPROPERTY(CurrentSeed, CPF_BlueprintVisible | CPF_SaveGame))

public:
	UKestruneGameInstance() = default;

	void Init() override;

	UCommonSession_HostSessionRequest* HostGameWithLobby(APlayerController* HostingPlayer, const FPrimaryAssetId& Map, int32 Seed = 0);
	UCommonSession_HostSessionRequest* HostGameNoLobby(APlayerController* HostingPlayer, const FPrimaryAssetId& Map, int32 Seed = 0);
	// Hosts with a lobby from the game saved in the slot. The slot name and the saved map come from
	// outside: an invalid slot name, a slot that cannot be read, or a saved map that IsKnownMap refuses
	// hosts nothing and answers null, with an error.
	UCommonSession_HostSessionRequest* HostGameFromSave(APlayerController* HostingPlayer, const FString& SaveSlotName);
	UCommonSession_HostSessionRequest* GenericHostGame(APlayerController* HostingPlayer, const TMap<FString, FString>& UrlOptions,
		const FPrimaryAssetId& Map, int32 Seed = 0);

	const FPrimaryAssetId& GetCurrentMap() const { return CurrentMap; }
	int32 GetCurrentSeed() const { return CurrentSeed; }
	void SetCurrentSeed(int32 Seed) { CurrentSeed = Seed; }
	const FPrimaryAssetId& GetLobbyMap() const { return LobbyMap; }
	// A map this game can host: of type "Map", and the lobby map or a map the asset manager knows.
	bool IsKnownMap(const FPrimaryAssetId& Map) const;
	void SetLobbyMap(const FPrimaryAssetId& Map) { LobbyMap = Map; }

	void ServerTravel(const FPrimaryAssetId& Map, const FString& GameMode);

	void OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld) override;
	FKestruneOnWorldChanged& OnWorldChangedEvent() { return WorldChangedEvent; }

	// Gives world generation more of each frame while the loading screen hides the world.
	void OnLoadingScreenVisibilityChanged(bool bIsVisible);

	// The travel URL ServerTravel builds (the map's asset name, then "?game=" and the mode); empty
	// when CanTravelWith refuses the names.
	static FString MakeTravelURL(const FPrimaryAssetId& Map, const FString& GameMode);
	// Map and mode names come from scripts and saves: they must not add options ('?'), a portal ('#')
	// or a host ("host:port/") to the travel URL. False, with the reason in OutError, when one would.
	static bool CanTravelWith(const FPrimaryAssetId& Map, const FString& GameMode, FString* OutError = nullptr);

private:
	void OnCreateSessionComplete(const FOnlineResultInformation& Result);

	// The map that is currently loaded.
	FPrimaryAssetId CurrentMap;
	// The seed that is currently loaded.
	int32 CurrentSeed = 0;
	// The map every hosted session opens first: "LobbyMap" (a "Type:Name" id) in the game config
	// section of this class.
	FPrimaryAssetId LobbyMap;
	FKestruneOnWorldChanged WorldChangedEvent;
};
