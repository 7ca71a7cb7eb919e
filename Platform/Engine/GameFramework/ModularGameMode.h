// AModularGameModeBase and AModularGameMode: game modes whose default classes are the modular
// actors (components can be added to them through UGameFrameworkComponentManager).
#pragma once

#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/GameModeBase.h"

class AModularGameModeBase : public AGameModeBase
{
	KCLASS(AModularGameModeBase, AGameModeBase)

public:
	AModularGameModeBase();
};

class AModularGameMode : public AGameMode
{
	KCLASS(AModularGameMode, AGameMode)

public:
	AModularGameMode();
};
