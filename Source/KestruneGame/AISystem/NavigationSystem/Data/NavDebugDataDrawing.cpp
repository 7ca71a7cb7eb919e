// UNavDebugData's drawing of one partition: which view is drawn, in which order, with which record of the
// partition and which style of the asset. The views themselves are the NavGridDebug drawings.
//
// The partition's per-pass records, by the pass of the asset's views: second = the neighbour-connectivity
// traces, third = the first round of neighbour traces (its neighbour-grid form the second round), fourth =
// the surface traces, fifth = the combined surfaces, sixth = the standing test by overlap, seventh = the
// standing surfaces; the neighbour-grid forms are the partition's second-round records of the same kind.
//
// Game thread only. The shared tile maps are pinned for the length of a step.
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"

#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugAirViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugClimbWalkViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugConnectionViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugOctreeViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugStandingViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

namespace
{
	// Lifts a bare style into a view style with its flag already set. The developer settings'
	// ground styles come without a show flag, while the connection drawing takes styles that carry
	// one.
	FNavDebugDataSimple_Values ShownWith(const FNavDebugData_Values& Style)
	{
		FNavDebugDataSimple_Values Values;
		Values.Show = true;
		Values.DebugData = Style;
		return Values;
	}
}

// Takes the partition by mutable reference for the performance log alone; the drawings read it as
// const. Where the partition lies relative to the focus is worked out once here and handed down as
// Context, so the views of one call agree on it.
void UNavDebugData::ShowDebug(UKestruneNavGrid& Grid, const FNavGenerationData& NavGenerationData)
{
	// Generation data without a trace-profile asset ends the call before the context is computed,
	// so no view is drawn and no performance is logged.
	if (NavGenerationData.TraceProfiles == nullptr)
	{
		return;
	}
	const FVector& Origin = Grid.GetOrigin();
	FContextNavGridDebugData Context;
	Context.IsFocusGrid = IsFocusTile(Origin, NavGenerationData.GridSize, NavGenerationData.TileSize);
	Context.IsNeighborGrid = IsNeighborTile(Origin, NavGenerationData.GridSize, NavGenerationData.TileSize);
	ShowDebugConst(Grid, NavGenerationData, Context);
	// These two stay outside ShowDebugConst because they change state: the flood fill may fill
	// FloodFillColors on this asset, and the performance step calls the partition through a
	// non-const reference.
	Debug_ShowFloodFill(Grid, NavGenerationData, Context);
	Debug_ShowAlgorithmPerformance(Grid, NavGenerationData, Context);
}

// Holds no condition of its own, since the views decide for themselves whether to draw. The first
// two ignore Context; the others need the focus partition, except that the combined-surface tiles
// and the neighbour octree also accept a neighbour partition.
void UNavDebugData::ShowDebugConst(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	Debug_DrawNavGrid(Grid, Data, Context);
	Debug_ShowGridConnections(Grid, Data, Context);
	Debug_ShowTilesAndImpactPoints(Grid, Data, Context);
	Debug_ShowPasses(Grid, Data, Context);
	Debug_ShowOctreeSubdivisions(Grid, Data, Context);
	Debug_ShowTileComplexity(Grid, Data, Context);
	Debug_ShowTraces(Grid, Data, Context);
	Debug_ShowBorderTiles(Grid, Data, Context);
	Debug_DrawTileConnections(Grid, Data, Context);
	Debug_ShowGridTilePart(Grid, Data, Context);
}

