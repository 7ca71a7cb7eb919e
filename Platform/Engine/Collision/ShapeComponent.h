// Box, sphere and capsule components: one simple element each, scaled by the component scale the way
// the engine scales them (a box per axis, a sphere by the smallest axis, a capsule's radius by the
// smaller horizontal axis and its half height by Z).
#pragma once

#include "Engine/Collision/PrimitiveComponent.h"
#include "Object/UObject/SubclassOf.h"

class UNavAreaBase;

/** Shape components start with the "OverlapAllDynamic" profile, as in the engine. */
class UShapeComponent : public UPrimitiveComponent
{
	KCLASS(UShapeComponent, UPrimitiveComponent)

public:
	UShapeComponent();

	/** Whether navigation exports the shape as a dynamic obstacle instead of geometry: its box is marked
	 *  with AreaClass on the navigation mesh (while the component may affect navigation). */
	bool bDynamicObstacle = false;
	/** The area of the obstacle (none: the null area, which carves the box out of the mesh). */
	TSubclassOf<UNavAreaBase> AreaClass;
};

class UBoxComponent : public UShapeComponent
{
	KCLASS(UBoxComponent, UShapeComponent)

public:
	/** Negative extents are taken as their absolute value. */
	void SetBoxExtent(const FVector& InBoxExtent, bool bUpdateOverlaps = true);
	FVector GetUnscaledBoxExtent() const { return BoxExtent; }
	FVector GetScaledBoxExtent() const;
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

protected:
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override;

	FVector BoxExtent = FVector(32.0, 32.0, 32.0);
};

class USphereComponent : public UShapeComponent
{
	KCLASS(USphereComponent, UShapeComponent, KPROPERTY(SphereRadius))

public:
	void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
	float GetUnscaledSphereRadius() const { return SphereRadius; }
	float GetScaledSphereRadius() const;
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

protected:
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override;

	float SphereRadius = 32.f;
};

/** Z-up capsule; the half height includes the cap and is never below the radius. */
class UCapsuleComponent : public UShapeComponent
{
	KCLASS(UCapsuleComponent, UShapeComponent, KPROPERTY(CapsuleHalfHeight), KPROPERTY(CapsuleRadius))

public:
	void SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps = true);
	void SetCapsuleRadius(float InRadius, bool bUpdateOverlaps = true) { SetCapsuleSize(InRadius, CapsuleHalfHeight, bUpdateOverlaps); }
	void SetCapsuleHalfHeight(float InHalfHeight, bool bUpdateOverlaps = true) { SetCapsuleSize(CapsuleRadius, InHalfHeight, bUpdateOverlaps); }
	float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
	float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
	// Starts loading the cache line of the capsule's unscaled size. A hint only: nothing is read.
	void PrefetchCapsuleSize() const { FPlatformMisc::Prefetch(&CapsuleHalfHeight); }
	float GetScaledCapsuleRadius() const;
	float GetScaledCapsuleHalfHeight() const;
	void GetScaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const
	{
		OutRadius = GetScaledCapsuleRadius();
		OutHalfHeight = GetScaledCapsuleHalfHeight();
	}
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

protected:
	bool BuildCollisionGeometry(FCollisionBodyDesc& OutDesc) const override;

	float CapsuleHalfHeight = 44.f;
	float CapsuleRadius = 22.f;
};
