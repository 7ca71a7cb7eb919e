/*
 * Builds ready-to-use tracers from a world context or a primitive, and passes shaping, query and
 * result calls on to the tracer and its records. The creators first bind a world and configure the
 * tracer only if that worked, so a failed creation still returns a tracer, whose queries give
 * empty records. Callers then adjust shape, rotation and ignores, run a query, and hand the
 * returned record to the result functions. Nothing is stored between calls: the state is in the
 * tracer and the records.
 */
#include "KestruneGame/Physics/GX_PhysTraceFunctionLibrary.h"

#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Queries/CollisionProfile.h"

namespace
{
	// A null or invalid context, or one without a world, gives a tracer whose IsValid is false;
	// the creators test that instead of checking the context again.
	FGX_PhysTracer MakeTracerForContext(const UObject* WorldContextObject)
	{
		FGX_PhysTracer Tracer;
		if (IsValid(WorldContextObject))
		{
			Tracer.SetWorld(WorldContextObject->GetWorld());
		}
		return Tracer;
	}
}

FGX_PhysTracer UGX_PhysTraceFunctionLibrary::CreateTraceForCollisionProfile(const UObject* WorldContextObject, FName CollisionProfile)
{
	FGX_PhysTracer Tracer = MakeTracerForContext(WorldContextObject);
	if (Tracer.IsValid())
	{
		ECollisionChannel Channel = ECC_MAX;
		FCollisionResponseParams Responses;
		// The lookup fills locals, and the tracer takes them only on success, so an unknown name
		// leaves both its channel and its default responses untouched.
		if (UCollisionProfile::Get()->GetChannelAndResponseParams(CollisionProfile, Channel, Responses))
		{
			Tracer.SetChannel(Channel);
			Tracer.SetResponseParams(Responses);
		}
	}
	return Tracer;
}

FGX_PhysTracer UGX_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(const UObject* WorldContextObject, ECollisionChannel CollisionChannel)
{
	FGX_PhysTracer Tracer = MakeTracerForContext(WorldContextObject);
	if (Tracer.IsValid())
	{
		Tracer.SetChannel(CollisionChannel);
	}
	return Tracer;
}

FGX_PhysTracer UGX_PhysTraceFunctionLibrary::CreateTracerForTraceType(const UObject* WorldContextObject, ETraceTypeQuery TraceType)
{
	FGX_PhysTracer Tracer = MakeTracerForContext(WorldContextObject);
	if (Tracer.IsValid())
	{
		// True marks the index as a trace type; false would read the same number as an object type
		// and give a different channel.
		Tracer.SetChannel(UCollisionProfile::Get()->ConvertToCollisionChannel(true, static_cast<int32>(TraceType)));
	}
	return Tracer;
}

// Takes the world from the primitive itself, so no context object is needed. The channel stays at
// ECC_MAX, and the tracer hits nothing until SetChannel is called on it.
FGX_PhysTracer UGX_PhysTraceFunctionLibrary::CreateTracerForPrimitive(const UPrimitiveComponent* PrimitiveComponent)
{
	FGX_PhysTracer Tracer;
	if (!IsValid(PrimitiveComponent))
	{
		return Tracer;
	}
	Tracer.SetWorld(PrimitiveComponent->GetWorld());
	if (!Tracer.IsValid())
	{
		return Tracer;
	}
	FCollisionQueryParams QueryParams;
	FCollisionResponseParams ResponseParams;
	PrimitiveComponent->InitSweepCollisionParams(QueryParams, ResponseParams);
	// Without this, a query starting where the primitive stands could hit the primitive itself.
	QueryParams.AddIgnoredComponent(PrimitiveComponent);
	// Set after InitSweepCollisionParams so that simple collision is used whatever that call
	// chose.
	QueryParams.bTraceComplex = false;
	// This replaces the whole parameter set, so ignores must be added after it, not before.
	Tracer.GetMutableQueryParams() = QueryParams;
	Tracer.SetResponseParams(ResponseParams);
	Tracer.SetRotation(PrimitiveComponent->GetComponentQuat());
	// Zero inflation keeps the primitive's own size.
	const FCollisionShape Shape = PrimitiveComponent->GetCollisionShape(0.f);
	switch (Shape.ShapeType)
	{
	case ECollisionShape::Box:
		Tracer.SetToBox(Shape.GetBox());
		break;
	case ECollisionShape::Sphere:
		Tracer.SetToSphere(Shape.GetSphereRadius());
		break;
	case ECollisionShape::Capsule:
		Tracer.SetToCapsule(Shape.GetCapsuleRadius(), Shape.GetCapsuleHalfHeight());
		break;
	// A shape type other than the three above is traced as a line.
	default:
		Tracer.SetToLine();
		break;
	}
	return Tracer;
}

