/*
 * Runs the surface analysis of one partition as a chain of steps, each returning a code that says
 * whether to go on, call it again, stop or give up on an invalid grid. Blocked octree cells are
 * traced, the hits are refined into standing surfaces, these are connected into path tiles,
 * grouped into islands, cut into grid parts and finally wrapped in shared pointers. Steps pass
 * their data through the context and its pass data, so each relies on the earlier ones having run.
 * A partition without blocked traces takes a short cut from the first step straight to the parts
 * and shared pointers.
 */
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPasses.h"

#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridConnections.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridSurfaces.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

// A new container in the struct has to be emptied here too. Leftovers would mix with the next
// analysis: merging, for example, skips tiles that its output map already holds, so an old record
// would win over the new one.
void FSurfaceAnalysisPassData::Reset()
{
	OctreeLevels.Empty();
	BlockedTileTraces.Empty();
	NeighborTraces.Empty();
	OverlappingNeighborTraces.Empty();
	OverlappingTiles.Empty();
	NoSurfaceTiles.Empty();
	OppositeNormalTiles.Empty();
	SurfaceTraces.Empty();
	CombinedSurfaces.Empty();
	StandingByOverlap.Empty();
	StandingSurfaces.Empty();
	NeighborGridSurfaceTraces.Empty();
	ValidNeighborGridSurfaceTraces.Empty();
	NeighborGridCombinedSurfaces.Empty();
	NeighborGridStandingByOverlap.Empty();
	NeighborGridStandingSurfaces.Empty();
	IslandIdToBorderTiles.Empty();
	IslandIdToTiles.Empty();
	IslandIdToOutsideTiles.Empty();
	GridTileParts.Empty();
}

namespace SkarnSurfaceAnalysis
{
	namespace
	{
		// Plain integer copies of the step codes, matching the return type of the steps.
		constexpr int32 NextTask = int32(ESurfaceAnalyzerStepResult::NextTask);
		constexpr int32 Done = int32(ESurfaceAnalyzerStepResult::Done);
		constexpr int32 RepeatTask = int32(ESurfaceAnalyzerStepResult::RepeatTask);
		constexpr int32 GridInvalid = int32(ESurfaceAnalyzerStepResult::GridInvalid);

		// A partition timer for the lifetime of the scope (nothing for a partition that is gone).
		struct FScopedGridTimer
		{
			// The name and grid are stored because the destructor must stop the same timer that
			// was started here.
			FScopedGridTimer(const TCHAR* InName, UKestruneNavGrid* InGrid) : Name(InName), Grid(InGrid) { UKestruneNavGrid::TryStartTimer(Name, Grid); }
			~FScopedGridTimer() { UKestruneNavGrid::TryStopTimer(Name, Grid); }
			FName Name;
			UKestruneNavGrid* Grid;
		};

		// The first key in the map's iteration order, or unset for an empty map. It serves as the
		// starting cursor of the connection step.
		TOptional<FKestruneTile> FirstKey(const FTileDataMap& Map)
		{
			for (const auto& Pair : Map)
			{
				return Pair.Key;
			}
			return {};
		}
	}

