// AModularPlayerState: a player state that takes part in the component manager and copies its
// UPlayerStateComponents' data along with its own.
#pragma once

#include "Engine/GameFramework/PlayerState.h"

class AModularPlayerState : public APlayerState
{
	KCLASS(AModularPlayerState, APlayerState)

public:
	AModularPlayerState() = default;

	void PreInitializeComponents() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void CopyProperties(APlayerState* PlayerState) override;
};
