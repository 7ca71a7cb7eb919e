// An online session as a platform describes it: its settings, its connection info and its owner, and
// the session search result that carries one. DumpSession writes a session to the log.
// Leaves out: typed setting values and their advertisement (settings are text here), search queries.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/GameFramework/OnlineReplStructs.h"

struct FOnlineSessionSettings
{
	int32 NumPublicConnections = 0;
	int32 NumPrivateConnections = 0;
	bool bShouldAdvertise = false;
	bool bAllowJoinInProgress = false;
	bool bIsLANMatch = false;
	bool bIsDedicated = false;
	bool bUsesStats = false;
	bool bAllowInvites = false;
	bool bUsesPresence = false;
	bool bAllowJoinViaPresence = false;
	bool bAllowJoinViaPresenceFriendsOnly = false;
	bool bAntiCheatProtected = false;
	bool bUseLobbiesIfAvailable = false;
	int32 BuildUniqueId = 0;
	// Custom settings (game mode, map, ...), in the order they were set.
	TMap<FName, FString> Settings;
};

// How to reach a session. Platforms fill in their own id and address.
struct FOnlineSessionInfo
{
	FString SessionId;
	FString HostAddress;

	bool IsValid() const { return !SessionId.IsEmpty(); }
	FString ToString() const;
};

struct FOnlineSession
{
	FUniqueNetIdRepl OwningUserId;
	FString OwningUserName;
	FOnlineSessionSettings SessionSettings;
	TSharedPtr<FOnlineSessionInfo> SessionInfo;
	int32 NumOpenPrivateConnections = 0;
	int32 NumOpenPublicConnections = 0;

	FString GetSessionIdStr() const { return SessionInfo ? SessionInfo->SessionId : FString(TEXT("InvalidSession")); }
};

struct FOnlineSessionSearchResult
{
	FOnlineSession Session;
	// Round trip to the host; 9999 until measured.
	int32 PingInMs = 9999;

	// A result names its owner and can be reached.
	bool IsValid() const { return Session.OwningUserId.IsValid() && IsSessionInfoValid(); }
	bool IsSessionInfoValid() const { return Session.SessionInfo.IsValid() && Session.SessionInfo->IsValid(); }
	FString GetSessionIdStr() const { return Session.GetSessionIdStr(); }
};

// Writes the session (owner, open connections, connection info, then its settings) to LogOnline at Log
// verbosity, one value per line. Nothing for null.
void DumpSession(const FOnlineSession* Session);
void DumpSessionSettings(const FOnlineSessionSettings* SessionSettings);
