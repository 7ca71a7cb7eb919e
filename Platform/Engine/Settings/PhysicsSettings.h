// UPhysicsSettings: the project's physics settings as far as gameplay reads them, from
// [/Script/Engine.PhysicsSettings] of the engine configuration: the longest step a simulation (and
// anything clamped to it, such as camera lag) takes in one frame.
// Leaves out: every simulation setting (there is no simulation); gravity is read by the world settings.
#pragma once

#include "Engine/Settings/DeveloperSettings.h"
#include "Object/UObject/UObjectGlobals.h"

class UPhysicsSettings : public UDeveloperSettings
{
	KCLASS(UPhysicsSettings, UDeveloperSettings, KCLASS_CONFIG(Engine), KCLASS_META("ConfigSection", "/Script/Engine.PhysicsSettings"),
		KPROPERTY(MaxPhysicsDeltaTime, CPF_Config | CPF_Edit))

public:
	// Seconds.
	float MaxPhysicsDeltaTime = 1.f / 30.f;

	static const UPhysicsSettings* Get() { return GetDefault<UPhysicsSettings>(); }
};
