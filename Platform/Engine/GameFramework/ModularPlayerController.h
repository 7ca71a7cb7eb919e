// AModularPlayerController: a player controller that takes part in the component manager.
#pragma once

#include "Engine/GameFramework/PlayerController.h"

class AModularPlayerController : public APlayerController
{
	KCLASS(AModularPlayerController, APlayerController)

public:
	AModularPlayerController() = default;

	void PreInitializeComponents() override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
