/*
 * Registers the action's properties for editing and tells from what its triggers declare they
 * support, not from their current state, whether it can be under way.
 */
#include "EnhancedInput/Actions/InputAction.h"

#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"

KCLASS_DEFINE(UInputAction, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(ActionDescription, CPF_Edit), KPROPERTY(bConsumeInput, CPF_Edit),
	KPROPERTY(ValueType, CPF_Edit), KPROPERTY(Triggers, CPF_Edit | CPF_InstancedReference),
	KPROPERTY(Modifiers, CPF_Edit | CPF_InstancedReference), KPROPERTY(PlayerMappableKeySettings, CPF_Edit | CPF_InstancedReference))

bool UInputAction::HasOngoingTriggers() const
{
	for (const UInputTrigger* Trigger : Triggers)
	{
		// Null entries are skipped, and the mask test also accepts a trigger that supports other
		// events besides Ongoing.
		if (Trigger && (uint8(Trigger->GetSupportedTriggerEvents()) & uint8(ETriggerEventsSupported::Ongoing)) != 0)
		{
			return true;
		}
	}
	return false;
}
