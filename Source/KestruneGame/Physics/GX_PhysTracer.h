// FGX_PhysTracer: a reusable physics query. It remembers a world, a collision shape, a rotation, a
// collision channel and the query and response parameters, and runs single traces (a line trace for a
// line shape, otherwise a shape sweep) and multi overlaps with them. Each query returns a record that
// carries the engine result together with what is needed to draw the query afterwards.
//
// The channel starts at ECC_MAX, "not chosen yet": such a tracer queries, but hits nothing.
// Game thread (the world's synchronous queries).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/CollisionTypes.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"

class AActor;
class UPrimitiveComponent;
class UWorld;
struct FGX_DebugDrawer;

// What a query was: where it ran, with which rotation and shape.
struct FPhysTracerDebugData
{
	FVector Start = FVector(0.0, 0.0, 0.0);
	FVector End = FVector(0.0, 0.0, 0.0);
	FQuat Rotation = FQuat::Identity;
	FCollisionShape Shape;

	FPhysTracerDebugData() = default;
	FPhysTracerDebugData(const FVector& InStart, const FVector& InEnd, const FQuat& InRotation, const FCollisionShape& InShape)
		: Start(InStart), End(InEnd), Rotation(InRotation), Shape(InShape)
	{
	}
};

struct FGX_HitResult
{
	KSTRUCT(FGX_HitResult)

	FHitResult HitResult;
	FPhysTracerDebugData DebugData;

	const FHitResult& GetHitResult() const { return HitResult; }

	// Draws the trace with a copy of Drawer: start, hit (or the whole path without one) and the rest.
	void DrawDebug(const FGX_DebugDrawer& Drawer) const;
};

struct FGX_OverlapResult
{
	KSTRUCT(FGX_OverlapResult)

	const TArray<FOverlapResult>& GetOverlaps() const { return Overlaps; }
	bool HasBlocks() const { return FOverlapResult::HasBlockingHit(Overlaps); }

	// Draws the overlap shape and a line to each overlapped component with a copy of Drawer.
	void DrawDebug(const FGX_DebugDrawer& Drawer) const;

	FPhysTracerDebugData DebugData;

private:
	friend struct FGX_PhysTracer;
	TArray<FOverlapResult> Overlaps;
};

struct FGX_PhysTracer
{
	KSTRUCT(FGX_PhysTracer)

	// True while the world reference resolves.
	bool IsValid() const;
	UWorld* GetWorld() const;
	void SetWorld(const UWorld* InWorld);

	void SetToLine();
	void SetToSphere(float Radius);
	void SetToCapsule(float Radius, float HalfHeight);
	void SetToBox(const FVector& HalfExtents);
	void SetRotation(const FQuat& InRotation) { Rotation = InRotation; }
	// Facing as the X axis, Up as the Z axis.
	void SetRotation(const FVector& FacingDirection, const FVector& UpDirection);

	void SetChannel(ECollisionChannel InChannel) { Channel = InChannel; }
	void SetResponseParams(const FCollisionResponseParams& InParams) { ResponseParams = InParams; }

	// Dropped while the world is invalid.
	void IgnoreActor(const AActor* Actor);
	void IgnoreComponent(const UPrimitiveComponent* Component);

	// A single blocking query from From to To; the empty record (no blocking hit, time 1) without a world.
	FGX_HitResult Trace(const FVector& From, const FVector& To) const;
	FGX_HitResult TraceDelta(const FVector& From, const FVector& Delta) const;
	// Every overlap at Location; empty for a line shape or without a world.
	FGX_OverlapResult Overlap(const FVector& Location) const;

	const FCollisionShape& GetShape() const { return Shape; }
	const FQuat& GetRotation() const { return Rotation; }
	ECollisionChannel GetChannel() const { return Channel; }
	const FCollisionQueryParams& GetQueryParams() const { return QueryParams; }
	FCollisionQueryParams& GetMutableQueryParams() { return QueryParams; }
	const FCollisionResponseParams& GetResponseParams() const { return ResponseParams; }

private:
	TWeakObjectPtr<UWorld> World;
	FCollisionShape Shape;
	FQuat Rotation = FQuat::Identity;
	ECollisionChannel Channel = ECC_MAX;
	FCollisionQueryParams QueryParams = FCollisionQueryParams::DefaultQueryParam;
	FCollisionResponseParams ResponseParams = FCollisionResponseParams::DefaultResponseParam;
};
