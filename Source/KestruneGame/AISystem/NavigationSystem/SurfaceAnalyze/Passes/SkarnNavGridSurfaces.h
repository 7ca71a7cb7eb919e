// The surface passes of the analysis: traces from free tiles into blocked tiles and their sorting
// (passes 0 to 2), the merging of similar impact points, the slope classification of surfaces and the
// tests of where a character capsule can stand (pass 2).
//
// Pure functions over their arguments, querying the world's collision through SkarnTrace: callable from
// the analyser threads.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPassData.h"

namespace SkarnNavGrid
{
	// One sweep from the centre of FromTile through the centre of ToTile and half a tile beyond; one
	// result per hit, or one NoImpactPoint result. Hits of a sweep that starts inside geometry are no
	// surfaces and are left out.
	void IdentifyTileCollisionPoints(FKestruneTileData& OutRecord, TArray<FHitResult>& OutHits, const FKestruneTile& FromTile,
		const FKestruneTile& ToTile, int32 TileSize, const FTraceProfile& Profile);
	// The same, each result filed under the tile that holds its impact point.
	void CategorizeImpactPoints(FTileDataMap& OutMap, const FKestruneTile& FromTile, const FKestruneTile& ToTile, int32 TileSize,
		const FTraceProfile& Profile);
	// Traces into every key of InMap from each of its TraceFromTiles not in Excluded.
	void TraceForSurfacesFromNeighborTiles(FTileDataMap& OutMap, const TSet<FKestruneTile>& Excluded, const FTileDataMap& InMap,
		int32 TileSize, const FTraceProfile& Profile);
	// Traces into the blocked unit cells of the deepest octree level from their free face neighbours.
	void AnalyzeNeighboringTilesConnectivity(FTileDataMap& OutMap, const TSet<FKestruneOctreeGrid>& DeepestLevel,
		const FNavGenerationData& Data, const FVector& Origin);
	void SortImpactPointTilesAndNeighbors(FTileDataMap& OutMap, TArray<FKestruneTile>& OutNoSurfaceTiles,
		TSet<FKestruneTile>& OutOverlappingTiles, TArray<FKestruneTile>& OutOppositeNormalTiles, const FTileDataMap& Connectivity,
		const FNavGenerationData& Data, const FVector& Origin);
	// Keeps the tiles outside the partition that lie next to one of its own border tiles with surfaces.
	void FilterInvalidNeighborGridTiles(FTileDataMap& OutMap, const FTileDataMap& InMap, const FKestruneTile& GridTile,
		const TSet<FKestruneTile>& SurfaceTiles, const FNavGenerationData& Data);

	// Merges the impact points of each tile that lie close together with similar normals.
	void CombineSimilarImpactPointResults(FTileDataMap& OutMap, const FTileDataMap& InMap, const FNavGenerationData& Data);
	// Classifies every Unknown surface by its slope: Walkable, Climbable or Hangable.
	void AnalyzeTileSurfaceTypes(FTileDataMap& Map, const FNavGenerationData& Data);
	[[nodiscard]] ETileSurfaceType ClassifySurface(const FVector& Normal, const FNavGenerationData& Data);
	void EvaluateStandingImpactPointsByOverlap(FTileDataMap& OutMap, const FTileDataMap& InMap, const FNavGenerationData& Data);
	void DoStandingOverlapTest(FKestruneTileData& OutRecord, const FKestruneTileData& InRecord, float HalfHeight,
		const FTraceProfile& Profile, const FTraceShapeArgs& Shape);
	void EvaluateStandingImpactPointsByTraces(FTileDataMap& OutMap, const FTileDataMap& InMap, const FNavGenerationData& Data);
}
