// Game-instance subsystems: created when the game instance initialises, deinitialised when it
// shuts down.
#pragma once

#include "Engine/Subsystems/Subsystem.h"

class UGameInstance;

class UGameInstanceSubsystem : public USubsystem
{
	KCLASS(UGameInstanceSubsystem, USubsystem, KCLASS_FLAGS(CLASS_Abstract))

public:
	UGameInstanceSubsystem() = default;

	UGameInstance* GetGameInstance() const;
	// The game instance's world.
	UWorld* GetWorld() const override;
};
