// Constants shared by several parts of the module, made when the module loads.
#pragma once

#include "Core/Math/Color.h"
#include "Core/String/Name.h"

namespace KestruneSharedConstants
{
	// Names of the asset manager's start-up jobs.
	extern const FName NAME_PreloadGameplayEffects;   // "PreloadGameplayEffects"
	extern const FName NAME_PreloadRevelMemberActor;  // "PreloadRevelMemberActor"

	// Colours of the physics trace helper's debug drawing: copies of the engine's colour constants.
	extern const FColor TraceCircleColor;           // black: the circle at the impact point
	extern const FColor TraceImpactNormalColor;     // black: the impact-normal arrow
	extern const FColor TraceNormalColor;           // blue: the normal arrow
	extern const FColor TracePenetrationColor;      // white: the depenetration arrow
	extern const FColor TraceHitComponentColor;     // red: the hit component's own shape
	extern const FColor TraceStartPenetratingColor; // magenta: the shape where a hit started penetrating
}
