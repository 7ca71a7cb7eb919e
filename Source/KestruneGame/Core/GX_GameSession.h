// AGX_GameSession: the game's session class; it keeps the engine session's rules.
#pragma once

#include "Engine/GameFramework/GameSession.h"

class AGX_GameSession : public AGameSession
{
	KCLASS(AGX_GameSession, AGameSession, KCLASS_CONFIG(Game))

public:
	AGX_GameSession() = default;

	bool KickPlayer(APlayerController* KickedPlayer, const FText& KickReason) override
	{
		return Super::KickPlayer(KickedPlayer, KickReason);
	}
};
