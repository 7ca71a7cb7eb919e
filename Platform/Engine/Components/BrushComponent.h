// UBrushComponent: the collision of a brush actor (volumes): simple elements (boxes, spheres, capsules,
// convex hulls) of its body setup, in component space, scaled by the component's scale. The body setup
// comes from content ("BrushBodySetup") or from SetBrushGeometry.
// Besides its bodies in the collision scene, it measures how far a world point lies from the brush.
// Leaves out: brush building from CSG, the brush's polygon model, drawing.
//
// Game thread only.
#pragma once

#include "Engine/Collision/BodySetup.h"
#include "Engine/Collision/PrimitiveComponent.h"

class UBrushComponent : public UPrimitiveComponent
{
	KCLASS(UBrushComponent, UPrimitiveComponent, KPROPERTY(BrushBodySetup, CPF_Edit | CPF_InstancedReference))

public:
	UBrushComponent() = default;

	UBodySetup* BrushBodySetup = nullptr;

	// Replaces the brush's elements (a body setup of its own is made when it has none) and rebuilds its bodies.
	void SetBrushGeometry(const FKAggregateGeom& Geometry);

	// The brush's elements as collision geometry in the frame of the component's location and rotation
	// (the scale is applied). Empty without a body setup.
	void GetBrushElements(TArray<FCollisionGeometryElement>& OutElements) const;

	// Distance from WorldPoint to the brush: 0 inside or on it. False (OutDistance -1) when the brush has
	// no elements to measure.
	bool GetDistanceToBrush(const FVector& WorldPoint, double& OutDistance) const;

protected:
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override;
};
