/*
 * Turns an activity asset into contexts and checks the asset's own data. CreateContext takes a
 * bare object from the overridable OnCreateActivityContext, then ties it to the component, owner
 * actor, slot and this definition, so an override has only to supply the object. The definition
 * keeps no list of what it made; the caller has to hold on to the result.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"

#include "Core/Misc/AssertionMacros.h"
#include "Core/String/Text.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/UObjectGlobals.h"
#include "SmartObjects/SmartObjectSlotValidationFilter.h"
#include "StateTree/StateTree.h"

KCLASS_DEFINE(UGX_SmartObjectActivityDefinition, KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(ActivityTag, CPF_Edit),
	KPROPERTY(StateTree, CPF_Edit), KPROPERTY(SmartObjectUserCapsuleParams, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(SmartObjectSlotValidationFilter, CPF_Edit))

UGX_ActivityContext* UGX_SmartObjectActivityDefinition::OnCreateActivityContext(UObject* InOwner)
{
	return NewObject<UGX_ActivityContext>(InOwner);
}

UGX_ActivityContext* UGX_SmartObjectActivityDefinition::CreateContext(UGX_SmartObjectComponent* InSmartObjectComponent, AActor* InOwnerActor,
	const FSmartObjectSlotHandle& InSlotHandle)
{
	// The component passes only the handles of its registered slots: an invalid one is a programming error,
	// and gives no context rather than one that no slot lookup would find.
	if (!ensureMsgf(InSlotHandle.IsValid(), TEXT("%s was given an invalid slot handle for %s"), TEXT("UGX_SmartObjectActivityDefinition::CreateContext"),
			*GetName()))
	{
		return nullptr;
	}
	// The component goes in as the owner, which by default makes it the context's outer.
	UGX_ActivityContext* Context = OnCreateActivityContext(InSmartObjectComponent);
	if (!ensureMsgf(Context != nullptr, TEXT("%s OnCreateActivityContext did not instantiate an Activity Context"),
			TEXT("UGX_SmartObjectActivityDefinition::CreateContext")))
	{
		return nullptr;
	}
	// Initialize comes before the state change, so the context has been given its slot and
	// definition by the time it is set Ready.
	Context->Initialize(InSmartObjectComponent, InOwnerActor, InSlotHandle, this);
	Context->SetActivityState(EActivityContextState::Ready);
	return Context;
}

void UGX_SmartObjectActivityDefinition::GetActivityDefinitionDebugData(FActivityContextDebugData& InOutDebugData) const
{
	InOutDebugData.DebugStrings.Add(TEXT("---Activity Definition ---"));
	InOutDebugData.DebugStrings.Add(FString(TEXT("Activity Tag: ")) + ActivityTag.GetTagName().ToString());
}

EDataValidationResult UGX_SmartObjectActivityDefinition::IsDataValid(FDataValidationContext& Context) const
{
	// The two checks are independent: an asset with neither tag nor tree gets two errors before
	// the base validation runs.
	if (!ActivityTag.IsValid())
	{
		Context.AddError(FText::FromString(GetName() + TEXT(" invalid: Invalid Task Tag")));
	}
	if (!StateTree)
	{
		Context.AddError(FText::FromString(GetName() + TEXT(" invalid: Invalid State Tree")));
	}
	return Super::IsDataValid(Context);
}
