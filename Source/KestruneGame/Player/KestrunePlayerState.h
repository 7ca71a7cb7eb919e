// AKestrunePlayerState: a player's replicated state. It carries the player's save component (its
// local save is the game's local-player save object) and announces players who join a world that
// has been running for two seconds or more.
// Game thread only.
#pragma once

#include "Engine/GameFramework/ModularPlayerState.h"

class UGX_PlayerSaveComponent;

class AKestrunePlayerState : public AModularPlayerState
{
	KCLASS_DECLARE(AKestrunePlayerState, AModularPlayerState)

public:
	AKestrunePlayerState();

	static constexpr double WelcomeMessageDelaySeconds = 2.0;

	UGX_PlayerSaveComponent* GetPlayerSaveComponent() const { return PlayerSaveComponent; }
	void HandleWelcomeMessage() override;

protected:
	UGX_PlayerSaveComponent* PlayerSaveComponent = nullptr;
};