// Draws one box per partition whose colour tells its state: green when generated with path tiles,
// white when generated without them, red when not generated. It uses its own range test around the
// focus tile instead of Context, so partitions beyond the direct neighbours can be shown too.
void UNavDebugData::Debug_DrawNavGrid(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (!IsGridTileWithinFocusTileRange(Grid.GetOrigin(), Data.GridSize, Data.TileSize))
	{
		return;
	}
	FNavDebugDataSimple_Values Style;
	Style.DebugData = FNavDebugData_Values(FColor::White, 0.25f, 0.98f);
	// Fraction of the partition's edge used as the box's half extent. With 16 tiles of 100 units,
	// 0.5 gives 800 and the 0.4 of an ungenerated partition gives 640, so the red box is visibly
	// smaller than the others.
	double Scale = 0.5;
	const bool bWithPathTiles = Grid.HasGeneratedGrid() && Grid.HasPathTiles();
	if (bWithPathTiles)
	{
		Style.DebugData.Color = FColor::Green;
	}
	else if (!Grid.HasGeneratedGrid())
	{
		Style.DebugData.Color = FColor::Red;
		Scale = 0.4;
	}
	if (ShowLoadedGrids.Show)
	{
		// The asset's colour replaces only the green; white and red survive so that the state
		// stays readable. The colour has to be picked before the next line overwrites Style, which
		// still holds the state colour here.
		const FColor Color = bWithPathTiles ? ShowLoadedGrids.DebugData.Color : Style.DebugData.Color;
		Style = ShowLoadedGrids;
		Style.DebugData.Color = Color;
	}
	else if (ShowGridTiles)
	{
		// Reached only when ShowLoadedGrids is off, as that view takes precedence. The local style
		// starts with Show false, so it must be switched on by hand; the state colour chosen above
		// is kept.
		Style.Show = true;
		Style.DebugData.Thickness = 2.f;
		Style.DebugData.SizeMultiplier = 0.98f;
	}
	else
	{
		return;
	}
	// Multiplied as doubles because of the fractional scale, then cut to whole units.
	const int32 HalfExtent = int32(double(Data.GridSize) * double(Data.TileSize) * Scale);
	NavGridDebug::DrawValuesBox(Grid.GetOrigin(), HalfExtent, Style);
}

// Needs only its switch: there is no focus or range test, so any partition passed in draws its
// outside connections. Just the keys of the connection map are used, as the list of tiles to mark.
void UNavDebugData::Debug_ShowGridConnections(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (!ShowGridConnections)
	{
		return;
	}
	TArray<FKestruneTile> Tiles;
	Grid.GetOutsideGridConnections().GetKeys(Tiles);
	NavGridDebug::ShowGridConnections(Grid.GetOrigin(), Data.GridSize * Data.TileSize, Tiles, FColor::Yellow);
}

void UNavDebugData::Debug_ShowTilesAndImpactPoints(const UKestruneNavGrid& Grid, const FNavGenerationData& Data,
	const FContextNavGridDebugData& Context) const
{
	// The switch alone is not enough; the partition must also be the focus or one of its
	// neighbours. Both rounds of combined surfaces are then drawn, each with its own style.
	if (!ShowMainGridNeighborTiles || !(Context.IsFocusGrid || Context.IsNeighborGrid))
	{
		return;
	}
	NavGridDebug::ShowAllTilesAndImpactPoints(Grid.DebugCombinedSurfaceTiles, FifthPass_ShowImpactPoints, Data.TileSize);
	NavGridDebug::ShowAllTilesAndImpactPoints(Grid.DebugSecondCombinedSurfaceTiles, FifthPass_NeighborGrid_ShowImpactPoints, Data.TileSize);
}

