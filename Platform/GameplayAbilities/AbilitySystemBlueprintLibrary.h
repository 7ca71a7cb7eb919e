// UAbilitySystemBlueprintLibrary: the ability system functions offered to scripts; here the lookup of
// an actor's ability system component.
// Leaves out: effect specs, gameplay events, target data and cue helpers.
#pragma once

#include "Object/UObject/Object.h"

class AActor;
class UAbilitySystemComponent;

class UAbilitySystemBlueprintLibrary : public UObject
{
	KCLASS(UAbilitySystemBlueprintLibrary, UObject)

public:
	UAbilitySystemBlueprintLibrary() = default;

	// UAbilitySystemGlobals::GetAbilitySystemComponentFromActor with the component search on.
	static UAbilitySystemComponent* GetAbilitySystemComponent(AActor* Actor);
};
