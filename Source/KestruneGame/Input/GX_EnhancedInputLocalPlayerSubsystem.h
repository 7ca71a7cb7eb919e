// UGX_EnhancedInputLocalPlayerSubsystem: registers the game's input mapping contexts
// (UGX_GameSettingSettings::InputMappingsToRegister) with each local player's enhanced-input user
// settings when the player is added, so that their player-mappable keys have rows in the key profiles
// before any context is applied. Contexts that do not load are skipped; a player without user settings
// registers nothing.
// Game thread only.
#pragma once

#include "Engine/Subsystems/LocalPlayerSubsystem.h"

class UGX_EnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
	KCLASS(UGX_EnhancedInputLocalPlayerSubsystem, ULocalPlayerSubsystem)

public:
	UGX_EnhancedInputLocalPlayerSubsystem() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;
};
