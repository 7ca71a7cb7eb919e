// APostProcessVolume: post-process settings placed in the world. An unbound volume applies everywhere;
// a bound one only inside its bounds (which a headless program never renders, so only the flag and the
// settings are kept). Enabled volumes of higher priority win; BlendWeight scales the settings.
// Leaves out: the brush, blend radius and per-view blending (no pixels).
//
// Game thread only.
#pragma once

#include "Engine/GameFramework/Actor.h"
#include "Engine/Rendering/PostProcessSettings.h"

class APostProcessVolume : public AActor
{
	KCLASS(APostProcessVolume, AActor, KCLASS_PACKAGE("Engine"), KPROPERTY(bUnbound), KPROPERTY(bEnabled), KPROPERTY(Priority),
		KPROPERTY(BlendWeight))

public:
	FPostProcessSettings Settings;
	bool bUnbound = false;
	bool bEnabled = true;
	float Priority = 0.f;
	float BlendWeight = 1.f;

	// Adds a blendable to the settings (see FPostProcessSettings::AddBlendable).
	void AddOrUpdateBlendable(UObject* InBlendableObject, float InWeight = 1.f) { Settings.AddBlendable(InBlendableObject, InWeight); }
};
