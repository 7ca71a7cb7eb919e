// UNavigationInvokerComponent: marks its owner as a place around which navigation is wanted: within the
// generation radius navigation data should be built, beyond the removal radius it may be dropped.
// Kept as data: the navigation stand-in builds whole bounds and does not read invokers yet.
// Game thread only.
#pragma once

#include "Core/Math/MathUtility.h"
#include "Engine/Components/ActorComponent.h"

class UNavigationInvokerComponent : public UActorComponent
{
	KCLASS(UNavigationInvokerComponent, UActorComponent, KPROPERTY(TileGenerationRadius, CPF_Edit),
		KPROPERTY(TileRemovalRadius, CPF_Edit))

public:
	UNavigationInvokerComponent() = default;

	// Sets both radii; a removal radius below the generation radius is raised to it.
	void SetGenerationRadii(float GenerationRadius, float RemovalRadius)
	{
		TileGenerationRadius = FMath::Max(0.f, GenerationRadius);
		TileRemovalRadius = FMath::Max(TileGenerationRadius, RemovalRadius);
	}
	float GetGenerationRadius() const { return TileGenerationRadius; }
	float GetRemovalRadius() const { return TileRemovalRadius; }

protected:
	float TileGenerationRadius = 3000.f;
	float TileRemovalRadius = 5000.f;
};