// Pairs each group of views with the record it reads. A getter member function writes the asset's
// views into a scratch container, which is then drawn against one debug record of the partition,
// narrowed by the focus tile. A new pass needs a getter and a matching record here.
void UNavDebugData::Debug_ShowPasses(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (!Context.IsFocusGrid)
	{
		return;
	}
	const TOptional<FKestruneTile> Focus(FocusTile);
	const int32 TileSize = Data.TileSize;
	// Scratch containers shared by the passes below. They are emptied before every getter call,
	// otherwise views of the preceding pass would be drawn again with the wrong record.
	FImpactPointViews ByImpactPoint;
	ByImpactPoint.Reserve(10);
	FSurfaceTypeViews BySurface;
	BySurface.Reserve(10);
	using FImpactPointGetter = void (UNavDebugData::*)(FImpactPointViews&) const;
	const auto ImpactPointPass = [&](FImpactPointGetter Getter, const NavGridDebug::FTileRecordMap& Records)
	{
		ByImpactPoint.Empty(10);
		(this->*Getter)(ByImpactPoint);
		NavGridDebug::ShowImpactPointPass(Records, ByImpactPoint, TileSize, Focus);
	};
	// Differs from ImpactPointPass in handing over the whole generation data and a surface type,
	// which lets one record serve both walkable and climbable views.
	const auto GroundPass = [&](FImpactPointGetter Getter, const NavGridDebug::FTileRecordMap& Records, ETileSurfaceType SurfaceType)
	{
		ByImpactPoint.Empty(10);
		(this->*Getter)(ByImpactPoint);
		NavGridDebug::ShowGroundEvaluationPass(Records, ByImpactPoint, Data, Focus, SurfaceType);
	};
	ImpactPointPass(&UNavDebugData::GetSecondPass, Grid.DebugConnectivityTiles);
	ImpactPointPass(&UNavDebugData::GetThirdPass, Grid.DebugNeighborTraceTiles);
	ImpactPointPass(&UNavDebugData::GetFourthPass, Grid.DebugSurfaceTraceTiles);
	ImpactPointPass(&UNavDebugData::GetFourthPass_NeighborGrid, Grid.DebugSecondSurfaceTraceTiles);
	ImpactPointPass(&UNavDebugData::GetFourthPass_NeighborGrid_Sorted, Grid.DebugSecondFilteredSurfaceTiles);
	// The fifth pass is keyed by surface type instead of impact point, so it fills BySurface
	// directly and cannot go through the two lambdas.
	BySurface.Empty(10);
	GetFifthPass(BySurface);
	NavGridDebug::ShowSurfaceTypePass(Grid.DebugCombinedSurfaceTiles, BySurface, TileSize, Focus);
	BySurface.Empty(10);
	GetFifthPass_NeighborGrid(BySurface);
	NavGridDebug::ShowSurfaceTypePass(Grid.DebugSecondCombinedSurfaceTiles, BySurface, TileSize, Focus);
	GroundPass(&UNavDebugData::GetSixthPass, Grid.DebugStandingByOverlapTiles, ETileSurfaceType::Walkable);
	GroundPass(&UNavDebugData::GetSixthPass_NeighborGrid, Grid.DebugSecondStandingByOverlapTiles, ETileSurfaceType::Walkable);
	GroundPass(&UNavDebugData::GetSeventhWalkablePass, Grid.DebugStandingByTraceTiles, ETileSurfaceType::Walkable);
	GroundPass(&UNavDebugData::GetSeventhPass_NeighborGrid, Grid.DebugSecondStandingByTraceTiles, ETileSurfaceType::Walkable);
	// Reads the same two standing records as the walkable calls above; only the getter and the
	// surface type change.
	GroundPass(&UNavDebugData::GetSeventhClimbablePass, Grid.DebugStandingByTraceTiles, ETileSurfaceType::Climbable);
	GroundPass(&UNavDebugData::GetSeventhClimbablePass_NeighborGrid, Grid.DebugSecondStandingByTraceTiles, ETileSurfaceType::Climbable);
}

void UNavDebugData::Debug_ShowOctreeSubdivisions(const UKestruneNavGrid& Grid, const FNavGenerationData& Data,
	const FContextNavGridDebugData& Context) const
{
	// Placed ahead of the focus test so that neighbour partitions can draw their octree as well.
	// The views after that test belong to the focus partition alone.
	if ((Context.IsFocusGrid || Context.IsNeighborGrid) && IncludeNeighborGrid)
	{
		NavGridDebug::ShowNeighborGridOctree(Grid.GetGridTile(), Grid.DebugOctreeLevels, *this, Data);
	}
	if (!Context.IsFocusGrid)
	{
		return;
	}
	const TOptional<FVector> Focus(FocusLocation);
	const int32 Depth = Grid.DebugDeepestOctreeDepth;
	NavGridDebug::ShowOverlappingOctreeTiles(Depth, Grid.DebugOctreeLevels, FirstPass_ShowOverlappingOctreeTiles, Data.TileSize);
	NavGridDebug::ShowNonOverlappingOctreeTiles(Depth, Grid.DebugOctreeLevels, FirstPass_ShowNonOverlappingOctreeTiles, Data.TileSize, Data.GridSize,
		Grid.GetOrigin());
	NavGridDebug::ShowNavigatableOctreeTiles(Grid.GetNavigatableOctreeTiles(), AirTiles_ShowNavigatableOctreeTiles, AirTiles_ShowCornerTiles, Focus,
		Data.GridSize);
	// The temporary shared pointer from Pin lives until the end of this statement, which keeps the
	// air tile map alive for the whole call.
	NavGridDebug::ShowNavigatableOctreeTileConnections(Grid.GetArTiles().Pin(), AirTiles_ShowNavigatableOctreeTileConnections, Data.TileSize, Focus);
}

