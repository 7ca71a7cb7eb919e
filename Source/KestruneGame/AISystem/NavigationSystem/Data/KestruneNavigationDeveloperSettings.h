// UKestruneNavigationDeveloperSettings: project-wide settings of the navigation grid ("Kestrune Navigation
// Settings", section "KestruneNavigation" of the game config): tile costs, the sizes of the two worker pools,
// the master switch, the path-search tuning and the defaults of the navigation debug views.
//
// Read through the class default object, which loads the section when it is made; a value that does not
// parse is reported and keeps its default. Thread-safe to read once made.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Engine/Settings/DeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavCostConfig.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"

class UKestruneNavigationDeveloperSettings : public UDeveloperSettings
{
	KCLASS(UKestruneNavigationDeveloperSettings, UDeveloperSettings, KCLASS_CONFIG(Game),
		KCLASS_META("ConfigSection", "KestruneNavigation"),
		KCLASS_META("DisplayName", "Kestrune Navigation Settings"),
		KPROPERTY(NavCostConfig, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(SurfaceAnalyzeWorkerStartPoolCount, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(WorldGridTaskWorkerStartPoolCount, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NavigationInvokerGenerationRadius, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NavigationInvokerRemovalRadius, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(VoxelLandscapeNavigationInvokerRadius, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(VoxelLandscapeCollisionInvokerRadius, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(PathDirectionDegreeSensitivity, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MarkCountUntilTileRemoval, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(StuckTeleportTimeThreshold, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MaxAStarLoops, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(PopulateClosedSet, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Use2DHeuristics, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(PreallocateEstimations, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(EnableSkarnNav, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(LoadedGrids, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NonOverlappingOctreeTiles, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(OverlappingOctreeTiles, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(OverlappingNeighboringTiles, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NavigatableOctreeTileConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(GroundConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(GroundConnectionPoints, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ClimbingConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ClimbingTraces, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ClimbingConnectionPoints, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(GroundAndAirConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(GroundToAirTileConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(AirToGroundTileConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NavigatableOctreeTiles, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(OctreeCornerTiles, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(AirGridTileConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(AirGridTileAirConnections, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NeighborBorderAirTiles, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(AirTileToGroundFlowField, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(AirBorderTiles, CPF_Config | CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(ClimbToAlgorithm, CPF_Config | CPF_Edit | CPF_BlueprintVisible))

public:
	UKestruneNavigationDeveloperSettings() = default;

	// Nav Cost: tile costs of every navigation set.
	FNavCostConfig NavCostConfig;
	// Navigation System: threads of the surface-analysis pool (1 to MaxWorkerPoolCount).
	int32 SurfaceAnalyzeWorkerStartPoolCount = 3;
	// Navigation System: threads of the grid-task pool (1 to MaxWorkerPoolCount).
	int32 WorldGridTaskWorkerStartPoolCount = 1;
	// The most threads a pool may be configured with. A configured count outside 1 to this is
	// refused with an error naming the file and key, and the default is kept.
	static constexpr int32 MaxWorkerPoolCount = 64;
	// Nav Generation: radius (world units) within which the engine navigation mesh is generated around an invoker.
	float NavigationInvokerGenerationRadius = 3000.f;
	// Nav Generation: radius beyond which generated engine navigation mesh is removed.
	float NavigationInvokerRemovalRadius = 7000.f;
	// Nav Generation: navigation invoker radius handed to the voxel landscape.
	float VoxelLandscapeNavigationInvokerRadius = 8500.f;
	// Nav Generation: collision invoker radius handed to the voxel landscape.
	float VoxelLandscapeCollisionInvokerRadius = 10000.f;
	// Navigation System: degrees within which consecutive waypoints keeping their direction are merged when a path is retraced.
	float PathDirectionDegreeSensitivity = -1.f;
	// Navigation System: blocked-tile reports after which a tile is removed from its grid tile part.
	int32 MarkCountUntilTileRemoval = 5;
	// Navigation System: seconds a path follower may stay blocked before it returns to its last good tile.
	double StuckTeleportTimeThreshold = 5.0;
	// Navigation System|Debug: iteration limit of the A* searches.
	int32 MaxAStarLoops = 36;
	// Navigation System|Debug: search switch of the path planning.
	bool PopulateClosedSet = false;
	// Navigation System|Debug: search switch of the path planning.
	bool Use2DHeuristics = false;
	// Navigation System|Debug: search switch of the path planning.
	bool PreallocateEstimations = false;
	// Navigation System: master switch; while false no analysis or grid-task worker is created.
	bool EnableSkarnNav = true;

	// NavDebug: defaults of the navigation debug views.
	// Grid
	FNavDebugData_Values LoadedGrids;
	// Octree
	FNavDebugData_Values NonOverlappingOctreeTiles;
	FNavDebugData_Values OverlappingOctreeTiles;
	FNavDebugData_Values OverlappingNeighboringTiles;
	// Graph - Edges
	FNavDebugData_Values NavigatableOctreeTileConnections;
	FNavDebugData_Values GroundConnections;
	FNavDebugData_Values GroundConnectionPoints;
	FNavDebugData_Values ClimbingConnections;
	FNavDebugData_Values ClimbingTraces;
	FNavDebugData_Values ClimbingConnectionPoints;
	FNavDebugData_Values GroundAndAirConnections;
	FNavDebugData_Values GroundToAirTileConnections;
	FNavDebugData_Values AirToGroundTileConnections;
	// Graph - Air
	FNavDebugData_Values NavigatableOctreeTiles;
	FNavDebugData_Values OctreeCornerTiles;
	FNavDebugData_Values AirGridTileConnections;
	FNavDebugData_Values AirGridTileAirConnections;
	FNavDebugData_Values NeighborBorderAirTiles;
	FNavDebugData_Values AirTileToGroundFlowField;
	FNavDebugData_Values AirBorderTiles;
	// Traces
	FNavDebugData_Values ClimbToAlgorithm;

	// The configured values (the class default object, made on first use); null when it is not valid.
	static const UKestruneNavigationDeveloperSettings* Get();

	FName GetCategoryName() const override { return FName(TEXT("Kestrune")); }
	FName GetSectionName() const override { return FName(TEXT("Skarn Navigation")); }

protected:
	bool CheckConfigValue(const FProperty& Property, const void* Value, FString& OutReason) const override;
};
