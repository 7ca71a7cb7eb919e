/*
 * Runs line traces, shape sweeps and overlaps with the remembered settings, and draws the records
 * they return. A query resolves the weak world reference first and returns an empty record if that
 * fails. Otherwise it stores the engine's result next to a copy of the positions, rotation and
 * shape used, so a record can be drawn later even if the tracer has changed or gone. Drawing works
 * on copies of the caller's drawer, which keeps its own colour, rotation and thickness.
 */
#include "KestruneGame/Physics/GX_PhysTracer.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"
#include "KestruneGame/System/KestruneSharedConstants.h"

namespace
{
	// For traces, these colours tell apart a path without a hit, the part up to the hit, the part
	// beyond it and the pushed-out position. Overlaps reuse the first for an empty result and the
	// third for a shape that touches something.
	const FColor NoHitColor(171, 235, 198, 255);
	const FColor HitColor(174, 214, 241, 255);
	const FColor AfterHitColor(215, 160, 132, 255);
	const FColor OverlapLineColor(215, 175, 175, 255);
	const FColor DepenetratedColor(240, 237, 173, 255);

	// A line has no volume to show: a small sphere marks the point instead.
	void DrawShape(const FGX_DebugDrawer& Drawer, const FVector& Location, const FCollisionShape& Shape, const FColor& Color)
	{
		// The copy keeps this colour from carrying over to the caller's next draw.
		FGX_DebugDrawer ShapeDrawer = Drawer;
		ShapeDrawer.Color = Color;
		ShapeDrawer.DrawCollisionShape(Location, Shape.IsLine() ? FCollisionShape::MakeSphere(2.f) : Shape);
	}

	void DrawLineIn(const FGX_DebugDrawer& Drawer, const FVector& Start, const FVector& End, const FColor& Color)
	{
		FGX_DebugDrawer LineDrawer = Drawer;
		LineDrawer.Color = Color;
		LineDrawer.DrawLine(Start, End);
	}
}

bool FGX_PhysTracer::IsValid() const
{
	return World.IsValid();
}

UWorld* FGX_PhysTracer::GetWorld() const
{
	return World.Get();
}

void FGX_PhysTracer::SetWorld(const UWorld* InWorld)
{
	// The const is cast away only because the weak reference, and GetWorld, use the mutable type;
	// the queries here read the world through a const pointer.
	World = const_cast<UWorld*>(InWorld);
}

void FGX_PhysTracer::SetToLine()
{
	Shape = FCollisionShape::LineShape();
}

void FGX_PhysTracer::SetToSphere(float Radius)
{
	Shape.SetSphere(Radius);
}

void FGX_PhysTracer::SetToCapsule(float Radius, float HalfHeight)
{
	Shape.SetCapsule(Radius, HalfHeight);
}

void FGX_PhysTracer::SetToBox(const FVector& HalfExtents)
{
	Shape.SetBox(HalfExtents);
}

void FGX_PhysTracer::SetRotation(const FVector& FacingDirection, const FVector& UpDirection)
{
	Rotation = FGX_DebugDrawer::MakeRotationFromXZ(FacingDirection, UpDirection);
}

// The world must be set first: an actor passed earlier is dropped for good, and a later SetWorld
// does not bring it back.
void FGX_PhysTracer::IgnoreActor(const AActor* Actor)
{
	if (IsValid())
	{
		QueryParams.AddIgnoredActor(Actor);
	}
}

void FGX_PhysTracer::IgnoreComponent(const UPrimitiveComponent* Component)
{
	if (IsValid())
	{
		QueryParams.AddIgnoredComponent(Component);
	}
}

FGX_HitResult FGX_PhysTracer::Trace(const FVector& From, const FVector& To) const
{
	FGX_HitResult Result;
	const UWorld* QueryWorld = World.Get();
	if (QueryWorld == nullptr)
	{
		return Result;
	}
	// The engine's answer is not kept: the hit's blocking flag tells.
	if (!Shape.IsLine())
	{
		// Only a sweep takes the rotation and shape; a line has no use for either.
		QueryWorld->SweepSingleByChannel(Result.HitResult, From, To, Rotation, Channel, Shape, QueryParams, ResponseParams);
	}
	else
	{
		QueryWorld->LineTraceSingleByChannel(Result.HitResult, From, To, Channel, QueryParams, ResponseParams);
	}
	// Filled in with or without a hit, because DrawDebug shows the whole path when nothing was
	// hit.
	Result.DebugData = FPhysTracerDebugData(From, To, Rotation, Shape);
	return Result;
}

FGX_HitResult FGX_PhysTracer::TraceDelta(const FVector& From, const FVector& Delta) const
{
	if (!IsValid())
	{
		return FGX_HitResult();
	}
	// Delta is an offset, not a direction with a length: From (0, 0, 100) and Delta (0, 0, -50)
	// trace to (0, 0, 50).
	return Trace(From, From + Delta);
}

FGX_OverlapResult FGX_PhysTracer::Overlap(const FVector& Location) const
{
	FGX_OverlapResult Result;
	const UWorld* QueryWorld = World.Get();
	// A line has no volume to overlap with, so it is treated like a missing world.
	if (QueryWorld == nullptr || Shape.IsLine())
	{
		return Result;
	}
	QueryWorld->OverlapMultiByChannel(Result.Overlaps, Location, Rotation, Channel, Shape, QueryParams, ResponseParams);
	// An overlap has one position, stored as both start and end; its DrawDebug reads the start.
	Result.DebugData = FPhysTracerDebugData(Location, Location, Rotation, Shape);
	return Result;
}

