/*
 * Appends the activity context to the items the interaction schema already describes to its state
 * trees, as early as construction.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityStateTreeSchema.h"

#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"

KCLASS_DEFINE(UGX_ActivityStateTreeSchema)

const FName UGX_ActivityStateTreeSchema::ActivityContextName(TEXT("Activity Context"));

UGX_ActivityStateTreeSchema::UGX_ActivityStateTreeSchema()
{
	// A virtual call here could not reach a subclass's override, so the name says whose version
	// runs.
	UGX_ActivityStateTreeSchema::RefreshContextDataDescs();
}

void UGX_ActivityStateTreeSchema::RefreshContextDataDescs()
{
	Super::RefreshContextDataDescs();
	ContextDataDescs.Add(FStateTreeExternalDataDesc(ActivityContextName, UGX_ActivityContext::StaticClass(), FGuid()));
}
