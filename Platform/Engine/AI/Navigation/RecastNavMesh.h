// ARecastNavMesh: a navigation mesh made with Recast from the navigation-relevant collision of its
// world, in square tiles, and queried with Detour.
//
// Geometry: registered components with query collision that block the Pawn channel and may affect
// navigation (CanEverAffectNavigation): static ones are walked on (boxes, spheres, capsules and convex
// elements as their boxes, triangle meshes, heightfields, static and instanced meshes); shapes marked as
// dynamic obstacles mark their box with their area class instead (the null area carves a hole).
// Movable components that are not obstacles, and components that may not affect navigation, never
// count. Tiles are TileSizeUU wide on a grid anchored at the world origin; the navigation system says
// which tiles to build or drop (all of its bounds, or those around its invokers) and which to rebuild
// when geometry in them changes. Tile builds run on the worker pool, one tile per task.
// Links: with NavLinkJumpDownConfig enabled, one-way links are generated from ledges down to the mesh
// below within its limits (length, depth), carrying the proxy of LinkProxyClass (UBaseGeneratedNavLinksProxy
// when none), which is asked whether a querier may path through a link.
// Paths: Detour's A* over the polygons, then string pulling through the corridor found.
// Random points come from the mesh's own random stream (seeded with SetRandomSeed), so the same seed and
// the same calls give the same points.
// Settings come from the engine ini, section "/Script/NavigationSystem.RecastNavMesh".
// Leaves out: tile streaming and serialisation, upward links, crowd simulation, debug drawing.
// Game thread only (tile builds run on pool threads over owned inputs, merged back on the game thread).
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/RandomStream.h"
#include "Engine/AI/Navigation/BaseGeneratedNavLinksProxy.h"
#include "Engine/AI/Navigation/NavAreaBase.h"
#include "Engine/AI/Navigation/NavigationData.h"
#include "Object/UObject/SubclassOf.h"

#include <memory>

class UWorld;
class dtNavMesh;

// A box that marks its area on the mesh (a dynamic obstacle).
struct FNavigationAreaModifier
{
	FVector Center = FVector::ZeroVector;
	FVector HalfExtent = FVector::ZeroVector;
	FQuat Rotation = FQuat::Identity;
	uint8 AreaId = 0;

	FBox GetBounds() const;
};

// The geometry navigation is built from, in world space.
struct FNavigationGeometry
{
	TArray<FVector> Vertices;
	TArray<int32> Indices;
	TArray<FNavigationAreaModifier> Modifiers;
	// Upright boxes, filled solid (their triangles alone would leave room to walk inside a box taller
	// than an agent).
	TArray<FNavigationAreaModifier> SolidBoxes;

	int32 NumTriangles() const { return Indices.Num() / 3; }
	void AddTriangle(const FVector& A, const FVector& B, const FVector& C);
	// The twelve triangles of a box (faces outward); an upright box is also kept as a solid.
	void AddBox(const FVector& Center, const FVector& HalfExtent, const FQuat& Rotation);

	// The navigation-relevant collision of World whose bounds touch Bounds.
	static FNavigationGeometry Gather(const UWorld& World, const FBox& Bounds);
};

// Generated links down ledges.
struct FNavLinkGenerationJumpDownConfig
{
	KSTRUCT(FNavLinkGenerationJumpDownConfig, KPROPERTY(bEnabled, CPF_Edit), KPROPERTY(JumpLength, CPF_Edit),
		KPROPERTY(JumpDistanceFromEdge, CPF_Edit), KPROPERTY(JumpMaxDepth, CPF_Edit),
		KPROPERTY(SamplingSeparation, CPF_Edit), KPROPERTY(DownDirectionAreaClass, CPF_Edit), KPROPERTY(LinkProxyClass, CPF_Edit))

	bool bEnabled = false;
	// How far beyond the ledge's edge the link lands (horizontally, world units).
	float JumpLength = 100.f;
	// How far inside the edge the link starts.
	float JumpDistanceFromEdge = 10.f;
	// The deepest drop a link takes; drops no deeper than the agent's step are not links.
	float JumpMaxDepth = 500.f;
	// Distance between links along one ledge.
	float SamplingSeparation = 100.f;
	// Area of the links (none: the default area).
	TSubclassOf<UNavAreaBase> DownDirectionAreaClass;
	// Proxy of the links (none: UBaseGeneratedNavLinksProxy).
	TSubclassOf<UBaseGeneratedNavLinksProxy> LinkProxyClass;
};

// One generated link.
struct FGeneratedNavLink
{
	FNavLinkId Id = INVALID_NAVLINKID;
	FVector Start = FVector::ZeroVector;
	FVector End = FVector::ZeroVector;
	FIntPoint Tile = FIntPoint(0, 0);
};

