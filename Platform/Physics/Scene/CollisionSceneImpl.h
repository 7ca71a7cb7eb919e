// Private state of FCollisionScene, shared by the body management (CollisionScene.cpp) and the
// queries (SceneQueries.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "Physics/Scene/BulletIncludes.h"
#include "Physics/Scene/CollisionScene.h"

namespace KestrunePhysics
{
inline btVector3 ToBt(const FVector& V) { return btVector3(static_cast<btScalar>(V.X), static_cast<btScalar>(V.Y), static_cast<btScalar>(V.Z)); }
inline FVector ToVector(const btVector3& V) { return FVector(V.x(), V.y(), V.z()); }
inline btQuaternion ToBt(const FQuat& Q)
{
	return btQuaternion(static_cast<btScalar>(Q.X), static_cast<btScalar>(Q.Y), static_cast<btScalar>(Q.Z), static_cast<btScalar>(Q.W));
}
inline btTransform MakeTransform(const FVector& Location, const FQuat& Rotation) { return btTransform(ToBt(Rotation), ToBt(Location)); }

/** One simple element of a body, in the body frame. */
struct FSceneElement
{
	ECollisionGeometryType Type = ECollisionGeometryType::Box;
	std::unique_ptr<btConvexShape> Shape;
	btTransform Local;
	/** Box half extents, or (radius, half height, 0). */
	btVector3 Size;
};

struct FSceneBody
{
	uint32 Generation = 0;
	bool bAlive = false;
	FCollisionBodyFilter Filter;
	FCollisionBodyOwner Owner;
	TWeakObjectPtr<UPhysicalMaterial> Material;
	ECollisionTraceFlag TraceFlag = CTF_UseDefault;
	btTransform World;
	btTransform WorldInverse;
	std::vector<FSceneElement> Elements;
	TSharedPtr<const FCollisionTriangleMesh> Mesh;
	std::unique_ptr<btTriangleIndexVertexArray> MeshInterface;
	std::unique_ptr<btBvhTriangleMeshShape> MeshShape;
	/** Bounds of all geometry in the body frame. */
	btVector3 LocalMin;
	btVector3 LocalMax;
	btDbvtNode* Leaf = nullptr;

	bool HasSimple() const { return !Elements.empty(); }
	bool HasComplex() const { return MeshShape != nullptr; }
	/** Whether a query with the given complex switch runs against the mesh (else against the elements). */
	bool UsesComplex(bool bTraceComplex) const
	{
		if (!HasSimple())
		{
			return true;
		}
		if (!HasComplex())
		{
			return false;
		}
		switch (TraceFlag)
		{
		case CTF_UseSimpleAsComplex:
			return false;
		case CTF_UseComplexAsSimple:
			return true;
		default:
			return bTraceComplex;
		}
	}
	btDbvtVolume ComputeWorldVolume() const;
};
} // namespace KestrunePhysics

namespace KestrunePhysics
{
/**
 * A reader/writer lock whose readers spread over several cache lines: each thread reads through its own
 * shard, a writer takes every shard. Many threads querying at once then never fight over one lock word.
 * Writers go first: while one waits, new readers hold back, so that scene changes are not starved by a
 * steady stream of queries. Not recursive: a thread holding it for reading must not read-lock it again. Meets the standard
 * SharedMutex requirements (std::unique_lock / std::shared_lock).
 */
class FShardedSharedMutex
{
public:
	void lock()
	{
		WriterMutex.lock();
		WritersWaiting.fetch_add(1, std::memory_order_seq_cst);
		for (FShard& Shard : Shards)
		{
			Shard.Mutex.lock();
		}
	}
	void unlock()
	{
		for (FShard& Shard : Shards)
		{
			Shard.Mutex.unlock();
		}
		WritersWaiting.fetch_sub(1, std::memory_order_seq_cst);
		WriterMutex.unlock();
	}
	void lock_shared()
	{
		std::shared_mutex& Mutex = Shards[ThreadShard()].Mutex;
		for (;;)
		{
			while (WritersWaiting.load(std::memory_order_seq_cst) != 0)
			{
				std::this_thread::yield();
			}
			Mutex.lock_shared();
			if (WritersWaiting.load(std::memory_order_seq_cst) == 0)
			{
				return;
			}
			// A writer arrived meanwhile: let it through.
			Mutex.unlock_shared();
		}
	}
	void unlock_shared() { Shards[ThreadShard()].Mutex.unlock_shared(); }

private:
	static constexpr int32 NumShards = 16;
	struct alignas(64) FShard
	{
		std::shared_mutex Mutex;
	};

	static int32 ThreadShard()
	{
		static std::atomic<int32> NextShard = 0;
		thread_local const int32 Shard = NextShard.fetch_add(1, std::memory_order_relaxed) % NumShards;
		return Shard;
	}

	FShard Shards[NumShards];
	alignas(64) std::atomic<int32> WritersWaiting = 0;
	std::mutex WriterMutex;
};
} // namespace KestrunePhysics

struct FCollisionScene::FImpl
{
	mutable KestrunePhysics::FShardedSharedMutex Lock;
	std::vector<std::unique_ptr<KestrunePhysics::FSceneBody>> Bodies;
	std::vector<int32> FreeSlots;
	btDbvt Tree;
	int32 NumAlive = 0;
	/** Unique among all scenes of the process, and new after every change of this one (taken under the write
	 *  lock): what a query remembers of the scene is only good for the version it saw. */
	uint64 Version = NewVersion();

	static uint64 NewVersion()
	{
		static std::atomic<uint64> LastVersion{0};
		return LastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
	}

	KestrunePhysics::FSceneBody* Find(FCollisionBodyId Id) const
	{
		if (Id.Index < 0 || Id.Index >= static_cast<int32>(Bodies.size()))
		{
			return nullptr;
		}
		KestrunePhysics::FSceneBody* Body = Bodies[Id.Index].get();
		return Body->bAlive && Body->Generation == Id.Generation ? Body : nullptr;
	}
};
