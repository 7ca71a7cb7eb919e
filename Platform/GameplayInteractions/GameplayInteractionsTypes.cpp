/*
 * Defines the log category and registers the module's types by requesting each class and struct
 * descriptor once; the returned pointers are not needed.
 */
#include "GameplayInteractions/GameplayInteractionsTypes.h"

#include "GameplayInteractions/AITask_UseGameplayInteraction.h"
#include "GameplayInteractions/GameplayInteractionSmartObjectBehaviorDefinition.h"
#include "GameplayInteractions/GameplayInteractionStateTreeSchema.h"

DEFINE_LOG_CATEGORY(LogGameplayInteractions);

void GameplayInteractions::RegisterClasses()
{
	// The smart-object types go first, as the slot user record and the behaviour definition derive
	// from them.
	SmartObjects::RegisterClasses();
	FGameplayInteractionAbortContext::StaticStruct();
	FGameplayInteractionSlotUserData::StaticStruct();
	UGameplayInteractionStateTreeSchema::StaticClass();
	UGameplayInteractionSmartObjectBehaviorDefinition::StaticClass();
	UAITask_SmartObjectInteractionBase::StaticClass();
	UAITask_UseGameplayInteraction::StaticClass();
}
