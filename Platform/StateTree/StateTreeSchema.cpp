/*
 * Builds the list of context items a tree may bind to and looks them up by name. Constructors set
 * default classes and build the list at once; a later refresh rebuilds it from the current class
 * properties.
 */
#include "StateTree/StateTreeSchema.h"

#include "Engine/GameFramework/AIController.h"

KCLASS_DEFINE(UStateTreeComponentSchema, KCLASS_PACKAGE("GameplayStateTreeModule"), KPROPERTY(ContextActorClass, CPF_Edit))
KCLASS_DEFINE(UStateTreeAIComponentSchema, KCLASS_PACKAGE("GameplayStateTreeModule"), KPROPERTY(AIControllerClass, CPF_Edit))

const FStateTreeExternalDataDesc* UStateTreeSchema::FindContextData(FName Name) const
{
	for (const FStateTreeExternalDataDesc& Desc : GetContextDataDescs())
	{
		if (Desc.Name == Name)
		{
			// Points into the array, so a refresh invalidates it.
			return &Desc;
		}
	}
	return nullptr;
}

UStateTreeComponentSchema::UStateTreeComponentSchema()
{
	ContextActorClass = AActor::StaticClass();
	// Virtual calls do not reach a derived class during construction, hence the explicit
	// qualification; the AI schema refreshes again in its own constructor.
	UStateTreeComponentSchema::RefreshContextDataDescs();
}

UClass* UStateTreeComponentSchema::GetContextActorClass() const
{
	return ContextActorClass ? ContextActorClass.Get() : AActor::StaticClass();
}

void UStateTreeComponentSchema::RefreshContextDataDescs()
{
	// Emptied first so that repeated refreshes do not add duplicates.
	ContextDataDescs.Reset();
	ContextDataDescs.Add(FStateTreeExternalDataDesc(FName(TEXT("Actor")), GetContextActorClass(), FGuid(0x1D971B00, 0x28884FDE, 0xB5436802, 0x36984FD5)));
}

UStateTreeAIComponentSchema::UStateTreeAIComponentSchema()
{
	AIControllerClass = AAIController::StaticClass();
	UStateTreeAIComponentSchema::RefreshContextDataDescs();
}

void UStateTreeAIComponentSchema::RefreshContextDataDescs()
{
	// Must run first: it clears the list and adds "Actor" at index 0, leaving "AIController" at
	// index 1.
	Super::RefreshContextDataDescs();
	UClass* ControllerClass = AIControllerClass ? AIControllerClass.Get() : AAIController::StaticClass();
	ContextDataDescs.Add(FStateTreeExternalDataDesc(FName(TEXT("AIController")), ControllerClass, FGuid(0xEDB3CD97, 0x95F94E0A, 0xBD15207B, 0x98645CDC)));
}
