// IAbilitySystemInterface: an actor that says which ability system component acts for it (a pawn whose
// component lives on its player state, for instance). Lookups ask the interface before they search
// the actor's own components.
#pragma once

#include "Object/UObject/Interface.h"

class UAbilitySystemComponent;

class UAbilitySystemInterface : public UInterface
{
	KINTERFACE(UAbilitySystemInterface, IAbilitySystemInterface)
};

class IAbilitySystemInterface
{
	KINTERFACE_BODY(IAbilitySystemInterface, UAbilitySystemInterface)

public:
	virtual UAbilitySystemComponent* GetAbilitySystemComponent() const = 0;
};
