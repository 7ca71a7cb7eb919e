/*
 * Describes the data an interaction tree may bind to, and which actor classes it accepts. The two
 * class properties feed the first two descriptions, so the list is built in the constructor and
 * again after loading; code that changes a class elsewhere must call RefreshContextDataDescs
 * itself.
 */
#include "GameplayInteractions/GameplayInteractionStateTreeSchema.h"

#include "Engine/GameFramework/Actor.h"
#include "GameplayInteractions/GameplayInteractionsTypes.h"
#include "SmartObjects/SmartObjectTypes.h"

KCLASS_DEFINE(UGameplayInteractionStateTreeSchema, KCLASS_PACKAGE("GameplayInteractionsModule"), KPROPERTY(ContextActorClass, CPF_Edit),
	KPROPERTY(SmartObjectActorClass, CPF_Edit))

UGameplayInteractionStateTreeSchema::UGameplayInteractionStateTreeSchema()
{
	ContextActorClass = AActor::StaticClass();
	SmartObjectActorClass = AActor::StaticClass();
	// Both classes must be set before this. Overrides in subclasses are not reached during base
	// construction, so a subclass with its own items has to refresh in its own constructor.
	UGameplayInteractionStateTreeSchema::RefreshContextDataDescs();
}

UClass* UGameplayInteractionStateTreeSchema::GetContextActorClass() const
{
	// A cleared property falls back to AActor, so callers may use the result without a null check,
	// as ValidateStateTreeSchema does.
	return ContextActorClass ? ContextActorClass.Get() : AActor::StaticClass();
}

UClass* UGameplayInteractionStateTreeSchema::GetSmartObjectActorClass() const
{
	return SmartObjectActorClass ? SmartObjectActorClass.Get() : AActor::StaticClass();
}

void UGameplayInteractionStateTreeSchema::PostLoad()
{
	Super::PostLoad();
	// Loading may have replaced the defaults: if ContextActorClass is now APawn, the "Actor" item
	// built by the constructor still says AActor until this runs.
	RefreshContextDataDescs();
}

void UGameplayInteractionStateTreeSchema::RefreshContextDataDescs()
{
	// Trees bind the items by these ids: they never change.
	ContextDataDescs.Reset();
	// The list was emptied first, so running this from both the constructor and PostLoad leaves
	// five items, not ten.
	ContextDataDescs.Add(FStateTreeExternalDataDesc(FName(TEXT("Actor")), GetContextActorClass(), FGuid(0xDFB93B9E, 0xEDBE4906, 0x851C66B2, 0x7585FA21)));
	ContextDataDescs.Add(
		FStateTreeExternalDataDesc(FName(TEXT("SmartObjectActor")), GetSmartObjectActorClass(), FGuid(0x870E433F, 0x99314B95, 0x982B78B0, 0x1B63BBD1)));
	ContextDataDescs.Add(FStateTreeExternalDataDesc(FName(TEXT("SmartObjectClaimedHandle")), FSmartObjectClaimHandle::StaticStruct(),
		FGuid(0x13BAB427, 0x26DB4A4A, 0xBD5F937E, 0xDB39F841)));
	ContextDataDescs.Add(FStateTreeExternalDataDesc(FName(TEXT("SlotEntranceHandle")), FSmartObjectSlotEntranceHandle::StaticStruct(),
		FGuid(0x0A5E8ECF, 0x4A7E4C4F, 0xA3D2B2B8, 0x5C9D31E6)));
	ContextDataDescs.Add(FStateTreeExternalDataDesc(FName(TEXT("AbortContext")), FGameplayInteractionAbortContext::StaticStruct(),
		FGuid(0xEDB3CD97, 0x95F94E0A, 0xBD15207B, 0x98645CDD)));
}
