// UAbilitySystemGlobals: the ability system's process-wide helpers; here the lookup of an actor's
// ability system component.
// Leaves out: the global settings object, gameplay-cue and attribute set-up.
#pragma once

#include "Object/UObject/Object.h"

class AActor;
class UAbilitySystemComponent;

class UAbilitySystemGlobals : public UObject
{
	KCLASS(UAbilitySystemGlobals, UObject)

public:
	UAbilitySystemGlobals() = default;

	// The actor's ability system component: the one its IAbilitySystemInterface names, else (when
	// LookForComponent) the first UAbilitySystemComponent among its components; null for a null or
	// destroyed actor or when it has none.
	static UAbilitySystemComponent* GetAbilitySystemComponentFromActor(const AActor* Actor, bool LookForComponent = true);
};
