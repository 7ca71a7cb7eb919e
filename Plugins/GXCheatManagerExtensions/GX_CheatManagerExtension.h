// UGX_CheatManagerExtension: the base of the game's cheat-manager extensions. A concrete subclass only
// declares its exec functions (KEXEC_FUNCTIONS); the base makes one instance of it part of every cheat
// manager, those made later and those that already exist, through the cheat manager's creation listener,
// which the class's default object registers when it is made.
//
// Classes are known once built (their StaticClass() ran, as the module's start-up does for its classes).
// Game thread only.
#pragma once

#include "Engine/GameFramework/CheatManager.h"

class UGX_CheatManagerExtension : public UCheatManagerExtension
{
	KCLASS_DECLARE(UGX_CheatManagerExtension, UCheatManagerExtension)

public:
	UGX_CheatManagerExtension() = default;

	void PostInitProperties() override;
};
