/*
 * Reflection data and runtime behaviour for smart-object stations. A station builds its component
 * in the constructor, then passes it the filter and definition once the actor exists. Activities
 * accept an actor class by loading it, and the state-tree task turns a bound transform into a
 * vector on state entry.
 */
#include "KestruneContent/AI/SmartObjectStations.h"

KCLASS_DEFINE(UBP_SmartObjectActivity, KCLASS_CONTENT("/Game/AISystem/SmartObjects/BP_SmartObjectActivity"))
KCLASS_DEFINE(UBP_SitActivity, KCLASS_CONTENT("/Game/AISystem/SmartObjects/BP_SitActivity"))
KCLASS_DEFINE(UBP_EatActivity, KCLASS_CONTENT("/Game/AISystem/SmartObjects/BP_EatActivity"))
KCLASS_DEFINE(UBP_DrinkActivity, KCLASS_CONTENT("/Game/AISystem/SmartObjects/BP_DrinkActivity"))
KCLASS_DEFINE(UBP_StationSmartObjectComponent)
KCLASS_DEFINE(ABP_SmartObjectStation, KCLASS_CONTENT("/Game/AISystem/SmartObjects/BP_SmartObjectStation"),
	KPROPERTY(SmartObject, CPF_BlueprintVisible | CPF_BlueprintReadOnly), KPROPERTY(SmartObjectDefinition, CPF_Edit),
	KPROPERTY(SlotValidationFilter, CPF_Edit))
KCLASS_DEFINE(USTT_TransformLocation, KPROPERTY(Transform, CPF_Edit), KPROPERTY(Location, CPF_Edit))

bool UBP_SmartObjectActivity::VerifySetup(const TSoftClassPtr<AActor>& InClassActorPtr) const
{
	// Loads the class on the spot, so the call can block; an empty or unresolvable pointer gives
	// false.
	return InClassActorPtr.LoadSynchronous() != nullptr;
}

ABP_SmartObjectStation::ABP_SmartObjectStation()
{
	SetReplicates(true);
	SmartObject = CreateDefaultSubobject<UBP_StationSmartObjectComponent>(FName(TEXT("SmartObject")));
	SetRootComponent(SmartObject);
}

void ABP_SmartObjectStation::PostActorCreated()
{
	Super::PostActorCreated();
	// The filter goes in before UseDefinition registers the component, so registration already
	// finds it set.
	SmartObject->ValidationFilter = SlotValidationFilter;
	if (SmartObjectDefinition)
	{
		SmartObject->UseDefinition(SmartObjectDefinition);
	}
}

USTT_TransformLocation::USTT_TransformLocation()
{
	bShouldCallTick = false;
}

EStateTreeRunStatus USTT_TransformLocation::ReceiveEnterState(const FStateTreeTransitionResult& Transition)
{
	// Read once per state entry; with ticking off, later changes to Transform are not picked up.
	Location = Transform.GetLocation();
	return EStateTreeRunStatus::Running;
}
