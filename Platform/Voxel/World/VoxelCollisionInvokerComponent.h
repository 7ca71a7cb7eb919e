// UVoxelCollisionInvokerComponent: a scene component that asks the voxel world to keep terrain collision
// within Radius of its location. Invokers list themselves per world while registered; the voxel world
// answers from them where collision is wanted (AVoxelWorld::IsCollisionWantedAt).
// Leaves out: streaming of collision by invoker (the voxel world builds its whole region's collision; the
// invokers say where it must stay).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/SceneComponent.h"

class UWorld;

class UVoxelCollisionInvokerComponent : public USceneComponent
{
	KCLASS(UVoxelCollisionInvokerComponent, USceneComponent, KPROPERTY(Radius, CPF_Edit))

public:
	UVoxelCollisionInvokerComponent() = default;

	// Negative radii count as zero.
	void SetRadius(float NewRadius) { Radius = NewRadius < 0.f ? 0.f : NewRadius; }
	float GetRadius() const { return Radius; }
	// Whether Location lies within Radius of the component.
	bool IsLocationInRange(const FVector& Location) const;

	// The registered invokers of World, in registration order.
	static TArray<UVoxelCollisionInvokerComponent*> GetInvokers(const UWorld* World);

	void OnRegister() override;
	void OnUnregister() override;

protected:
	float Radius = 10000.f;
};
