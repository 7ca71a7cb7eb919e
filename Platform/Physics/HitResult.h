// The result of a line trace or sweep. Refers to the hit component, actor and physical material by
// weak reference so that the physics layer needs no engine header: GetActor()/GetComponent() resolve
// them where the caller has the full types.
// Leaves out: bone names beyond storing them (no skeletal bodies), hit object handles of instanced actors.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UPrimitiveComponent;
class UPhysicalMaterial;

/** The actor side of a hit: the owner of the hit component. */
struct FActorInstanceHandle
{
	TWeakObjectPtr<AActor> Actor;

	FActorInstanceHandle() = default;
	explicit FActorInstanceHandle(const TWeakObjectPtr<AActor>& InActor) : Actor(InActor) {}

	template <typename ActorType = AActor>
	ActorType* FetchActor() const
	{
		return Actor.Get();
	}
	template <typename ActorType = AActor>
	ActorType* GetManagingActor() const
	{
		return Actor.Get();
	}
	bool IsValid() const { return Actor.IsValid(); }
	bool operator==(const FActorInstanceHandle& Other) const { return Actor == Other.Actor; }
};

struct FHitResult
{
	/** Triangle index of a complex hit when the query asked for it, INDEX_NONE otherwise. */
	int32 FaceIndex = INDEX_NONE;
	/** Fraction of the way from TraceStart to TraceEnd at the hit, in [0, 1]; 1 when nothing was hit. */
	float Time = 1.f;
	/** Time * trace length; 0 for a hit that started in penetration. */
	float Distance = 0.f;
	/** Where the query shape was at the hit (its centre); equals ImpactPoint for a line trace. */
	FVector Location = FVector(0.0, 0.0, 0.0);
	/** The contact point on the surface of the hit object. */
	FVector ImpactPoint = FVector(0.0, 0.0, 0.0);
	/** The normal of the query shape at the hit, pointing from the object to the shape; equals ImpactNormal for a line trace. */
	FVector Normal = FVector(0.0, 0.0, 0.0);
	/** The surface normal of the hit object at ImpactPoint. */
	FVector ImpactNormal = FVector(0.0, 0.0, 0.0);
	FVector TraceStart = FVector(0.0, 0.0, 0.0);
	FVector TraceEnd = FVector(0.0, 0.0, 0.0);
	/** Depth of the initial overlap along Normal for a start-penetrating sweep; 0 otherwise. */
	float PenetrationDepth = 0.f;
	int32 MyItem = INDEX_NONE;
	/** Index of the hit shape inside its body (simple element or INDEX_NONE for complex). */
	int32 Item = INDEX_NONE;
	uint8 ElementIndex = 0;
	bool bBlockingHit = false;
	bool bStartPenetrating = false;

	TWeakObjectPtr<UPhysicalMaterial> PhysMaterial;
	FActorInstanceHandle HitObjectHandle;
	TWeakObjectPtr<UPrimitiveComponent> Component;
	FName BoneName;
	FName MyBoneName;

	FHitResult() = default;
	explicit FHitResult(float InTime) : Time(InTime) {}
	FHitResult(const FVector& Start, const FVector& End) : TraceStart(Start), TraceEnd(End) {}

	/** Back to an empty result; keeps the trace start and end when asked. */
	void Reset(float InTime = 1.f, bool bPreserveTraceData = true)
	{
		const FVector SavedStart = TraceStart;
		const FVector SavedEnd = TraceEnd;
		*this = FHitResult(InTime);
		if (bPreserveTraceData)
		{
			TraceStart = SavedStart;
			TraceEnd = SavedEnd;
		}
	}
	void Init() { *this = FHitResult(); }
	void Init(const FVector& Start, const FVector& End) { *this = FHitResult(Start, End); }

	template <typename ActorType = AActor>
	ActorType* GetActor() const
	{
		return HitObjectHandle.template FetchActor<ActorType>();
	}
	template <typename ComponentType = UPrimitiveComponent>
	ComponentType* GetComponent() const
	{
		return Component.Get();
	}

	/** A blocking hit that did not start inside the object. */
	bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }

	static const FHitResult* GetFirstBlockingHit(const TArray<FHitResult>& Hits)
	{
		for (const FHitResult& Hit : Hits)
		{
			if (Hit.bBlockingHit)
			{
				return &Hit;
			}
		}
		return nullptr;
	}
	static int32 GetNumBlockingHits(const TArray<FHitResult>& Hits)
	{
		int32 Count = 0;
		for (const FHitResult& Hit : Hits)
		{
			Count += Hit.bBlockingHit ? 1 : 0;
		}
		return Count;
	}
	static int32 GetNumOverlapHits(const TArray<FHitResult>& Hits) { return Hits.Num() - GetNumBlockingHits(Hits); }
};
