/*
 * Forwards a console command's text to the callback subsystem, which is looked up on every call,
 * so no pointer to it is kept between calls.
 */
#include "KestruneGame/Cheats/KestruneCheatManager.h"

#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"

void UKestruneCheatManager::CheatDebugTrigger(const FString& Message)
{
	UGX_CallbackSubsystem* Callbacks = UGX_CallbackSubsystem::Get(this);
	if (!IsValid(Callbacks))
	{
		UE_LOG(LogKestruneCheatManager, Warning, TEXT("CheatDebugTrigger: this world has no callback subsystem; \"%s\" was not sent."), *Message);
		return;
	}
	Callbacks->EmitDebugCallback(Message);
}
