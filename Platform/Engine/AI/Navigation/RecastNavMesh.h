// ARecastNavMesh: a navigation mesh made with Recast from the static blocking collision of its world
// (boxes, spheres, capsules and convex elements as their boxes, triangle meshes, heightfields, static and
// instanced meshes) inside the navigation bounds, and queried with Detour.
//
// Geometry taken: components with static mobility, query collision enabled and blocking the Pawn
// channel. One tile covers all bounds. Random points come from the mesh's own random stream (seeded with
// SetRandomSeed), so the same seed and the same calls give the same points.
// Paths: Detour's A* over the polygons, then string pulling through the corridor found.
// Leaves out: tiled and dynamic (runtime) generation, navigation links and areas, modifiers, debug drawing.
// Game thread only.
#pragma once

#include "Core/Math/RandomStream.h"
#include "Engine/AI/Navigation/NavigationData.h"

#include <memory>

class UWorld;

// The triangles navigation is built from, in world space.
struct FNavigationGeometry
{
	TArray<FVector> Vertices;
	TArray<int32> Indices;

	int32 NumTriangles() const { return Indices.Num() / 3; }
	void AddTriangle(const FVector& A, const FVector& B, const FVector& C);
	// The twelve triangles of a box (faces outward).
	void AddBox(const FVector& Center, const FVector& HalfExtent, const FQuat& Rotation);

	// The static blocking collision of World whose bounds touch Bounds.
	static FNavigationGeometry Gather(const UWorld& World, const FBox& Bounds);
};

class ARecastNavMesh : public ANavigationData
{
	KCLASS(ARecastNavMesh, ANavigationData)

public:
	ARecastNavMesh();
	~ARecastNavMesh() override;

	// Generation settings (world units, degrees).
	float CellSize = 19.f;
	float CellHeight = 10.f;
	float AgentMaxSlope = 44.f;
	// Walkable areas smaller than this (square world units) are dropped.
	float MinRegionArea = 0.f;
	float MergeRegionSize = 400.f;
	float MaxSimplificationError = 1.3f;

	void SetRandomSeed(int32 Seed) { RandomStream.Initialize(Seed); }

	bool RebuildAll(const TArray<FBox>& Bounds) override;
	bool IsBuilt() const override;
	FSharedConstNavQueryFilter GetDefaultQueryFilter() const override { return DefaultQueryFilter; }
	bool ProjectPoint(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent,
		FSharedConstNavQueryFilter Filter = nullptr, const UObject* Querier = nullptr) const override;
	bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
		FSharedConstNavQueryFilter Filter = nullptr, const UObject* Querier = nullptr) const override;
	FPathFindingResult FindPath(const FPathFindingQuery& Query) const override;

	void Destroyed() override;

	struct FImpl;

private:
	std::unique_ptr<FImpl> Impl;
	FSharedConstNavQueryFilter DefaultQueryFilter;
	mutable FRandomStream RandomStream = FRandomStream(0);
};
