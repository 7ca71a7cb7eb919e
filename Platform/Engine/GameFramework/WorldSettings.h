// AWorldSettings: per-map settings, one actor per world (UWorld::GetWorldSettings spawns it of the
// class named by WorldSettingsClassName in [/Script/Engine.Engine]): the map's default game mode and
// its gravity and the cameras' default colour scale.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/GameFramework/Info.h"
#include "Object/UObject/SubclassOf.h"

class AGameModeBase;

class AWorldSettings : public AInfo
{
	KCLASS(AWorldSettings, AInfo)

public:
	AWorldSettings();

	// The game mode of this map when the URL names none; the configured default when null.
	TSubclassOf<AGameModeBase> DefaultGameMode;
	bool bGlobalGravitySet = false;
	// The colour scale cameras fade to when they start (and on request).
	FVector DefaultColorScale = FVector(1.0, 1.0, 1.0);
	float GlobalGravityZ = 0.f;

	// GlobalGravityZ when set, else the default gravity (DefaultGravityZ in
	// [/Script/Engine.PhysicsSettings], -980 cm/s² unless configured).
	virtual float GetGravityZ() const;
};
