// Script access to the physics trace helper: creating and shaping tracers (UGX_PhysTraceFunctionLibrary,
// mixin of FGX_PhysTracer) and reading and drawing their records (UKY_HitResultFunctionLibrary for hit
// records, UYK_OverlapResultFunctionLibrary for overlap records). The record or tracer is the first
// argument of each function. Game thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "KestruneGame/Physics/GX_PhysTracer.h"

class UPhysicalMaterial;

class UGX_PhysTraceFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_PhysTraceFunctionLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "FGX_PhysTracer"))

public:
	// A line tracer of the context's world; with a valid world the channel and responses come from the
	// named collision profile (an unknown profile leaves the channel unset).
	static FGX_PhysTracer CreateTraceForCollisionProfile(const UObject* WorldContextObject, FName CollisionProfile);
	// This will create a tracer that will trace and hit objects assigned to the specified CollisionChannel
	// Default start as a line trace.
	static FGX_PhysTracer CreateTracerForCollisionChannel(const UObject* WorldContextObject, ECollisionChannel CollisionChannel);
	static FGX_PhysTracer CreateTracerForTraceType(const UObject* WorldContextObject, ETraceTypeQuery TraceType);
	// Settings that will be coped from the primitive: the collision settings, the rotation, the shape of
	// the primitive (for meshes it will default to its bounding box) and all ignores of actors and/or
	// primitive components. The channel is not set.
	static FGX_PhysTracer CreateTracerForPrimitive(const UPrimitiveComponent* PrimitiveComponent);

	static void IgnoreActor(FGX_PhysTracer& Tracer, const AActor* ActorToIgnore);
	static void IgnoreComponent(FGX_PhysTracer& Tracer, const UPrimitiveComponent* ComponentToIgnore);
	static void SetRotation(FGX_PhysTracer& Tracer, const FQuat& Rotation);
	// Script name "SetRotation".
	static void SetRotationFromFacingDirection(FGX_PhysTracer& Tracer, const FVector& FacingDirection,
		const FVector& UpDirection = FVector(0.0, 0.0, 1.0));
	static void SetToBox(FGX_PhysTracer& Tracer, const FVector& Extents);
	static void SetToCapsule(FGX_PhysTracer& Tracer, float HalfHeight, float Radius);
	static void SetToLine(FGX_PhysTracer& Tracer);
	static void SetToSphere(FGX_PhysTracer& Tracer, float Radius);
	static FGX_HitResult Trace(const FGX_PhysTracer& Tracer, const FVector& From, const FVector& To);
	static FGX_HitResult TraceDelta(const FGX_PhysTracer& Tracer, const FVector& From, const FVector& Delta);
	static FGX_OverlapResult Overlap(const FGX_PhysTracer& Tracer, const FVector& Location);
};

class UKY_HitResultFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKY_HitResultFunctionLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "FGX_HitResult"))

public:
	static void DrawDebug(const FGX_HitResult& HitResult, const FGX_DebugDrawer& Drawer);

	static FName GetBoneName(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().BoneName; }
	static float GetDistance(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().Distance; }
	static int32 GetElementIndex(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().ElementIndex; }
	static int32 GetFaceIndex(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().FaceIndex; }
	static AActor* GetHitActor(const FGX_HitResult& HitResult);
	static UPrimitiveComponent* GetHitComponent(const FGX_HitResult& HitResult);
	static FActorInstanceHandle GetHitObjectHandle(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().HitObjectHandle; }
	static int32 GetID(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().Item; }
	static FVector GetImpactNormal(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().ImpactNormal; }
	static FVector GetImpactPoint(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().ImpactPoint; }
	static bool GetIsBlockingHit(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().bBlockingHit; }
	static bool GetIsStartPenetrating(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().bStartPenetrating; }
	static FName GetMyBoneName(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().MyBoneName; }
	static int32 GetMyHitID(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().MyItem; }
	static FVector GetNormal(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().Normal; }
	static float GetPenetrationDepth(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().PenetrationDepth; }
	static UPhysicalMaterial* GetPhysMaterial(const FGX_HitResult& HitResult);
	// Where the shape stopped.
	static FVector GetShapeLocation(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().Location; }
	static float GetTime(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().Time; }
	static FVector GetTraceEnd(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().TraceEnd; }
	static FVector GetTraceStart(const FGX_HitResult& HitResult) { return HitResult.GetHitResult().TraceStart; }
	// The hit location moved Offset along the hit normal.
	static FVector GetOffsetedLocation(const FGX_HitResult& HitResult, float Offset);
};

class UYK_OverlapResultFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UYK_OverlapResultFunctionLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "FGX_OverlapResult"))

public:
	static void DrawDebug(const FGX_OverlapResult& OverlapResult, const FGX_DebugDrawer& Drawer);
	static TArray<FOverlapResult> GetOverlaps(const FGX_OverlapResult& OverlapResult) { return OverlapResult.GetOverlaps(); }
	static bool HasBlocks(const FGX_OverlapResult& OverlapResult) { return OverlapResult.HasBlocks(); }
};
