// UNavigationInvokerComponent: marks its owner as a place around which navigation is wanted: within the
// generation radius the world's navigation system builds navigation data (when it generates only
// around invokers), beyond the removal radius it drops it. It registers with the navigation system
// while it is registered itself.
// Game thread only.
#pragma once

#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"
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
	// Where navigation is wanted: the owner's location.
	FVector GetInvokerLocation() const;

protected:
	void OnRegister() override;
	void OnUnregister() override;

	float TileGenerationRadius = 3000.f;
	float TileRemovalRadius = 5000.f;
};