void UNavDebugData::Debug_ShowTileComplexity(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (Context.IsFocusGrid)
	{
		NavGridDebug::ShowTileComplexity(Grid.DebugStandingByTraceTiles, SeventhPass_TileTraceComplexity, Data, TOptional<FKestruneTile>(FocusTile));
	}
}

void UNavDebugData::Debug_ShowTraces(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (Context.IsFocusGrid)
	{
		// Both trace views start from the standing-by-overlap record, not from the traced one that
		// the complexity view uses.
		NavGridDebug::ShowImpactPointTraceTest(Grid.DebugStandingByOverlapTiles, *this, Data);
		NavGridDebug::ShowCapsuleTraces(Grid.DebugStandingByOverlapTiles, *this, Data, EighthPass_ShowClimbingTraces);
	}
}

void UNavDebugData::Debug_ShowBorderTiles(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (!Context.IsFocusGrid)
	{
		return;
	}
	const TOptional<FVector> Focus(FocusLocation);
	// A border map that is already gone skips only this view; the ones below do not depend on it.
	if (const TSharedPtr<UKestruneNavGrid::FBorderTileMap> BorderTiles = Grid.GetBorderTiles().Pin())
	{
		NavGridDebug::ShowBorderTileConnections(*BorderTiles, NinthPass_ShowBorderTiles, Data.TileSize);
	}
	NavGridDebug::FGridTileParts Parts;
	Grid.GetAllGridTileParts(Parts);
	if (!Parts.IsEmpty())
	{
		NavGridDebug::ShowAirBorderTiles(Parts, AirTiles_ShowAirBorderTiles, Focus);
	}
	if (ShowTileBorderDirection)
	{
		Grid.Debug_ShowAllBorderTiles(TileBorderDirection);
	}
	if (const TSharedPtr<UKestruneNavGrid::FPathTileMap> PathTiles = Grid.GetPathTiles().Pin())
	{
		NavGridDebug::ShowWalkToAlgorithm(*PathTiles, *this, Data);
	}
	// Works from the overlap record, so it sits outside the path tile test and still runs when no
	// path tile map exists.
	NavGridDebug::ShowClimbToAlgorithm(Grid.DebugStandingByOverlapTiles, *this, Show_ClimbToAlgorithm, Data);
}

