// Helpers of the smart-object tests: a behaviour definition class of their own, definitions read from
// JSON text, and a world with smart objects placed in it.
#pragma once

#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Object/UObject/UObjectGlobals.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectDefinition.h"
#include "SmartObjects/SmartObjectSubsystem.h"

#include <nlohmann/json.hpp>

class UTestSitBehavior : public USmartObjectBehaviorDefinition
{
	KCLASS(UTestSitBehavior, USmartObjectBehaviorDefinition, KPROPERTY(SeatName))

public:
	UTestSitBehavior() = default;
	FString SeatName;
};

class UTestWaveBehavior : public USmartObjectBehaviorDefinition
{
	KCLASS(UTestWaveBehavior, USmartObjectBehaviorDefinition)

public:
	UTestWaveBehavior() = default;
};

// A record type of the tests' own: per-slot state that users change.
struct FTestSlotCounter : FSmartObjectSlotStateData
{
	KSTRUCT_DERIVED(FTestSlotCounter, FSmartObjectSlotStateData, KPROPERTY(Uses))

	int32 Uses = 0;
};

inline void RegisterSmartObjectTestTypes()
{
	SmartObjects::RegisterClasses();
	UTestSitBehavior::StaticClass();
	UTestWaveBehavior::StaticClass();
	FTestSlotCounter::StaticStruct();
}

// A definition read from Text; null (with the error in OutError) when refused.
inline USmartObjectDefinition* ReadDefinition(const char* Text, FString* OutError = nullptr)
{
	RegisterSmartObjectTestTypes();
	USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
	FString Error;
	if (!Definition->ReadJson(nlohmann::json::parse(Text), &Error))
	{
		if (OutError)
		{
			*OutError = Error;
		}
		Definition->MarkAsGarbage();
		return nullptr;
	}
	return Definition;
}

// An actor at Location carrying a smart-object component with Definition.
inline AActor* SpawnSmartObject(UWorld* World, USmartObjectDefinition* Definition, const FVector& Location = FVector::ZeroVector)
{
	AActor* Actor = World->SpawnActor<AActor>();
	USmartObjectComponent* Component = NewObject<USmartObjectComponent>(Actor);
	Component->SetDefinition(Definition);
	Actor->SetRootComponent(Component);
	Actor->SetActorLocation(Location);
	Component->RegisterComponent();
	return Actor;
}