void UGX_PhysTraceFunctionLibrary::IgnoreActor(FGX_PhysTracer& Tracer, const AActor* ActorToIgnore)
{
	Tracer.IgnoreActor(ActorToIgnore);
}

void UGX_PhysTraceFunctionLibrary::IgnoreComponent(FGX_PhysTracer& Tracer, const UPrimitiveComponent* ComponentToIgnore)
{
	Tracer.IgnoreComponent(ComponentToIgnore);
}

void UGX_PhysTraceFunctionLibrary::SetRotation(FGX_PhysTracer& Tracer, const FQuat& Rotation)
{
	Tracer.SetRotation(Rotation);
}

void UGX_PhysTraceFunctionLibrary::SetRotationFromFacingDirection(FGX_PhysTracer& Tracer, const FVector& FacingDirection, const FVector& UpDirection)
{
	Tracer.SetRotation(FacingDirection, UpDirection);
}

void UGX_PhysTraceFunctionLibrary::SetToBox(FGX_PhysTracer& Tracer, const FVector& Extents)
{
	Tracer.SetToBox(Extents);
}

// The argument order differs from the tracer's: a script call with (90, 30) becomes
// SetToCapsule(30, 90). Both are floats, so the compiler would not notice a swap.
void UGX_PhysTraceFunctionLibrary::SetToCapsule(FGX_PhysTracer& Tracer, float HalfHeight, float Radius)
{
	Tracer.SetToCapsule(Radius, HalfHeight);
}

void UGX_PhysTraceFunctionLibrary::SetToLine(FGX_PhysTracer& Tracer)
{
	Tracer.SetToLine();
}

void UGX_PhysTraceFunctionLibrary::SetToSphere(FGX_PhysTracer& Tracer, float Radius)
{
	Tracer.SetToSphere(Radius);
}

FGX_HitResult UGX_PhysTraceFunctionLibrary::Trace(const FGX_PhysTracer& Tracer, const FVector& From, const FVector& To)
{
	return Tracer.Trace(From, To);
}

FGX_HitResult UGX_PhysTraceFunctionLibrary::TraceDelta(const FGX_PhysTracer& Tracer, const FVector& From, const FVector& Delta)
{
	return Tracer.TraceDelta(From, Delta);
}

FGX_OverlapResult UGX_PhysTraceFunctionLibrary::Overlap(const FGX_PhysTracer& Tracer, const FVector& Location)
{
	return Tracer.Overlap(Location);
}

void UKY_HitResultFunctionLibrary::DrawDebug(const FGX_HitResult& HitResult, const FGX_DebugDrawer& Drawer)
{
	HitResult.DrawDebug(Drawer);
}

AActor* UKY_HitResultFunctionLibrary::GetHitActor(const FGX_HitResult& HitResult)
{
	// Resolves the handle to an actor; the result can be null, as when nothing was hit.
	return HitResult.GetHitResult().HitObjectHandle.FetchActor();
}

UPrimitiveComponent* UKY_HitResultFunctionLibrary::GetHitComponent(const FGX_HitResult& HitResult)
{
	return HitResult.GetHitResult().GetComponent();
}

UPhysicalMaterial* UKY_HitResultFunctionLibrary::GetPhysMaterial(const FGX_HitResult& HitResult)
{
	return HitResult.GetHitResult().PhysMaterial.Get();
}

FVector UKY_HitResultFunctionLibrary::GetOffsetedLocation(const FGX_HitResult& HitResult, float Offset)
{
	const FHitResult& Hit = HitResult.GetHitResult();
	// Location is where the traced shape stopped, not the contact point. With Location (0, 0,
	// 100), Normal (0, 0, 1) and Offset 5 the result is (0, 0, 105); a negative Offset moves the
	// other way.
	return Hit.Location + Hit.Normal * static_cast<double>(Offset);
}

void UYK_OverlapResultFunctionLibrary::DrawDebug(const FGX_OverlapResult& OverlapResult, const FGX_DebugDrawer& Drawer)
{
	OverlapResult.DrawDebug(Drawer);
}
