// The six passes of a partition's surface analysis as the worker runs them, one step per call, each
// answering an ESurfaceAnalyzerStepResult (as int32). Grid is null once the partition is gone.
//
// Pool thread of the worker that owns the context.
#pragma once

#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPassData.h"

class UKestruneNavGrid;

namespace SkarnSurfaceAnalysis
{
	// Pass 0: the octree, its air cells and the traces into blocked tiles.
	int32 AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context);
	// Pass 1: sorting of the pass-0 traces and the two batches of neighbour traces.
	int32 AnalyzeNeighboringTiles(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context);
	// Pass 2: surface traces, merging, classification and the standing tests.
	int32 TraceToSurfaces(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context);
	// Pass 3, sliced: path tiles, connections, border tiles, costs and air links.
	int32 FindAndConnectNeighbors(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context);
	// Pass 4.
	int32 FloodFillNavigableIslands(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context);
	int32 DetermineOutsideGridConnections(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context);
	int32 CreateGridTileParts(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context);
	int32 ConvertToShareableObjects(FSurfaceAnalysisContext& Context);

	// What a merged partition holds, for logs and tests.
	struct FSurfaceAnalysisSummary
	{
		int32 WalkableTiles = 0;
		int32 ClimbableTiles = 0;
		int32 AirCells = 0;
		int32 Islands = 0;
		int32 GridTileParts = 0;
	};
	// Walkable tiles are the partition's own path tiles with a walkable surface point; islands are the
	// distinct island ids of its own path tiles.
	[[nodiscard]] FSurfaceAnalysisSummary Summarize(const UKestruneNavGrid& Grid);
}