	// Builds the octree, hands over the free air cells, then traces into the blocked cells of the
	// deepest level. Only a partition with trace results goes on to the next step.
	int32 AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::AnalyzeOverlappingOctreeGrid");
		if (!IsValid(Grid))
		{
			return GridInvalid;
		}
		FSurfaceAnalysisPassData& Pass = Context.Pass;
		const FNavGenerationData& Data = Context.Data;
		const FKestruneTile GridTile = Grid->GetGridTile();
		const FVector Origin = Grid->GetOrigin();
		const TSet<FKestruneOctreeGrid>* Deepest = nullptr;
		{
			FScopedGridTimer Timer(TEXT("AnalyzeOverlappingOctreeGrid"), Grid);
			SkarnNavGrid::BuildOctreeLevels(Pass.OctreeLevels, GridTile, Data);
			// Levels are numbered from -1, so the last key is the count minus two: six levels run
			// from -1 to 4. The pointer refers into OctreeLevels, which must not change while
			// Deepest is used below.
			Deepest = Pass.OctreeLevels.Find(Pass.OctreeLevels.Num() - 2);
		}
		if (Deepest == nullptr)
		{
			return GridInvalid;
		}
		{
			FScopedGridTimer Timer(TEXT("IdentifyFlyingNavigableOctreeNodes"), Grid);
			TArray<FKestruneOctreeTile> FreeCells;
			SkarnNavGrid::IdentifyFlyingNavigableOctreeNodes(FreeCells, Pass.OctreeLevels);
			// The list is built before the lock is taken, so the lock covers only the move and is
			// released before the slow traces start.
			FScopeLock ScopeLock(&Context.Lock);
			Context.AirOctreeTiles = std::move(FreeCells);
		}
		// No cells at the deepest level means there is nothing to trace into.
		if (Deepest->IsEmpty())
		{
			return Done;
		}
		{
			FScopedGridTimer Timer(TEXT("AnalyzeNeighboringTilesConnectivity"), Grid);
			SkarnNavGrid::AnalyzeNeighboringTilesConnectivity(Pass.BlockedTileTraces, *Deepest, Data, Origin);
		}
		// Needs AirOctreeTiles from above, and has to come before the short cut below, whose two
		// calls read AirTiles.
		SkarnNavGrid::BuildAirTiles(Context.AirTiles, Context.AirOctreeTiles);
		// Without hits there are no surfaces to connect, so the remaining results are produced
		// here. The parts must be created first, because the conversion moves them out of the pass
		// data.
		if (Pass.BlockedTileTraces.IsEmpty())
		{
			CreateGridTileParts(Grid, Context);
			ConvertToShareableObjects(Context);
			return Done;
		}
		return NextTask;
	}

	// Sorts the first traces, then traces twice more: into the sorted tiles, and into the tiles
	// found to be overlapping. The second group is kept apart in OverlappingNeighborTraces and
	// later feeds the neighbour-grid maps.
	int32 AnalyzeNeighboringTiles(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::AnalyzeNeighboringTiles");
		if (!IsValid(Grid))
		{
			return GridInvalid;
		}
		FSurfaceAnalysisPassData& Pass = Context.Pass;
		const FNavGenerationData& Data = Context.Data;
		// Without profiles the trace maps stay empty and the later steps simply get no surfaces.
		if (Data.TraceProfiles == nullptr)
		{
			return NextTask;
		}
		FScopedGridTimer Timer(TEXT("AnalyzeNeighboringTilesConnectivity Second Pass"), Grid);
		const FTraceProfile& Profile = Data.TraceProfiles->NeighborTraceProfile;
		FTileDataMap Sorted;
		// Has to run first, since it also fills OverlappingTiles, which the next trace excludes as
		// starting tiles.
		SkarnNavGrid::SortImpactPointTilesAndNeighbors(Sorted, Pass.NoSurfaceTiles, Pass.OverlappingTiles, Pass.OppositeNormalTiles,
			Pass.BlockedTileTraces, Data, Grid->GetOrigin());
		SkarnNavGrid::TraceForSurfacesFromNeighborTiles(Pass.NeighborTraces, Pass.OverlappingTiles, Sorted, Data.TileSize, Profile);

		FTileDataMap AroundOverlaps;
		for (const FKestruneTile& Tile : Pass.OverlappingTiles)
		{
			// Only the starting tiles of these records are filled in, as input for the trace
			// below.
			Tile.GetAllNeighboursExcludingCorners(AroundOverlaps.FindOrAdd(Tile).TraceFromTiles);
		}
		TSet<FKestruneTile> Traced;
		// Tiles that already gave results in the trace above are excluded as starting points for
		// the traces into overlapping tiles.
		for (const auto& Pair : Pass.NeighborTraces)
		{
			Traced.Add(Pair.Key);
		}
		SkarnNavGrid::TraceForSurfacesFromNeighborTiles(Pass.OverlappingNeighborTraces, Traced, AroundOverlaps, Data.TileSize, Profile);
		return NextTask;
	}

	// Takes two sets of surfaces through the same stages side by side: those of the partition's
	// own traces and those of the neighbour grids. Each stage reads the map written by the one
	// before, so the order of the blocks is fixed.
	int32 TraceToSurfaces(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::TraceToSurfaces");
		if (!IsValid(Grid))
		{
			return GridInvalid;
		}
		FSurfaceAnalysisPassData& Pass = Context.Pass;
		const FNavGenerationData& Data = Context.Data;
		if (Data.TraceProfiles != nullptr)
		{
			FScopedGridTimer Timer(TEXT("TraceToSurfaceFromNeighboringTiles"), Grid);
			const FTraceProfile& Profile = Data.TraceProfiles->SurfaceTraceProfile;
			const TSet<FKestruneTile> NothingExcluded;
			// The empty exclusion set lets each recorded starting tile be used.
			SkarnNavGrid::TraceForSurfacesFromNeighborTiles(Pass.SurfaceTraces, NothingExcluded, Pass.NeighborTraces, Data.TileSize, Profile);
			SkarnNavGrid::TraceForSurfacesFromNeighborTiles(
				Pass.NeighborGridSurfaceTraces, NothingExcluded, Pass.OverlappingNeighborTraces, Data.TileSize, Profile);
			TSet<FKestruneTile> SurfaceTiles;
			for (const auto& Pair : Pass.SurfaceTraces)
			{
				SurfaceTiles.Add(Pair.Key);
			}
			// Neighbour tiles are judged by the own tiles that have surfaces, so the own traces
			// must be complete by now.
			SkarnNavGrid::FilterInvalidNeighborGridTiles(
				Pass.ValidNeighborGridSurfaceTraces, Pass.NeighborGridSurfaceTraces, Grid->GetGridTile(), SurfaceTiles, Data);
		}
		{
			FScopedGridTimer Timer(TEXT("SortSurfaceTraceResult"), Grid);
			UKestrunePerformanceFunctionLibrary::StartTimer(TEXT("UseCombineSimilarImpactPointsV2"));
			SkarnNavGrid::CombineSimilarImpactPointResults(Pass.CombinedSurfaces, Pass.SurfaceTraces, Data);
			SkarnNavGrid::CombineSimilarImpactPointResults(Pass.NeighborGridCombinedSurfaces, Pass.ValidNeighborGridSurfaceTraces, Data);
			UKestrunePerformanceFunctionLibrary::StopTimer(TEXT("UseCombineSimilarImpactPointsV2"));
		}
		{
			FScopedGridTimer Timer(TEXT("AnalyzeTileSurface"), Grid);
			// The standing tests below branch on the surface class, and the overlap test reports
			// surfaces that are still Unknown.
			SkarnNavGrid::AnalyzeTileSurfaceTypes(Pass.CombinedSurfaces, Data);
			SkarnNavGrid::AnalyzeTileSurfaceTypes(Pass.NeighborGridCombinedSurfaces, Data);
		}
		{
			FScopedGridTimer Timer(TEXT("EvaluateWalkingImpactPoints_1"), Grid);
			SkarnNavGrid::EvaluateStandingImpactPointsByOverlap(Pass.StandingByOverlap, Pass.CombinedSurfaces, Data);
			SkarnNavGrid::EvaluateStandingImpactPointsByOverlap(Pass.NeighborGridStandingByOverlap, Pass.NeighborGridCombinedSurfaces, Data);
		}
		{
			FScopedGridTimer Timer(TEXT("EvaluateWalkingImpactPoints_2"), Grid);
			SkarnNavGrid::EvaluateStandingImpactPointsByTraces(Pass.StandingSurfaces, Pass.StandingByOverlap, Data);
			SkarnNavGrid::EvaluateStandingImpactPointsByTraces(Pass.NeighborGridStandingSurfaces, Pass.NeighborGridStandingByOverlap, Data);
		}
		{
			FScopedGridTimer Timer(TEXT("AnalyzeTileSurface_Second"), Grid);
			// The trace stage writes Unknown for results it moved or could not place, so these
			// need a class before they are connected.
			SkarnNavGrid::AnalyzeTileSurfaceTypes(Pass.StandingSurfaces, Data);
			SkarnNavGrid::AnalyzeTileSurfaceTypes(Pass.NeighborGridStandingSurfaces, Data);
		}
		// Both cursors are set last, when the maps they point into are final. An empty map leaves
		// its cursor unset, and the next step then does not ask to be repeated for it.
		Context.NextStandingTile = FirstKey(Pass.StandingSurfaces);
		Context.NextNeighborGridStandingTile = FirstKey(Pass.NeighborGridStandingSurfaces);
		return NextTask;
	}

	// Spreads the connecting over several calls, each given TileIterationsPerGameFrame as its
	// budget. A cursor that is still set means tiles remain, and the step asks to be called again.
	// Own tiles finish before neighbour-grid tiles begin, and the work after both is done in the
	// one call that finds both cursors unset.
	int32 FindAndConnectNeighbors(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::FindAndConnectNeighbors");
		if (!IsValid(Grid))
		{
			return GridInvalid;
		}
		FSurfaceAnalysisPassData& Pass = Context.Pass;
		const FNavGenerationData& Data = Context.Data;
		SkarnNavGrid::FindAndConnectNeighbors(
			Context.PathTiles, Pass.StandingSurfaces, Data, Context.NextStandingTile, Context.TileIterationsPerGameFrame, false);
		if (Context.NextStandingTile.IsSet())
		{
			return RepeatTask;
		}
		SkarnNavGrid::FindAndConnectNeighbors(Context.PathTiles, Pass.NeighborGridStandingSurfaces, Data, Context.NextNeighborGridStandingTile,
			Context.TileIterationsPerGameFrame, true);
		if (Context.NextNeighborGridStandingTile.IsSet())
		{
			return RepeatTask;
		}
		SkarnNavGrid::FindAndConnectClimbableSurfaces(Context.PathTiles, Pass.StandingSurfaces, Data);
		SkarnNavGrid::FindAndConnectClimbableSurfaces(Context.PathTiles, Pass.NeighborGridStandingSurfaces, Data);
		// Taken after the walking and climbing passes, so the set includes whatever path tiles
		// they leave behind.
		TSet<FKestruneTile> PathTileKeys;
		PathTileKeys.Reserve(Context.PathTiles.Num());
		for (const auto& Pair : Context.PathTiles)
		{
			PathTileKeys.Add(Pair.Key);
		}
		SkarnNavGrid::FindAndConnectBorderTiles(Context.PathTiles, Context.BorderTiles, Pass.NeighborGridStandingSurfaces, Pass.StandingSurfaces,
			PathTileKeys, Grid->GetGridTile(), Data);
		// Costs and air links come last, when the ground and border connections are in place.
		SkarnNavGrid::DetermineTileCosts(Context.PathTiles);
		SkarnNavGrid::ConnectPathTilesToAirTiles(Context.PathTiles, Context.AirTiles, Data);
		return NextTask;
	}

	// Works on the finished connections and fills the border and tile lists per island that
	// CreateGridTileParts reads.
	int32 FloodFillNavigableIslands(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::FloodFillNavigableIslands");
		if (!IsValid(Grid))
		{
			return GridInvalid;
		}
		SkarnNavGrid::FloodFillNavigableIslands(Context.PathTiles, Context.BorderTiles, Context.Pass.IslandIdToBorderTiles, Context.Pass.IslandIdToTiles);
		return NextTask;
	}

	// Fills the outside tiles per island, the third island list that CreateGridTileParts needs, so
	// it has to run before that step.
	int32 DetermineOutsideGridConnections(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::DetermineOutsideGridConnections");
		if (!IsValid(Grid))
		{
			return GridInvalid;
		}
		SkarnNavGrid::DetermineOutsideGridConnections(Context.OutsideGridConnections, Context.Pass.IslandIdToOutsideTiles, Context.PathTiles,
			Context.Pass.NeighborGridStandingSurfaces, Context.Data);
		return NextTask;
	}

	// Also called directly by the first step for a partition without blocked traces. The island
	// lists and path tiles have not been filled by then, which leaves the air tiles as its main
	// input.
	int32 CreateGridTileParts(UKestruneNavGrid* Grid, FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::CreateGridTileParts");
		if (!IsValid(Grid))
		{
			return GridInvalid;
		}
		FSurfaceAnalysisPassData& Pass = Context.Pass;
		SkarnNavGrid::CreateGridTileParts(Pass.GridTileParts, Pass.IslandIdToOutsideTiles, Pass.IslandIdToBorderTiles, Pass.IslandIdToTiles,
			Context.PathTiles, Context.AirTiles, Context.BorderTiles, Grid->GetGridTile(), Context.Data.TileSize, Context.Data.GridSize);
		return NextTask;
	}

	// Wraps the results in shared pointers. The parts are moved, while the path, border and air
	// maps are copied, so the context keeps its own versions. Shared parts are appended to what
	// the list already holds.
	int32 ConvertToShareableObjects(FSurfaceAnalysisContext& Context)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::ConvertToShareableObjects");
		FSurfaceAnalysisPassData& Pass = Context.Pass;
		Context.SharedGridTileParts.Reserve(Pass.GridTileParts.Num());
		for (FKestruneGridTilePart& Part : Pass.GridTileParts)
		{
			Context.SharedGridTileParts.Add(MakeShared<FKestruneGridTilePart>(std::move(Part)));
		}
		// The parts have been moved from, so the emptied shells are dropped.
		Pass.GridTileParts.Empty();
		// Without path tiles both shared pointers keep their previous value, whereas the air map
		// below is shared even when empty.
		if (!Context.PathTiles.IsEmpty())
		{
			Context.SharedPathTiles = MakeShared<FSurfaceAnalysisContext::FPathTileMap>(Context.PathTiles);
			Context.SharedBorderTiles = MakeShared<FSurfaceAnalysisContext::FBorderTileMap>(Context.BorderTiles);
		}
		// The copy is made before locking, so a thread waiting for the lock is held up only for
		// the pointer assignment.
		TSharedPtr<FSurfaceAnalysisContext::FAirTileMap> Air = MakeShared<FSurfaceAnalysisContext::FAirTileMap>(Context.AirTiles);
		FScopeLock ScopeLock(&Context.Lock);
		Context.SharedAirTiles = Air;
		return NextTask;
	}

	// Counts what the grid currently holds. If its path tiles are gone, the tile and island counts
	// keep their initial values, while the air cells and parts are still counted.
	FSurfaceAnalysisSummary Summarize(const UKestruneNavGrid& Grid)
	{
		FSurfaceAnalysisSummary Summary;
		// Pinning keeps the map alive for the whole loop, even if the grid replaces it meanwhile.
		if (const TSharedPtr<FSurfaceAnalysisContext::FPathTileMap> PathTiles = Grid.GetPathTiles().Pin())
		{
			TSet<int32> Islands;
			for (const auto& Pair : *PathTiles)
			{
				// Border tiles are left out of the tile counts, and an island consisting only of
				// them is not counted either.
				if (Pair.Value.IsBorderTile)
				{
					continue;
				}
				Islands.Add(Pair.Value.IslandId);
				const TArray<ETileSurfaceType>& Types = Pair.Value.GetSurfaceTypes();
				// Counts tiles, not surfaces: a tile with two walkable surfaces and one climbable
				// adds one to each count. The two counts can therefore add up to more than the
				// number of tiles.
				Summary.WalkableTiles += Types.Contains(ETileSurfaceType::Walkable) ? 1 : 0;
				Summary.ClimbableTiles += Types.Contains(ETileSurfaceType::Climbable) ? 1 : 0;
			}
			Summary.Islands = Islands.Num();
		}
		Summary.AirCells = Grid.GetNavigatableOctreeTiles().Num();
		TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
		Grid.GetAllGridTileParts(Parts);
		Summary.GridTileParts = Parts.Num();
		return Summary;
	}
}
