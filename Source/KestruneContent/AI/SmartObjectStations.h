// The smart objects of the default content (what the shipped game writes in script):
// BP_SmartObjectActivity is the base of the activity definition classes the stations' slots offer (its
// setup answer: any actor class that loads can host it), one class per activity (BP_SitActivity,
// BP_EatActivity, BP_DrinkActivity): a use of a slot performs the slot's first activity of the class the
// claim names, so a slot offering eating and drinking lets a creature do either. BP_SmartObjectStation is an actor that is a smart object: its
// root is a smart-object component whose owner counts as active (so the debug switch is hooked at begin
// play); its content children name the smart-object definition and the slot validation filter, which it
// hands the component as soon as it is created. STT_TransformLocation publishes the location of a bound
// transform (a found entrance) as a vector for the tasks that move to one.
// Game thread only.
#pragma once

#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeTaskBlueprintBase.h"
#include "Core/Math/Transform.h"
#include "Engine/GameFramework/Actor.h"

class UBP_SmartObjectActivity : public UGX_SmartObjectActivityDefinition
{
	KCLASS_DECLARE(UBP_SmartObjectActivity, UGX_SmartObjectActivityDefinition)

public:
	UBP_SmartObjectActivity() = default;

	bool VerifySetup(const TSoftClassPtr<AActor>& InClassActorPtr) const override;
};

class UBP_SitActivity : public UBP_SmartObjectActivity
{
	KCLASS_DECLARE(UBP_SitActivity, UBP_SmartObjectActivity)

public:
	UBP_SitActivity() = default;
};

class UBP_EatActivity : public UBP_SmartObjectActivity
{
	KCLASS_DECLARE(UBP_EatActivity, UBP_SmartObjectActivity)

public:
	UBP_EatActivity() = default;
};

class UBP_DrinkActivity : public UBP_SmartObjectActivity
{
	KCLASS_DECLARE(UBP_DrinkActivity, UBP_SmartObjectActivity)

public:
	UBP_DrinkActivity() = default;
};

class UBP_StationSmartObjectComponent : public UGX_SmartObjectComponent
{
	KCLASS_DECLARE(UBP_StationSmartObjectComponent, UGX_SmartObjectComponent)

public:
	UBP_StationSmartObjectComponent() = default;

	// The station's script sets its definition at run time.
	void UseDefinition(USmartObjectDefinition* InDefinition) { RegisterSmartObjectDefinitionToSubsystem(InDefinition); }

protected:
	bool GetIsOwnerActive() const override { return true; }
};

class ABP_SmartObjectStation : public AActor
{
	KCLASS_DECLARE(ABP_SmartObjectStation, AActor)

public:
	ABP_SmartObjectStation();

	UBP_StationSmartObjectComponent* SmartObject = nullptr;
	// Set by the content children.
	TObjectPtr<USmartObjectDefinition> SmartObjectDefinition;
	TSubclassOf<USmartObjectSlotValidationFilter> SlotValidationFilter;

	void PostActorCreated() override;
};

class USTT_TransformLocation : public UGX_StateTreeTaskBlueprintBase
{
	KCLASS_DECLARE(USTT_TransformLocation, UGX_StateTreeTaskBlueprintBase)

public:
	USTT_TransformLocation();

	FTransform Transform = FTransform::Identity;
	FVector Location = FVector::ZeroVector;

	EStateTreeRunStatus ReceiveEnterState(const FStateTreeTransitionResult& Transition) override;
};
