/*
 * Routes a player-facing message to the listeners bound to the delegate, or writes it to the log
 * as a warning when there are none.
 */
#include "Online/CommonUser/CommonUserSubsystem.h"

#include "Core/Logging/Log.h"

DEFINE_LOG_CATEGORY_STATIC(LogCommonUser, Log, All);

void UCommonUserSubsystem::SendSystemMessage(FGameplayTag MessageType, FText TitleText, FText BodyText)
{
	if (OnHandleSystemMessage.IsBound())
	{
		OnHandleSystemMessage.Broadcast(MessageType, TitleText, BodyText);
		return;
	}
	UE_LOG(LogCommonUser, Warning, TEXT("System message %s: %s: %s"), *MessageType.ToString(), *TitleText.ToString(), *BodyText.ToString());
}
