// AKestrunePlayerState: a player's replicated state. It carries the player's save component (its
// local save is the game's local-player save object) and UI-visibility component, tells scripts when
// the owning client has it (K2_ClientInitialize), and announces players who join a world that has
// been running for two seconds or more.
// Game thread only.
#pragma once

#include "Engine/GameFramework/ModularPlayerState.h"

class AController;
class UGX_PlayerSaveComponent;
class UGX_UIVisibilityComponent;

class AKestrunePlayerState : public AModularPlayerState
{
	KCLASS_DECLARE(AKestrunePlayerState, AModularPlayerState)

public:
	AKestrunePlayerState();

	static constexpr double WelcomeMessageDelaySeconds = 2.0;

	UGX_PlayerSaveComponent* GetPlayerSaveComponent() const { return PlayerSaveComponent; }
	UGX_UIVisibilityComponent* GetUIVisibilityComponent() const { return UIVisibilityComponent; }
	void HandleWelcomeMessage() override;
	// The base, then the script event K2_ClientInitialize with the controller.
	void ClientInitialize(AController* C) override;

protected:
	// Script event ("Kestrune|PlayerState").
	virtual void K2_ClientInitialize(AController* Controller) {}

	UGX_PlayerSaveComponent* PlayerSaveComponent = nullptr;
	UGX_UIVisibilityComponent* UIVisibilityComponent = nullptr;
};
