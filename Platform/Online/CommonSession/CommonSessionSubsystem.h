// The session layer: hosting a game session for players to join.
//
// A host request (CreateOnlineHostSessionRequest) names the online mode (offline, LAN, online), the
// lobby switch, the mode name the session advertises, the map (a primary asset id), extra URL
// options and the player limit. HostSession checks the request and the hosting player (a local
// player controller of this game instance; none only on a dedicated server), opens the session and,
// on a later frame, reports the result through OnCreateSessionCompleteEvent and travels the server
// to the map: "<map>?listen" for LAN and online sessions (offline sessions do not listen), then the
// extra options, then "?MaxPlayers=<limit>" so that the game session enforces it.
// In this program a session lives in-process: the net layer's loopback driver joins clients to it.
// Leaves out: session search and join, presence, voice chat, platform online services.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Core/String/Text.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "Object/UObject/WeakObjectPtr.h"

class APlayerController;

enum class ECommonSessionOnlineMode : uint8
{
	Offline = 0,
	LAN = 1,
	Online = 2,
};

struct FOnlineResultInformation
{
	bool bWasSuccessful = false;
	FString ErrorId;
	FText ErrorText;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FCommonSessionOnCreateSessionComplete_Dynamic, const FOnlineResultInformation&, Result);

class UCommonSession_HostSessionRequest : public UObject
{
	KCLASS(UCommonSession_HostSessionRequest, UObject)

public:
	UCommonSession_HostSessionRequest() = default;

	ECommonSessionOnlineMode OnlineMode = ECommonSessionOnlineMode::Online;
	bool bUseLobbies = false;
	FString ModeNameForAdvertisement;
	FPrimaryAssetId MapID;
	// URL options of the travel ("game" -> "Lobby").
	TMap<FString, FString> ExtraArgs;
	int32 MaxPlayerCount = 16;

	// The map part of the travel URL: the map's package when the asset manager knows it, else its name.
	FString GetMapName() const;
	FString ConstructTravelURL() const;
	// False with OutError filled for a request that cannot be hosted.
	bool ValidateAndLogErrors(FText& OutError) const;
};

// What the current session was hosted with.
struct FCommonSessionInfo
{
	bool bIsActive = false;
	FName SessionName;
	FString ModeName;
	ECommonSessionOnlineMode OnlineMode = ECommonSessionOnlineMode::Offline;
	bool bUseLobbies = false;
	int32 MaxPlayers = 0;
	FPrimaryAssetId MapID;
	FString TravelURL;
};

class UCommonSessionSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UCommonSessionSubsystem, UGameInstanceSubsystem)

public:
	UCommonSessionSubsystem() = default;

	FCommonSessionOnCreateSessionComplete_Dynamic OnCreateSessionCompleteEvent;

	UCommonSession_HostSessionRequest* CreateOnlineHostSessionRequest();
	virtual void HostSession(APlayerController* HostingPlayer, UCommonSession_HostSessionRequest* Request);
	// Ends the current session (and a hosting under way).
	virtual void CleanUpSessions();

	const FCommonSessionInfo& GetActiveSession() const { return ActiveSession; }
	bool IsHostingPending() const { return bHostingPending; }

	void Deinitialize() override;

private:
	void FinishHosting(uint32 Attempt, FCommonSessionInfo Info, TWeakObjectPtr<APlayerController> HostingPlayer);
	void Fail(const FString& ErrorId, const FText& ErrorText);
	bool CheckHostingPlayer(APlayerController* HostingPlayer, FText& OutError) const;

	FCommonSessionInfo ActiveSession;
	uint32 HostingAttempt = 0;
	bool bHostingPending = false;
};
