// UAISystem: the engine's AI settings, read from the Engine config section "/Script/AIModule.AISystem".
// They hold the defaults that move requests, behaviour-tree and state-tree move tasks take when a
// request leaves an option to the system: the acceptance radius, strafing, partial paths and whether a
// move finishes once the agent overlaps its goal.
// Leaves out: the AI system object of a world (perception, hot spots, environment queries) and the
// per-world AI subsystems; only the settings exist.
// The default object is read once, on first use; thread-safe after that.
#pragma once

#include "Engine/Settings/DeveloperSettings.h"

class UAISystem : public UDeveloperSettings
{
	KCLASS(UAISystem, UDeveloperSettings, KCLASS_CONFIG(Engine), KCLASS_PACKAGE("AIModule"),
		KCLASS_META("DisplayName", "AI System"),
		KPROPERTY(AcceptanceRadius, CPF_Config | CPF_Edit),
		KPROPERTY(bFinishMoveOnGoalOverlap, CPF_Config | CPF_Edit),
		KPROPERTY(bAcceptPartialPaths, CPF_Config | CPF_Edit),
		KPROPERTY(bAllowStrafing, CPF_Config | CPF_Edit))

public:
	UAISystem() = default;

	static const UAISystem* Get() { return GetDefault<UAISystem>(); }

	// Distance from the goal at which a move counts as arrived (world units).
	float AcceptanceRadius = 5.f;
	// A move ends once the agent's collision overlaps the goal's.
	bool bFinishMoveOnGoalOverlap = true;
	// A move may follow a path that ends short of an unreachable goal.
	bool bAcceptPartialPaths = true;
	// A moving agent may face elsewhere than where it goes.
	bool bAllowStrafing = false;

	FName GetContainerName() const override { return FName(TEXT("Project")); }
	FName GetCategoryName() const override { return FName(TEXT("Engine")); }
	FName GetSectionName() const override { return FName(TEXT("AISystem")); }
};
