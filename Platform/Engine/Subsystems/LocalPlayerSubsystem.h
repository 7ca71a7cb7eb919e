// Local-player subsystems: one of each class per local player, created when the player is added to
// its game instance (ULocalPlayer::PlayerAdded) and deinitialised when it is removed. Only local
// players have them: a remote player's connection has none.
#pragma once

#include "Engine/Subsystems/Subsystem.h"

class ULocalPlayer;

class ULocalPlayerSubsystem : public USubsystem
{
	KCLASS(ULocalPlayerSubsystem, USubsystem, KCLASS_FLAGS(CLASS_Abstract))

public:
	ULocalPlayerSubsystem() = default;

	ULocalPlayer* GetLocalPlayer() const;
	template <class T>
	T* GetLocalPlayer() const
	{
		return Cast<T>(GetLocalPlayer());
	}
	UWorld* GetWorld() const override;
};
