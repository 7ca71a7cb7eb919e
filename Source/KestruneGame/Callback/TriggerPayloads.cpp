/*
 * Builds the reflection descriptors of the trigger payloads at one known moment instead of at each
 * type's first use.
 */
#include "KestruneGame/Callback/TriggerPayloads.h"

namespace KestruneTriggerPayloads
{
	void RegisterPayloadTypes()
	{
		// The returned descriptors are ignored; the calls matter for building them. The shared
		// base comes first, and FGX_ItemInformation precedes FTriggerPayload_Craft, which holds
		// one. A new payload struct needs its own line here.
		FGX_CallbackSubsystemPayloadType::StaticStruct();
		FGX_ItemInformation::StaticStruct();
		FTriggerPayload_AddFuel::StaticStruct();
		FTriggerPayload_Construct::StaticStruct();
		FTriggerPayload_ConsumeItem::StaticStruct();
		FTriggerPayload_Craft::StaticStruct();
		FTriggerPayload_DialogueFinished::StaticStruct();
		FTriggerPayload_Discover::StaticStruct();
		FTriggerPayload_GameStart::StaticStruct();
		FTriggerPayload_Gather::StaticStruct();
		FTriggerPayload_Learn::StaticStruct();
		FTriggerPayload_PlayerHopeUpdated::StaticStruct();
		FTriggerPayload_RemoveConstruction::StaticStruct();
		FTriggerPayload_RescueGnome::StaticStruct();
		FTriggerPayload_RevelHopeUpdated::StaticStruct();
		FTriggerPayload_Rumor::StaticStruct();
		FTriggerPayload_Rune::StaticStruct();
		FTriggerPayload_Spy::StaticStruct();
		FTriggerPayload_Tags_Granted::StaticStruct();
	}
}
