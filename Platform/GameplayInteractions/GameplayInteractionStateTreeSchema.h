// UGameplayInteractionStateTreeSchema: the schema of interaction trees. Its context data, in order:
// "Actor" (ContextActorClass: the interacting actor), "SmartObjectActor" (SmartObjectActorClass: the
// smart object's actor), "SmartObjectClaimedHandle" (the claim), "SlotEntranceHandle" (the entrance used)
// and "AbortContext" (why the interaction is being stopped). Subclasses may append items of their own.
// Game thread only.
#pragma once

#include "Object/UObject/SubclassOf.h"
#include "StateTree/StateTreeSchema.h"

class AActor;

class UGameplayInteractionStateTreeSchema : public UStateTreeSchema
{
	KCLASS_DECLARE(UGameplayInteractionStateTreeSchema, UStateTreeSchema)

public:
	UGameplayInteractionStateTreeSchema();

	TSubclassOf<AActor> ContextActorClass;
	TSubclassOf<AActor> SmartObjectActorClass;

	[[nodiscard]] UClass* GetContextActorClass() const;
	[[nodiscard]] UClass* GetSmartObjectActorClass() const;

	void PostLoad() override;
	// Rebuilds the five items from the two actor classes.
	void RefreshContextDataDescs() override;
};
