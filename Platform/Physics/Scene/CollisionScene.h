// The collision scene of one world: bodies (simple elements and/or a triangle mesh, with a filter and
// an owner) in a dynamic AABB tree, and the scene queries the world's query methods run on.
//
// Thread rules: queries (Trace, Overlap) may run on any number of threads at once; they hold the read
// lock. AddBody, RemoveBody, SetBodyTransform, SetBodyFilter and SetBodyMaterial take the write lock, so a
// change waits for running queries and a query never sees a half-made change. Bullet is used only through
// stateless calls on objects the scene owns (its broadphase tree is walked with per-thread stacks).
// Leaves out: simulation (no dynamics, no contacts between bodies), scaled bodies (geometry is baked).
#pragma once

#include <memory>
#include <shared_mutex>

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/CollisionTypes.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"
#include "Physics/Shapes/CollisionGeometry.h"

class UPhysicalMaterial;

/** Which geometry queries use: by default complex queries use the mesh and simple ones the elements,
 *  and a body that has only one of the two uses it for both. */
enum ECollisionTraceFlag : uint8
{
	CTF_UseDefault,
	CTF_UseSimpleAndComplex,
	CTF_UseSimpleAsComplex,
	CTF_UseComplexAsSimple,
};

/** What a query sees of a body. */
struct FCollisionBodyFilter
{
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FCollisionResponseContainer Responses;
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	EComponentMobility::Type Mobility = EComponentMobility::Static;
};

/** Who a body belongs to: copied into hit and overlap results; the keys match the query ignore lists. */
struct FCollisionBodyOwner
{
	TWeakObjectPtr<UPrimitiveComponent> Component;
	FActorInstanceHandle Actor;
	FCollisionIgnoreKey ComponentKey = nullptr;
	FCollisionIgnoreKey ActorKey = nullptr;
};

struct FCollisionBodyDesc
{
	FCollisionBodyFilter Filter;
	FCollisionBodyOwner Owner;
	FVector Location = FVector(0.0, 0.0, 0.0);
	FQuat Rotation = FQuat::Identity;
	TArray<FCollisionGeometryElement> SimpleElements;
	TSharedPtr<const FCollisionTriangleMesh> ComplexMesh;
	ECollisionTraceFlag TraceFlag = CTF_UseDefault;
	/** Material of the simple elements and of triangles without their own. */
	TWeakObjectPtr<UPhysicalMaterial> PhysMaterial;
};

struct FCollisionBodyId
{
	int32 Index = INDEX_NONE;
	uint32 Generation = 0;

	bool IsValid() const { return Index != INDEX_NONE; }
	bool operator==(const FCollisionBodyId& Other) const { return Index == Other.Index && Generation == Other.Generation; }
};

/** How a query selects bodies. */
enum class ECollisionQueryFilterMode : uint8
{
	/** Response = min(body's response to the channel, query's response to the body's object type). */
	Channel,
	/** Every body whose object type is in the set; multi queries report touches only. */
	ObjectType,
};

enum class ECollisionQueryKind : uint8
{
	Test,
	Single,
	Multi,
};

/** One scene query: a line trace or sweep from Start to End, or an overlap at Start. */
struct FCollisionQueryRequest
{
	FVector Start = FVector(0.0, 0.0, 0.0);
	FVector End = FVector(0.0, 0.0, 0.0);
	FQuat Rotation = FQuat::Identity;
	FCollisionShape Shape;
	ECollisionQueryFilterMode FilterMode = ECollisionQueryFilterMode::Channel;
	ECollisionQueryKind Kind = ECollisionQueryKind::Single;
	ECollisionChannel Channel = ECC_WorldStatic;
	FCollisionResponseContainer QueryResponses;
	FCollisionObjectQueryParams ObjectParams;
	const FCollisionQueryParams* Params = &FCollisionQueryParams::DefaultQueryParam;
};

class FCollisionScene
{
public:
	/** Separation below which a sweep or overlap counts as touching rather than penetrating (world units). */
	static constexpr float ContactTolerance = 0.01f;

	FCollisionScene();
	~FCollisionScene();
	FCollisionScene(const FCollisionScene&) = delete;
	FCollisionScene& operator=(const FCollisionScene&) = delete;

	/** Builds the body's shapes (outside the lock) and inserts it. Returns an invalid id, with a log line,
	 *  for a body without usable geometry or with a malformed mesh. Any thread. */
	FCollisionBodyId AddBody(const FCollisionBodyDesc& Desc);
	/** False when the id is stale. Any thread. */
	bool RemoveBody(FCollisionBodyId Id);
	bool SetBodyTransform(FCollisionBodyId Id, const FVector& Location, const FQuat& Rotation);
	bool SetBodyFilter(FCollisionBodyId Id, const FCollisionBodyFilter& Filter);
	bool SetBodyMaterial(FCollisionBodyId Id, const TWeakObjectPtr<UPhysicalMaterial>& Material);
	bool IsValidBody(FCollisionBodyId Id) const;
	/** World bounds of a body (an invalid box for a stale id). */
	FBox GetBodyBounds(FCollisionBodyId Id) const;
	int32 GetNumBodies() const;
	/** Removes every body. Any thread. */
	void Reset();

	/**
	 * Line trace or sweep. Test: returns whether anything blocks, no hits. Single: the first blocking hit.
	 * Multi: touches sorted by time (those before the first block), then the first block. Appends to OutHits.
	 */
	bool Trace(const FCollisionQueryRequest& Request, TArray<FHitResult>& OutHits) const;
	/**
	 * Overlap of Request.Shape at Request.Start. Test counts blocking overlaps for the channel mode when
	 * bBlockingOnly, otherwise any overlap. Multi appends one result per overlapped body.
	 */
	bool Overlap(const FCollisionQueryRequest& Request, bool bBlockingOnly, TArray<FOverlapResult>* OutOverlaps) const;

private:
	struct FImpl;
	std::unique_ptr<FImpl> Impl;
};
