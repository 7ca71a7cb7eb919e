// AKestruneGameState: the replicated game state of the game's maps. It publishes the server's
// average frame rate, carries the save-session component of the level's save, and runs the game's
// start-of-match flow through its game-flow component.
// Game thread only.
#pragma once

#include "CommonLoadingScreen/LoadingProcessInterface.h"
#include "Engine/GameFramework/ModularGameState.h"

class UGX_SaveSessionComponent;
class UKestruneGameFlowStateComponent;

class AKestruneGameState : public AModularGameState, public ILoadingProcessInterface
{
	KCLASS_DECLARE(AKestruneGameState, AModularGameState)

public:
	AKestruneGameState();

	void Tick(float DeltaSeconds) override;

	float GetServerFPS() const { return ServerFPS; }
	UGX_SaveSessionComponent* GetSaveSessionComponent() const { return SaveSessionComponent; }
	UKestruneGameFlowStateComponent* GetGameFlowComponent() const { return GameFlowComponent; }

protected:
	float ServerFPS = 0.f;
	UGX_SaveSessionComponent* SaveSessionComponent = nullptr;
	UKestruneGameFlowStateComponent* GameFlowComponent = nullptr;
};