// What a tile build did.
struct FNavTileBuildStats
{
	int32 TilesBuilt = 0;
	int32 TilesRemoved = 0;
	// Polygons of the built tiles, and of the whole mesh afterwards.
	int32 PolygonsBuilt = 0;
	int32 TotalPolygons = 0;
	int32 LinksBuilt = 0;
	// The built tiles' box.
	FBox Region = FBox(ForceInit);
	double Seconds = 0.0;
};

class ARecastNavMesh : public ANavigationData
{
	KCLASS(ARecastNavMesh, ANavigationData, KPROPERTY(CellSize, CPF_Config), KPROPERTY(CellHeight, CPF_Config),
		KPROPERTY(AgentMaxSlope, CPF_Config), KPROPERTY(TileSizeUU, CPF_Config), KPROPERTY(MinRegionArea, CPF_Config),
		KPROPERTY(MergeRegionSize, CPF_Config), KPROPERTY(MaxSimplificationError, CPF_Config), KPROPERTY(NavLinkJumpDownConfig, CPF_Config))

public:
	ARecastNavMesh();
	~ARecastNavMesh() override;

	// Generation settings (world units, degrees).
	float CellSize = 19.f;
	float CellHeight = 10.f;
	float AgentMaxSlope = 44.f;
	// Width of a tile (rounded down to whole cells).
	float TileSizeUU = 1216.f;
	// Walkable areas smaller than this (square world units) are dropped.
	float MinRegionArea = 0.f;
	float MergeRegionSize = 400.f;
	float MaxSimplificationError = 1.3f;
	FNavLinkGenerationJumpDownConfig NavLinkJumpDownConfig;

	void SetRandomSeed(int32 Seed) { RandomStream.Initialize(Seed); }

	// Drops every tile, then builds the tiles that touch Bounds.
	bool RebuildAll(const TArray<FBox>& Bounds) override;
	bool IsBuilt() const override;
	FSharedConstNavQueryFilter GetDefaultQueryFilter() const override { return DefaultQueryFilter; }
	bool ProjectPoint(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent,
		FSharedConstNavQueryFilter Filter = nullptr, const UObject* Querier = nullptr) const override;
	bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
		FSharedConstNavQueryFilter Filter = nullptr, const UObject* Querier = nullptr) const override;
	FPathFindingResult FindPath(const FPathFindingQuery& Query) const override;

	// Tiles. A tile (X, Y) covers world X in [X, X + 1) * tile width and Y likewise.
	double GetTileWidth() const;
	FIntPoint GetTileAt(const FVector& Location) const;
	FBox GetTileBounds(const FIntPoint& Tile, double MinZ, double MaxZ) const;
	// The tiles whose ground area touches Box (in X and Y).
	TArray<FIntPoint> GetTilesTouching(const FBox& Box) const;
	bool HasTile(const FIntPoint& Tile) const;
	TArray<FIntPoint> GetBuiltTiles() const;
	int32 GetNumPolygons() const;

	// (Re)builds Tiles from the geometry inside the matching columns of Bounds (each tile's height range
	// is that of the bounds); tiles outside every bounds box are dropped. Links are generated for the
	// built tiles afterwards.
	FNavTileBuildStats BuildTiles(const TArray<FIntPoint>& Tiles, const TArray<FBox>& Bounds);
	FNavTileBuildStats RemoveTiles(const TArray<FIntPoint>& Tiles);
	void RemoveAllTiles();

	// Generated links, and the proxy that stands for them (made on first use).
	const TArray<FGeneratedNavLink>& GetGeneratedLinks() const { return GeneratedLinks; }
	const FGeneratedNavLink* FindGeneratedLink(FNavLinkId LinkId) const;
	UBaseGeneratedNavLinksProxy* GetGeneratedLinksProxy() const;
	UBaseGeneratedNavLinksProxy* GetLinkProxy(FNavLinkId LinkId) const override;

	// Detour's mesh, for tools that walk its polygons (null before the first tile).
	const dtNavMesh* GetDetourNavMesh() const;

	void Destroyed() override;

	struct FImpl;

private:
	// The default filter with every known area's cost.
	void RefreshDefaultFilter();
	void GenerateLinks(const TArray<FIntPoint>& Tiles, FNavTileBuildStats& Stats);

	std::unique_ptr<FImpl> Impl;
	FSharedConstNavQueryFilter DefaultQueryFilter;
	TArray<FGeneratedNavLink> GeneratedLinks;
	FNavLinkId NextLinkId = 1;
	mutable UBaseGeneratedNavLinksProxy* LinksProxy = nullptr;
	mutable FRandomStream RandomStream = FRandomStream(0);
};
