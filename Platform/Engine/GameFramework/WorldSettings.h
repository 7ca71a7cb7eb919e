// AWorldSettings: per-map settings, one actor per world (UWorld::GetWorldSettings spawns it of the
// class named by WorldSettingsClassName in [/Script/Engine.Engine]): the map's default game mode and
// its gravity, the cameras' default colour scale and the height below which actors have left the world.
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
	// Actors that fall below this height have left the world (AActor::CheckStillInWorld); the default
	// lies at the far bottom of the world, as far down as positions are sound.
	static constexpr float DefaultKillZ = -1048575.f;
	float KillZ = DefaultKillZ;
	// Whether actors are checked against KillZ at all.
	bool bEnableWorldBoundsChecks = true;

	bool AreWorldBoundsChecksEnabled() const { return bEnableWorldBoundsChecks; }

	// GlobalGravityZ when set, else the default gravity (DefaultGravityZ in
	// [/Script/Engine.PhysicsSettings], -980 cm/s² unless configured).
	virtual float GetGravityZ() const;
};
