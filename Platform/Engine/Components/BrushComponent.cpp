/*
 * Turns a body setup's simple elements into collision geometry: body building and distance queries
 * both read them through GetBrushElements, so the two see the same scaled shapes.
 */
#include "Engine/Components/BrushComponent.h"

#include "Object/UObject/UObjectGlobals.h"
#include "Physics/Queries/PointDistance.h"

void UBrushComponent::SetBrushGeometry(const FKAggregateGeom& Geometry)
{
	if (!BrushBodySetup)
	{
		BrushBodySetup = NewObject<UBodySetup>(this, FName(TEXT("BrushBodySetup")));
	}
	BrushBodySetup->AggGeom = Geometry;
	// Refreshes the boxes on the stored copy before bodies and bounds are rebuilt from it.
	for (FKConvexElem& Convex : BrushBodySetup->AggGeom.ConvexElems)
	{
		Convex.UpdateElemBox();
	}
	RecreatePhysicsState();
	UpdateBounds();
}

void UBrushComponent::GetBrushElements(TArray<FCollisionGeometryElement>& OutElements) const
{
	OutElements.Reset();
	if (BrushBodySetup)
	{
		BrushBodySetup->AggGeom.GetCollisionElements(GetComponentTransform().GetScale3D(), OutElements);
	}
}

bool UBrushComponent::GetDistanceToBrush(const FVector& WorldPoint, double& OutDistance) const
{
	TArray<FCollisionGeometryElement> Elements;
	GetBrushElements(Elements);
	// The elements already carry the scale, so the point must keep its own; removing it here would
	// count it twice.
	const FVector LocalPoint = GetComponentTransform().InverseTransformPositionNoScale(WorldPoint);
	OutDistance = KestrunePhysics::GetPointDistanceToElements(LocalPoint, Elements);
	return OutDistance >= 0.0;
}

bool UBrushComponent::BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const
{
	GetBrushElements(OutDesc.SimpleElements);
	return !OutDesc.SimpleElements.IsEmpty();
}
