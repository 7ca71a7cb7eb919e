/*
 * Writes sessions and their settings to the log as readable text. DumpSession prints the owner,
 * the open connections and the connection info, then hands the embedded settings to
 * DumpSessionSettings, which also works by itself. Both only read what they are given. One tab
 * marks a field, two tabs a custom setting.
 */
#include "Online/OnlineSubsystem/OnlineSessionSettings.h"

#include "Online/OnlineSubsystem/OnlineSubsystem.h"

namespace
{
	// Returns string literals, so the pointer can go straight to a %s argument with no lifetime to
	// look after.
	const TCHAR* BoolText(bool bValue)
	{
		return bValue ? TEXT("true") : TEXT("false");
	}
}

// An empty address is spelled out: id "42" without an address gives "SessionId: 42 HostAddress:
// none".
FString FOnlineSessionInfo::ToString() const
{
	return FString::Printf(TEXT("SessionId: %s HostAddress: %s"), *SessionId, HostAddress.IsEmpty() ? TEXT("none") : *HostAddress);
}

void DumpSession(const FOnlineSession* Session)
{
	if (!Session)
	{
		return;
	}
	UE_LOG_ONLINE(Log, TEXT("Session dump:"));
	UE_LOG_ONLINE(Log, TEXT("	OwningPlayerName: %s"), *Session->OwningUserName);
	UE_LOG_ONLINE(Log, TEXT("	OwningPlayerId: %s"), Session->OwningUserId.IsValid() ? *Session->OwningUserId.ToString() : TEXT("invalid"));
	UE_LOG_ONLINE(Log, TEXT("	NumOpenPrivateConnections: %d"), Session->NumOpenPrivateConnections);
	UE_LOG_ONLINE(Log, TEXT("	NumOpenPublicConnections: %d"), Session->NumOpenPublicConnections);
	UE_LOG_ONLINE(Log, TEXT("	SessionInfo: %s"), Session->SessionInfo ? *Session->SessionInfo->ToString() : TEXT("none"));
	// The address of a member is never null, so the null check over there serves direct callers.
	DumpSessionSettings(&Session->SessionSettings);
}

void DumpSessionSettings(const FOnlineSessionSettings* SessionSettings)
{
	if (!SessionSettings)
	{
		return;
	}
	const FOnlineSessionSettings& S = *SessionSettings;
	UE_LOG_ONLINE(Log, TEXT("Session settings dump:"));
	UE_LOG_ONLINE(Log, TEXT("	NumPublicConnections: %d"), S.NumPublicConnections);
	UE_LOG_ONLINE(Log, TEXT("	NumPrivateConnections: %d"), S.NumPrivateConnections);
	UE_LOG_ONLINE(Log, TEXT("	bIsLanMatch: %s"), BoolText(S.bIsLANMatch));
	UE_LOG_ONLINE(Log, TEXT("	bIsDedicated: %s"), BoolText(S.bIsDedicated));
	UE_LOG_ONLINE(Log, TEXT("	bUsesStats: %s"), BoolText(S.bUsesStats));
	UE_LOG_ONLINE(Log, TEXT("	bShouldAdvertise: %s"), BoolText(S.bShouldAdvertise));
	UE_LOG_ONLINE(Log, TEXT("	bAllowJoinInProgress: %s"), BoolText(S.bAllowJoinInProgress));
	UE_LOG_ONLINE(Log, TEXT("	bAllowInvites: %s"), BoolText(S.bAllowInvites));
	UE_LOG_ONLINE(Log, TEXT("	bUsesPresence: %s"), BoolText(S.bUsesPresence));
	UE_LOG_ONLINE(Log, TEXT("	bAllowJoinViaPresence: %s"), BoolText(S.bAllowJoinViaPresence));
	UE_LOG_ONLINE(Log, TEXT("	bAllowJoinViaPresenceFriendsOnly: %s"), BoolText(S.bAllowJoinViaPresenceFriendsOnly));
	UE_LOG_ONLINE(Log, TEXT("	bAntiCheatProtected: %s"), BoolText(S.bAntiCheatProtected));
	UE_LOG_ONLINE(Log, TEXT("	bUseLobbiesIfAvailable: %s"), BoolText(S.bUseLobbiesIfAvailable));
	// The cast prints the signed id as eight hex digits: 255 becomes 0x000000ff and -1 becomes
	// 0xffffffff.
	UE_LOG_ONLINE(Log, TEXT("	BuildUniqueId: 0x%08x"), uint32(S.BuildUniqueId));
	UE_LOG_ONLINE(Log, TEXT("	Settings:"));
	for (const auto& Setting : S.Settings)
	{
		UE_LOG_ONLINE(Log, TEXT("		%s=%s"), *Setting.Key.ToString(), *Setting.Value);
	}
}
