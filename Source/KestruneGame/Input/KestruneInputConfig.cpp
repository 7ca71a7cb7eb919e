/*
 * Looks up the input action paired with a gameplay tag. Both public functions search through
 * FindForTag and differ only in the list they pass and the text they log, so a change to the
 * matching rule affects native and ability input alike.
 */
#include "KestruneGame/Input/KestruneInputConfig.h"

#include "Core/Logging/Log.h"
#include "KestruneGame/System/KestruneLogChannels.h"

namespace
{
	const UInputAction* FindForTag(const TArray<FKestruneInputAction>& Actions, const FGameplayTag& InputTag)
	{
		for (const FKestruneInputAction& Entry : Actions)
		{
			// An entry without an action is skipped, so a later entry with the same tag can still
			// match.
			if (Entry.InputAction && Entry.InputTag == InputTag)
			{
				return Entry.InputAction;
			}
		}
		return nullptr;
	}
}

const UInputAction* UKestruneInputConfig::FindNativeInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound) const
{
	if (const UInputAction* Action = FindForTag(NativeInputActions, InputTag))
	{
		return Action;
	}
	if (bLogNotFound)
	{
		UE_LOG(LogKestrune, Error, TEXT("Can't find NativeInputAction for InputTag [%s] on InputConfig [%s]."), *InputTag.ToString(), *GetName());
	}
	return nullptr;
}

const UInputAction* UKestruneInputConfig::FindAbilityInputActionForTag(const FGameplayTag& InputTag, bool bLogNotFound) const
{
	if (const UInputAction* Action = FindForTag(AbilityInputActions, InputTag))
	{
		return Action;
	}
	if (bLogNotFound)
	{
		UE_LOG(LogKestrune, Error, TEXT("Can't find AbilityInputAction for InputTag [%s] on InputConfig [%s]."), *InputTag.ToString(), *GetName());
	}
	return nullptr;
}
