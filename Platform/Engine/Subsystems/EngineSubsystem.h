// Engine subsystems: created when the engine initialises, deinitialised when it shuts down.
#pragma once

#include "Engine/Subsystems/Subsystem.h"

class UEngineSubsystem : public USubsystem
{
	KCLASS(UEngineSubsystem, USubsystem, KCLASS_FLAGS(CLASS_Abstract))

public:
	UEngineSubsystem() = default;
};
