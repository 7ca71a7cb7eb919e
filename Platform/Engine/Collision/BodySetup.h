// UBodySetup: the collision description an asset shares with every component that uses it: simple
// elements (spheres, boxes, capsules, tapered capsules, convex hulls) in the asset's own space, the
// body instance whose settings components start from, and which geometry queries use.
// Tapered capsules collide as the convex hull of their two end spheres (sampled), since the collision
// scene has no tapered shape.
// As content, a body setup names its "AggGeom" element lists and its "DefaultInstance" (a
// "CollisionProfileName"); the trace flag is not read from content.
// Leaves out: cooking, physical-animation data, per-bone setups and level-set elements.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Collision/BodyInstance.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Physics/Scene/CollisionScene.h"

struct FKSphereElem
{
	KSTRUCT(FKSphereElem, KPROPERTY(Center, CPF_Edit), KPROPERTY(Radius, CPF_Edit))
	bool operator==(const FKSphereElem&) const = default;

	FVector Center = FVector(0.0, 0.0, 0.0);
	float Radius = 1.f;
};

struct FKBoxElem
{
	KSTRUCT(FKBoxElem, KPROPERTY(Center, CPF_Edit), KPROPERTY(Rotation, CPF_Edit), KPROPERTY(X, CPF_Edit), KPROPERTY(Y, CPF_Edit),
		KPROPERTY(Z, CPF_Edit))
	bool operator==(const FKBoxElem&) const = default;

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
	KSTRUCT(FKSphylElem, KPROPERTY(Center, CPF_Edit), KPROPERTY(Rotation, CPF_Edit), KPROPERTY(Radius, CPF_Edit), KPROPERTY(Length, CPF_Edit))
	bool operator==(const FKSphylElem&) const = default;

	FVector Center = FVector(0.0, 0.0, 0.0);
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	float Radius = 1.f;
	float Length = 1.f;
};

/** A Z-up capsule whose end spheres differ: Radius0 at the top, Radius1 at the bottom. */
struct FKTaperedCapsuleElem
{
	KSTRUCT(FKTaperedCapsuleElem, KPROPERTY(Center, CPF_Edit), KPROPERTY(Rotation, CPF_Edit), KPROPERTY(Radius0, CPF_Edit),
		KPROPERTY(Radius1, CPF_Edit), KPROPERTY(Length, CPF_Edit))
	bool operator==(const FKTaperedCapsuleElem&) const = default;

	FVector Center = FVector(0.0, 0.0, 0.0);
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	float Radius0 = 1.f;
	float Radius1 = 1.f;
	float Length = 1.f;
};

struct FKConvexElem
{
	KSTRUCT(FKConvexElem, KPROPERTY(VertexData, CPF_Edit))
	bool operator==(const FKConvexElem&) const = default;

	TArray<FVector> VertexData;
	/** The box around the vertices; an invalid box without any. */
	FBox ElemBox;

	void UpdateElemBox();
};

struct FKAggregateGeom
{
	KSTRUCT(FKAggregateGeom, KPROPERTY(SphereElems, CPF_Edit), KPROPERTY(BoxElems, CPF_Edit), KPROPERTY(SphylElems, CPF_Edit),
		KPROPERTY(ConvexElems, CPF_Edit), KPROPERTY(TaperedCapsuleElems, CPF_Edit))
	bool operator==(const FKAggregateGeom&) const = default;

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
	KCLASS(UBodySetup, UObject, KCLASS_PACKAGE("Engine"), KPROPERTY(AggGeom, CPF_Edit), KPROPERTY(DefaultInstance, CPF_Edit))

public:
	/** After loading: the default instance takes its profile's settings, hulls their boxes. */
	void PostLoadSettings();

	FKAggregateGeom AggGeom;
	/** The settings components using this setup start from. */
	FBodyInstance DefaultInstance;
	ECollisionTraceFlag CollisionTraceFlag = CTF_UseDefault;
};