void UNavDebugData::Debug_DrawTileConnections(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (!Context.IsFocusGrid)
	{
		return;
	}
	const TOptional<FVector> Focus(FocusLocation);
	// Pinned once and held to the end of the method, because the one-way and ground-to-air views
	// further down read the same map.
	const TSharedPtr<UKestruneNavGrid::FPathTileMap> PathTiles = Grid.GetPathTiles().Pin();
	if (PathTiles.IsValid())
	{
		// The ground views, or else the simple switch with the developer settings' styles; then the climbing
		// views. Both kinds are drawn in one walk of the path tiles when both are on.
		const bool bGroundViews = EighthPass_ShowGroundConnections.Show || EighthPass_ShowGroundConnectionPoints.Show;
		// Left at their default of Show false unless the simple switch applies. With ground views
		// on, ShowConnections has no effect and the asset's own styles are used, even if just one
		// of the two flags is set.
		FNavDebugDataSimple_Values SettingsConnections, SettingsPoints;
		if (!bGroundViews && ShowConnections)
		{
			const UKestruneNavigationDeveloperSettings& Settings = *UKestruneNavigationDeveloperSettings::Get();
			SettingsConnections = ShownWith(Settings.GroundConnections);
			SettingsPoints = ShownWith(Settings.GroundConnectionPoints);
		}
		const NavGridDebug::FTileConnectionView Ground{bGroundViews ? EighthPass_ShowGroundConnections : SettingsConnections,
			bGroundViews ? EighthPass_ShowGroundConnectionPoints : SettingsPoints, EPathConnectionType::Walkable};
		const NavGridDebug::FTileConnectionView Climbing{
			EighthPass_ShowClimbingConnections, EighthPass_ShowClimbingConnectionPoints, EPathConnectionType::Climbable};
		const bool bGround = bGroundViews || ShowConnections;
		// Either ground flag or the simple switch starts the ground drawing, while the climbing
		// drawing follows its connection flag. The three branches exclude one another, so the path
		// tiles are handed over once at most.
		if (bGround && EighthPass_ShowClimbingConnections.Show)
		{
			NavGridDebug::ShowTileConnections(*PathTiles, Ground, Climbing, HeightOffsetForConnectionLines);
		}
		else if (bGround)
		{
			NavGridDebug::ShowTileConnections(*PathTiles, Ground.ConnectionValues, Ground.PointValues, HeightOffsetForConnectionLines, Ground.ConnectionType);
		}
		else if (EighthPass_ShowClimbingConnections.Show)
		{
			NavGridDebug::ShowTileConnections(
				*PathTiles, Climbing.ConnectionValues, Climbing.PointValues, HeightOffsetForConnectionLines, Climbing.ConnectionType);
		}
	}
	// The air views take their data from the grid tile parts, so they run whether or not the path
	// tile map could be pinned.
	NavGridDebug::FGridTileParts Parts;
	Grid.GetAllGridTileParts(Parts);
	NavGridDebug::ShowAirGridTileConnections(Parts, AirTiles_ShowAirGridTileConnections, Data.GridSize, Data.TileSize, Focus);
	NavGridDebug::ShowAirGridTileAirConnections(Parts, AirTiles_ShowAirGridTileAirConnections, Focus);
	NavGridDebug::ShowNeighborBorderAirTiles(Parts, AirTiles_ShowNeighborBorderAirTiles, Data.GridSize, Focus);
	NavGridDebug::ShowAirTileToGroundFlowField(Parts, AirTiles_ShowAirTileToGroundFlowField, GridTilePartIslandColors, Focus);
	if (PathTiles.IsValid())
	{
		NavGridDebug::ShowOneWayConnections(*PathTiles, EighthPass_ShowOneWayConnections);
		NavGridDebug::ShowGroundToAirTileConnections(*PathTiles, AirTiles_ShowGroundToAirTileConnections);
	}
	if (const TSharedPtr<UKestruneNavGrid::FAirTileMap> AirTiles = Grid.GetArTiles().Pin())
	{
		NavGridDebug::ShowAirToGroundTileConnections(*AirTiles, AirTiles_ShowAirToGroundTileConnections);
	}
}

void UNavDebugData::Debug_ShowGridTilePart(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (!Context.IsFocusGrid)
	{
		return;
	}
	NavGridDebug::FGridTileParts Parts;
	Grid.GetAllGridTileParts(Parts);
	if (!Parts.IsEmpty())
	{
		NavGridDebug::ShowGridTilePart(Parts, EighthPass_ShowGroundAndAirConnections, Data.TileSize);
	}
}

// Not const because the island palette is built on first use and kept in the asset for later
// calls.
void UNavDebugData::Debug_ShowFloodFill(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context)
{
	if (!Context.IsFocusGrid)
	{
		return;
	}
	const TSharedPtr<UKestruneNavGrid::FPathTileMap> PathTiles = Grid.GetPathTiles().Pin();
	if (!PathTiles.IsValid())
	{
		return;
	}
	// A palette that already has entries is left as it is. Otherwise islands 0 to 9 get a colour
	// each: island 0 the view's tile colour as it stands at that moment, island 1 blue, island 9
	// magenta.
	if (FloodFillColors.IsEmpty())
	{
		const FColor Colors[] = {NinthPass_ShowFloodFill.TileColor.Color, FColor::Blue, FColor::Red, FColor::White, FColor::Yellow, FColor::Purple,
			FColor::Orange, FColor::Emerald, FColor::Turquoise, FColor::Magenta};
		for (int32 Island = 0; Island < int32(std::size(Colors)); ++Island)
		{
			FloodFillColors.Add(Island, Colors[Island]);
		}
	}
	NavGridDebug::ShowFloodFill(*PathTiles, FloodFillColors, NinthPass_ShowFloodFill, Data.TileSize);
}

void UNavDebugData::Debug_ShowAlgorithmPerformance(UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const
{
	if (!Context.IsFocusGrid)
	{
		return;
	}
	// The controller is held weakly, so it is resolved on each call and nothing is logged once it
	// has gone.
	if (const UGX_WorldGridController* Controller = WorldGridController.Get())
	{
		Grid.Debug_LogAlgorithmPerformance(*Controller);
	}
}
