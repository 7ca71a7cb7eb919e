// UBodySetup: the collision description an asset shares with every component that uses it: simple
// elements (spheres, boxes, capsules, tapered capsules, convex hulls) in the asset's own space, the
// body instance whose settings components start from, and which geometry queries use.
// Tapered capsules collide as the convex hull of their two end spheres (sampled), since the collision
// scene has no tapered shape.
// Leaves out: cooking, physical-animation data, per-bone setups and level-set elements.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Collision/BodyInstance.h"
#include "Object/UObject/Object.h"
#include "Physics/Scene/CollisionScene.h"

struct FKSphereElem
{
	FVector Center = FVector(0.0, 0.0, 0.0);
	float Radius = 1.f;
};

struct FKBoxElem
{
	FVector Center = FVector(0.0, 0.0, 0.0);
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	/** Full sizes along the box's own axes (twice the half extent). */
	float X = 1.f;
	float Y = 1.f;
	float Z = 1.f;
};

/** A Z-up capsule: Length is the distance between the centres of its two end spheres. */
struct FKSphylElem
{
	FVector Center = FVector(0.0, 0.0, 0.0);
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	float Radius = 1.f;
	float Length = 1.f;
};

/** A Z-up capsule whose end spheres differ: Radius0 at the top, Radius1 at the bottom. */
struct FKTaperedCapsuleElem
{
	FVector Center = FVector(0.0, 0.0, 0.0);
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	float Radius0 = 1.f;
	float Radius1 = 1.f;
	float Length = 1.f;
};

struct FKConvexElem
{
	TArray<FVector> VertexData;
	/** The box around the vertices; an invalid box without any. */
	FBox ElemBox;

	void UpdateElemBox();
};

struct FKAggregateGeom
{
	TArray<FKSphereElem> SphereElems;
	TArray<FKBoxElem> BoxElems;
	TArray<FKSphylElem> SphylElems;
	TArray<FKConvexElem> ConvexElems;
	TArray<FKTaperedCapsuleElem> TaperedCapsuleElems;

	int32 GetElementCount() const
	{
		return SphereElems.Num() + BoxElems.Num() + SphylElems.Num() + ConvexElems.Num() + TaperedCapsuleElems.Num();
	}
	void EmptyElements();
	/** The elements as collision geometry, scaled (per axis for boxes and hulls, by the smallest axis for
	 *  spheres, by the smaller horizontal axis for capsule radii); degenerate elements are skipped. */
	void GetCollisionElements(const FVector& Scale, TArray<FCollisionGeometryElement>& OutElements) const;
};

class UBodySetup : public UObject
{
	KCLASS(UBodySetup, UObject)

public:
	FKAggregateGeom AggGeom;
	/** The settings components using this setup start from. */
	FBodyInstance DefaultInstance;
	ECollisionTraceFlag CollisionTraceFlag = CTF_UseDefault;
};