// Handles three cases: no blocking hit, a hit that began inside something, and an ordinary hit.
// The first two return early, so the impact circle and normal arrows below belong to the ordinary
// hit alone.
void FGX_HitResult::DrawDebug(const FGX_DebugDrawer& InDrawer) const
{
	FGX_DebugDrawer Drawer = InDrawer;
	Drawer.Rotation = DebugData.Rotation;
	Drawer.Thickness = 0.f;

	const FVector& Start = DebugData.Start;
	const FVector& End = DebugData.End;
	const FCollisionShape& Shape = DebugData.Shape;

	if (!HitResult.bBlockingHit)
	{
		DrawLineIn(Drawer, Start, End, NoHitColor);
		DrawShape(Drawer, Start, Shape, NoHitColor);
		DrawShape(Drawer, End, Shape, NoHitColor);
		return;
	}

	if (!HitResult.bStartPenetrating)
	{
		DrawShape(Drawer, Start, Shape, HitColor);
	}
	else
	{
		DrawShape(Drawer, HitResult.Location, Shape, KestruneSharedConstants::TraceStartPenetratingColor);
		DrawLineIn(Drawer, Start, End, AfterHitColor);
		DrawShape(Drawer, End, Shape, AfterHitColor);
		// The component may no longer exist when the record is drawn. Its shape appears where it
		// is now, which can differ from where it was during the query.
		if (const UPrimitiveComponent* Component = HitResult.GetComponent())
		{
			// A separate drawer, since the component's rotation must not affect the traced shape
			// drawn further down.
			FGX_DebugDrawer ComponentDrawer = Drawer;
			ComponentDrawer.Rotation = Component->GetComponentQuat();
			DrawShape(ComponentDrawer, Component->GetComponentLocation(), Component->GetCollisionShape(), KestruneSharedConstants::TraceHitComponentColor);
		}
		// With no measurable depth there is no push-out to show, and the arrow would have no
		// length.
		if (!FMath::IsNearlyZero(static_cast<double>(HitResult.PenetrationDepth), 1.e-8))
		{
			// The way out is the normal scaled by the depth: normal (0, 0, 1) and depth 4 turn a
			// start of (0, 0, 10) into a pushed-out shape at (0, 0, 14).
			const FVector Depenetration = HitResult.Normal * static_cast<double>(HitResult.PenetrationDepth);
			FGX_DebugDrawer ArrowDrawer = Drawer;
			ArrowDrawer.Color = KestruneSharedConstants::TracePenetrationColor;
			ArrowDrawer.DrawArrowDelta(Start, Depenetration, 5.f);
			DrawShape(Drawer, Start + Depenetration, Shape, DepenetratedColor);
		}
		return;
	}

	DrawLineIn(Drawer, Start, HitResult.Location, HitColor);
	DrawShape(Drawer, HitResult.Location, Shape, HitColor);

	FGX_DebugDrawer ImpactDrawer = Drawer;
	ImpactDrawer.Color = KestruneSharedConstants::TraceCircleColor;
	ImpactDrawer.Rotation = FGX_DebugDrawer::MakeFacingRotation(HitResult.ImpactNormal);
	// The small lift along the normal keeps the circle from lying exactly in the hit surface.
	ImpactDrawer.DrawCircle(HitResult.ImpactPoint + HitResult.ImpactNormal * 0.2, 1.15f);

	FGX_DebugDrawer NormalDrawer = Drawer;
	NormalDrawer.Color = KestruneSharedConstants::TraceImpactNormalColor;
	// Both arrows start at the impact point and coincide when the two normals are equal; different
	// lengths, 100 and 50, and a thicker second arrow keep them distinguishable.
	NormalDrawer.DrawArrowDelta(HitResult.ImpactPoint, HitResult.ImpactNormal * 100.0, 10.f);
	NormalDrawer.Color = KestruneSharedConstants::TraceNormalColor;
	NormalDrawer.Thickness = 1.f;
	NormalDrawer.DrawArrowDelta(HitResult.ImpactPoint, HitResult.Normal * 50.0, 10.f);

	// The rest of the path, which the shape did not reach.
	DrawLineIn(Drawer, HitResult.Location, End, AfterHitColor);
	DrawShape(Drawer, End, Shape, AfterHitColor);
}

void FGX_OverlapResult::DrawDebug(const FGX_DebugDrawer& InDrawer) const
{
	FGX_DebugDrawer Drawer = InDrawer;
	Drawer.Thickness = 0.f;
	const FVector& Location = DebugData.Start;
	if (Overlaps.IsEmpty())
	{
		DrawShape(Drawer, Location, DebugData.Shape, NoHitColor);
		return;
	}
	DrawShape(Drawer, Location, DebugData.Shape, AfterHitColor);
	for (const FOverlapResult& Overlap : Overlaps)
	{
		// Components that no longer resolve are skipped; for the others the line ends at their
		// present location.
		if (const UPrimitiveComponent* Component = Overlap.GetComponent())
		{
			DrawLineIn(Drawer, Location, Component->GetComponentLocation(), OverlapLineColor);
		}
	}
}
