// AModularGameStateBase and AModularGameState: game states that take part in the component manager
// (receiver from PreInitializeComponents to EndPlay, NAME_GameActorReady at BeginPlay) and tell
// their UGameStateComponents when the match starts.
#pragma once

#include "Engine/GameFramework/GameState.h"
#include "Engine/GameFramework/GameStateBase.h"

class AModularGameStateBase : public AGameStateBase
{
	KCLASS(AModularGameStateBase, AGameStateBase)

public:
	AModularGameStateBase() = default;

	void PreInitializeComponents() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};

class AModularGameState : public AGameState
{
	KCLASS(AModularGameState, AGameState)

public:
	AModularGameState() = default;

	void PreInitializeComponents() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

protected:
	void HandleMatchHasStarted() override;
};
