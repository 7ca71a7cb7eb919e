/*
 * Turns an unscaled size and the component's current scale into a collision shape. The setters
 * store a cleaned-up size and then rebuild the bodies. The scaled getters compute from the live
 * transform on each call, and both the query shape and the body geometry come from them, so the
 * two follow the same scaling. They part at zero size: the query shape is clamped and still
 * returned, while no body geometry is made.
 */
#include "Engine/Collision/ShapeComponent.h"

#include <algorithm>
#include <cmath>

UShapeComponent::UShapeComponent()
{
	BodyInstance.SetCollisionProfileName(FName(TEXT("OverlapAllDynamic")));
}

void UBoxComponent::SetBoxExtent(const FVector& InBoxExtent, bool bUpdateOverlaps)
{
	BoxExtent = InBoxExtent.GetAbs();
	RecreatePhysicsState();
}

FVector UBoxComponent::GetScaledBoxExtent() const
{
	return BoxExtent * GetComponentTransform().GetScale3D().GetAbs();
}

FCollisionShape UBoxComponent::GetCollisionShape(float Inflation) const
{
	const FVector Extent = GetScaledBoxExtent() + FVector(Inflation, Inflation, Inflation);
	// A negative Inflation can shrink past zero: extent (32, 32, 5) with -10 gives (22, 22, 0),
	// not (22, 22, -5).
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector(0.0, 0.0, 0.0)));
}

bool UBoxComponent::BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const
{
	const FVector Extent = GetScaledBoxExtent();
	// One flat axis is enough to leave the component without a body.
	if (Extent.X <= 0.0 || Extent.Y <= 0.0 || Extent.Z <= 0.0)
	{
		return false;
	}
	OutDesc.SimpleElements.Add(FCollisionGeometryElement::MakeBox(Extent));
	return true;
}

void USphereComponent::SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps)
{
	SphereRadius = std::fabs(InSphereRadius);
	RecreatePhysicsState();
}

float USphereComponent::GetScaledSphereRadius() const
{
	return SphereRadius * static_cast<float>(GetComponentTransform().GetScale3D().GetAbsMin());
}

FCollisionShape USphereComponent::GetCollisionShape(float Inflation) const
{
	return FCollisionShape::MakeSphere(std::max(0.f, GetScaledSphereRadius() + Inflation));
}

bool USphereComponent::BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const
{
	const float Radius = GetScaledSphereRadius();
	if (Radius <= 0.f)
	{
		return false;
	}
	OutDesc.SimpleElements.Add(FCollisionGeometryElement::MakeSphere(Radius));
	return true;
}

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps)
{
	CapsuleRadius = std::fabs(InRadius);
	// SetCapsuleRadius comes through here too, and a raised half height stays: from 22/44, radius
	// 60 gives 60/60, and radius 22 after that gives 22/60.
	CapsuleHalfHeight = std::max(std::fabs(InHalfHeight), CapsuleRadius);
	RecreatePhysicsState();
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
	const FVector Scale = GetComponentTransform().GetScale3D();
	return CapsuleRadius * static_cast<float>(std::min(std::fabs(Scale.X), std::fabs(Scale.Y)));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
	const float Scaled = CapsuleHalfHeight * static_cast<float>(std::fabs(GetComponentTransform().GetScale3D().Z));
	// Uneven scale can break the setter's rule, so it is applied again: 44 at Z scale 0.25 gives
	// 11, raised to a radius of 22.
	return std::max(Scaled, GetScaledCapsuleRadius());
}

FCollisionShape UCapsuleComponent::GetCollisionShape(float Inflation) const
{
	const float Radius = std::max(0.f, GetScaledCapsuleRadius() + Inflation);
	return FCollisionShape::MakeCapsule(Radius, std::max(Radius, GetScaledCapsuleHalfHeight() + Inflation));
}

bool UCapsuleComponent::BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const
{
	const float Radius = GetScaledCapsuleRadius();
	if (Radius <= 0.f)
	{
		return false;
	}
	OutDesc.SimpleElements.Add(FCollisionGeometryElement::MakeCapsule(Radius, GetScaledCapsuleHalfHeight()));
	return true;
}
