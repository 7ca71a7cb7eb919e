// UCommonUserSubsystem: the user-facing side of the online layer that the game reaches: system
// messages (errors and notices for the player, by message tag) are handed to whoever shows them
// through OnHandleSystemMessage.
// Leaves out: platform users, login, privileges and input devices (a headless server has none).
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Core/String/Text.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

DECLARE_MULTICAST_DELEGATE_ThreeParams(FCommonUserHandleSystemMessageDelegate, FGameplayTag /*MessageType*/, FText /*TitleText*/,
	FText /*BodyText*/);

class UCommonUserSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UCommonUserSubsystem, UGameInstanceSubsystem)

public:
	UCommonUserSubsystem() = default;

	FCommonUserHandleSystemMessageDelegate OnHandleSystemMessage;

	// Hands the message to the listeners (logged when nobody listens, so that it is never lost).
	virtual void SendSystemMessage(FGameplayTag MessageType, FText TitleText, FText BodyText);
};
