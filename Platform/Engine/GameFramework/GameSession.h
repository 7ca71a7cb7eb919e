// AGameSession: the server's session rules for logins: the player limit (MaxPlayers, from the
// URL option "MaxPlayers" or the session layer) and kicking.
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "Engine/GameFramework/Info.h"
#include "Engine/GameFramework/OnlineReplStructs.h"

class APlayerController;

class AGameSession : public AInfo
{
	KCLASS(AGameSession, AInfo)

public:
	AGameSession();

	int32 MaxPlayers = 16;
	int32 MaxSpectators = 2;
	FName SessionName;

	// Reads "MaxPlayers" and "MaxSpectators" from the URL options.
	virtual void InitOptions(const FString& Options);
	// An empty string approves; otherwise the reason the login is refused.
	virtual FString ApproveLogin(const FString& Options);
	virtual bool AtCapacity(bool bSpectator) const;
	virtual void RegisterPlayer(APlayerController* NewPlayer, const FUniqueNetIdRepl& UniqueId, bool bWasFromInvite);
	virtual void UnregisterPlayer(const APlayerController* ExitingPlayer);
	virtual void PostLogin(APlayerController* NewPlayer) {}
	// Removes a remote player (its controller is destroyed, Logout runs); a local player cannot be
	// kicked. True when the player was removed.
	virtual bool KickPlayer(APlayerController* KickedPlayer, const FText& KickReason);
	int32 GetNumRegisteredPlayers() const { return RegisteredPlayers.Num(); }

private:
	TArray<FUniqueNetIdRepl> RegisteredPlayers;
};
