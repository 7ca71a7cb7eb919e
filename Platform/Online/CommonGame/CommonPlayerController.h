// ACommonPlayerController: a modular player controller that tells its common local player when it
// receives it.
#pragma once

#include "Engine/GameFramework/ModularPlayerController.h"

class ACommonPlayerController : public AModularPlayerController
{
	KCLASS(ACommonPlayerController, AModularPlayerController)

public:
	ACommonPlayerController() = default;

	void ReceivedPlayer() override;
};
