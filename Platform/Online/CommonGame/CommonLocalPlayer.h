// UCommonLocalPlayer: a local player that tells listeners when it gets its controller and owns a
// root UI layout (through the UI manager's policy).
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/LocalPlayer.h"

class APlayerController;
class UCommonLocalPlayer;
class UPrimaryGameLayout;

DECLARE_MULTICAST_DELEGATE_TwoParams(FPlayerControllerSetDelegate, UCommonLocalPlayer* /*LocalPlayer*/, APlayerController* /*PlayerController*/);

class UCommonLocalPlayer : public ULocalPlayer
{
	KCLASS(UCommonLocalPlayer, ULocalPlayer)

public:
	UCommonLocalPlayer() = default;

	FPlayerControllerSetDelegate OnPlayerControllerSet;

	// The player's primary game layout, or null before the UI manager made it.
	UPrimaryGameLayout* GetRootUILayout() const;
};
