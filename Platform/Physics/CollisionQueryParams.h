// Parameters of scene queries: FCollisionQueryParams (trace tag, complex or simple collision, ignore
// lists, initial overlaps, physical material and face index requests, mobility filter),
// FCollisionResponseParams (the query's own response to each object type) and
// FCollisionObjectQueryParams (the object types an object-type query looks for).
// Leaves out: stat ids (the stat name is kept as a plain name), sub-component switches beyond storing them.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/String/Name.h"
#include "Physics/CollisionTypes.h"

class AActor;
class UPrimitiveComponent;

/** Ignore lists hold the address of the actor or component: the engine side registers bodies under the same key. */
using FCollisionIgnoreKey = const void*;

/** The statistic a query is counted under (kept by name; the scene keeps no statistics). */
struct FSceneQueryStat
{
	FName Name;
	explicit FSceneQueryStat(FName InName) : Name(InName) {}
};

/** The engine's idiom: FCollisionQueryParams Params(SCENE_QUERY_STAT(FunnelTrace), true) sets the trace tag
 *  and the statistic name to "FunnelTrace". */
#define SCENE_QUERY_STAT_ONLY(QueryName) FSceneQueryStat(FName(TEXT(#QueryName)))
#define SCENE_QUERY_STAT(QueryName) FName(TEXT(#QueryName)), SCENE_QUERY_STAT_ONLY(QueryName)

struct FCollisionQueryParams
{
	/** Tag for debugging and for the trace-tag debug switch. */
	FName TraceTag;
	FName OwnerTag;
	/** Kept for the caller's bookkeeping; the scene does not group queries by stat. */
	FName StatName = UnknownStatName();

	bool bTraceComplex = false;
	bool bFindInitialOverlaps = true;
	bool bReturnFaceIndex = false;
	bool bReturnPhysicalMaterial = false;
	bool bIgnoreBlocks = false;
	bool bIgnoreTouches = false;
	/** Overlaps then report every body whose bounds touch the shape, without the exact test. */
	bool bSkipNarrowPhase = false;
	bool bTraceIntoSubComponents = true;
	bool bReplaceHitWithSubComponents = true;
	/** Draws the query into the world's debug-draw recorder. */
	bool bDebugQuery = false;
	EQueryMobilityType MobilityType = EQueryMobilityType::Any;

	FCollisionQueryParams() = default;
	explicit FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, const AActor* InIgnoreActor = nullptr)
		: TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
	{
		AddIgnoredActor(InIgnoreActor);
	}

	FCollisionQueryParams(FName InTraceTag, const FSceneQueryStat& InStat, bool bInTraceComplex = false, const AActor* InIgnoreActor = nullptr)
		: TraceTag(InTraceTag), StatName(InStat.Name), bTraceComplex(bInTraceComplex)
	{
		AddIgnoredActor(InIgnoreActor);
	}

	static FSceneQueryStat GetUnknownStatId() { return FSceneQueryStat(UnknownStatName()); }
	/** Looked up once: queries run by the thousand on the analyser threads. */
	static FName UnknownStatName()
	{
		static const FName Name(TEXT("UnknownSceneQuery"));
		return Name;
	}

	void AddIgnoredActor(const AActor* Actor)
	{
		if (Actor != nullptr)
		{
			IgnoredActors.AddUnique(static_cast<FCollisionIgnoreKey>(Actor));
		}
	}
	template <typename ActorType>
	void AddIgnoredActors(const TArray<ActorType*>& Actors)
	{
		for (ActorType* Actor : Actors)
		{
			AddIgnoredActor(Actor);
		}
	}
	void AddIgnoredComponent(const UPrimitiveComponent* Component)
	{
		if (Component != nullptr)
		{
			IgnoredComponents.AddUnique(static_cast<FCollisionIgnoreKey>(Component));
		}
	}
	template <typename ComponentType>
	void AddIgnoredComponents(const TArray<ComponentType*>& Components)
	{
		for (ComponentType* Component : Components)
		{
			AddIgnoredComponent(Component);
		}
	}
	void ClearIgnoredActors() { IgnoredActors.Reset(); }
	void ClearIgnoredComponents() { IgnoredComponents.Reset(); }
	const TArray<FCollisionIgnoreKey>& GetIgnoredActors() const { return IgnoredActors; }
	const TArray<FCollisionIgnoreKey>& GetIgnoredComponents() const { return IgnoredComponents; }

	static const FCollisionQueryParams DefaultQueryParam;

private:
	TArray<FCollisionIgnoreKey> IgnoredActors;
	TArray<FCollisionIgnoreKey> IgnoredComponents;
};

struct FCollisionResponseParams
{
	FCollisionResponseContainer CollisionResponse;

	FCollisionResponseParams() = default;
	explicit FCollisionResponseParams(ECollisionResponse DefaultResponse) : CollisionResponse(DefaultResponse) {}
	explicit FCollisionResponseParams(const FCollisionResponseContainer& Container) : CollisionResponse(Container) {}

	static const FCollisionResponseParams DefaultResponseParam;
};

struct FCollisionObjectQueryParams
{
	enum InitType
	{
		AllObjects,
		AllStaticObjects,
		AllDynamicObjects,
	};

	/** Bit per object type (1 << channel). */
	int32 ObjectTypesToQuery = 0;

	FCollisionObjectQueryParams() = default;
	explicit FCollisionObjectQueryParams(ECollisionChannel QueryChannel) { AddObjectTypesToQuery(QueryChannel); }
	explicit FCollisionObjectQueryParams(int32 InObjectTypesToQuery) : ObjectTypesToQuery(InObjectTypesToQuery) {}
	explicit FCollisionObjectQueryParams(InitType QueryType)
	{
		switch (QueryType)
		{
		case AllObjects:
			AddObjectTypesToQuery(ECC_WorldStatic);
			AddObjectTypesToQuery(ECC_WorldDynamic);
			AddObjectTypesToQuery(ECC_Pawn);
			AddObjectTypesToQuery(ECC_PhysicsBody);
			AddObjectTypesToQuery(ECC_Vehicle);
			AddObjectTypesToQuery(ECC_Destructible);
			break;
		case AllStaticObjects:
			AddObjectTypesToQuery(ECC_WorldStatic);
			break;
		case AllDynamicObjects:
			AddObjectTypesToQuery(ECC_WorldDynamic);
			AddObjectTypesToQuery(ECC_Pawn);
			AddObjectTypesToQuery(ECC_PhysicsBody);
			AddObjectTypesToQuery(ECC_Vehicle);
			AddObjectTypesToQuery(ECC_Destructible);
			break;
		}
	}

	static int32 GetCollisionChannelBit(ECollisionChannel Channel)
	{
		return Channel < KESTRUNE_NUM_COLLISION_CHANNELS ? static_cast<int32>(1u << Channel) : 0;
	}
	void AddObjectTypesToQuery(ECollisionChannel Channel) { ObjectTypesToQuery |= GetCollisionChannelBit(Channel); }
	void RemoveObjectTypesToQuery(ECollisionChannel Channel) { ObjectTypesToQuery &= ~GetCollisionChannelBit(Channel); }
	bool IsValid() const { return ObjectTypesToQuery != 0; }
	bool IsQueried(ECollisionChannel Channel) const { return (ObjectTypesToQuery & GetCollisionChannelBit(Channel)) != 0; }
	int32 GetQueryBitfield() const { return ObjectTypesToQuery; }

	static const FCollisionObjectQueryParams DefaultObjectQueryParam;
};
