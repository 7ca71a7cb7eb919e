// UKestrunePlayerJoinFlowComponent: the player-state component of a joining player's flow. It takes
// part in the loading-screen query with the interface's default answer: no loading screen needed.
// Game thread only.
#pragma once

#include "CommonLoadingScreen/LoadingProcessInterface.h"
#include "Engine/GameFramework/GameFrameworkComponent.h"

class UKestrunePlayerJoinFlowComponent : public UPlayerStateComponent, public ILoadingProcessInterface
{
	KCLASS(UKestrunePlayerJoinFlowComponent, UPlayerStateComponent)

public:
	UKestrunePlayerJoinFlowComponent() = default;
};
