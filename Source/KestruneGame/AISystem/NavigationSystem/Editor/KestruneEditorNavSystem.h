// AKestruneEditorNavSystem: the level designer's navigation test actor. Placed in a map, it keeps the grid
// partitions around itself generated without a game running, redraws the grid's debug view of its
// UNavDebugData at a fixed interval, plans and draws a test path between two points relative to itself
// (timed beside the engine's navigation-mesh path query), and runs the probes switched on below.
//
// It works on editor-viewport ticks; in a running game only with ForceTickInGame. In the editor it owns a
// grid system controller of its own (created on the first working tick, released by ResetGrid, EndPlay, a
// change of NavGenerationData or the asset's reset); during play it borrows the game mode's. The bool
// buttons (TestPath) reset themselves when their property-change notice arrives.
//
// Game thread only; the analyses it asks for run on the navigation worker pools, and it ticks the world's
// navigation subsystem on viewport ticks so that their results are taken over in the editor too.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

class UGX_WorldGridController;
class UKestruneNavGridSystemController;
class UNavDebugData;
class UNavGenerationDataAsset;
class USceneComponent;

class AKestruneEditorNavSystem : public AActor
{
	KCLASS_DECLARE(AKestruneEditorNavSystem, AActor)

public:
	AKestruneEditorNavSystem();

	// ---- DebugRender ---------------------------------------------------------------------------------
	USceneComponent* RootSceneComponent = nullptr;
	bool ForceTickInGame = false;
	bool ShowOnlySpecificTile = false;
	bool ShowTilePosition = false;
	// Focused tile.
	bool ShowFocusedLocationAsTile = false;
	FVector FocusLocation = FVector(-25.0, 0.0, 0.0);
	FVector FocusWorldLocation = FVector(0.0, 0.0, 0.0);
	int32 OctreeSize = 1;
	FIntVector FocusLocationOctreeTile = FIntVector(0, 0, 0);
	FIntVector FocusLocationTile = FIntVector(0, 0, 0);
	FIntVector FocusLocationGridTile = FIntVector(0, 0, 0);

	// ---- DebugData -----------------------------------------------------------------------------------
	bool Activated = false;
	FIntVector Tile = FIntVector(0, 0, 0);
	FIntVector CurrentGridTile = FIntVector(0, 0, 0);
	UNavGenerationDataAsset* NavGenerationData = nullptr;
	UNavDebugData* NavDebugData = nullptr;
	float GridUpdateInterval = 0.5f;
	float DebugTickInterval = 0.05f;

	// ---- DebugObjects --------------------------------------------------------------------------------
	UKestruneNavGridSystemController* NavGridSystemController = nullptr;

	// ---- Pathplanner ---------------------------------------------------------------------------------
	bool TryCalculatePath = false;
	bool VisualizeClosedSet = false;
	FVector StartPathLocation = FVector(0.0, 0.0, -25.0);
	FVector EndPathLocation = FVector(0.0, 0.0, -50.0);
	bool ShowTargetTiles = false;
	bool ShowAllBorderTiles = false;
	float PathPointPointSize = 2.f;
	float ClosedSetPathPointPointSize = 1.f;
	float GridPathPointBoxSizeMultiplier = 0.98f;
	float GridPathPointThickness = 1.f;
	bool DrawStartAndEndLocation = false;
	// Closest grid tile part and tile.
	bool FindClosestGridTilePartAndTile = false;
	bool ShowStart = false;
	bool ShowEnd = false;
	bool ShowPathTiles = false;
	bool ShowOnlyFoundTile = false;

	// ---- FindRandomTileWithinRange ---------------------------------------------------------------------
	bool VisualizeRange = false;
	bool FindOnlyOpenArea = false;
	bool VisualizeSearchedGridTiles = false;
	float HeightOffset = 0.f;
	float MinRange = 500.f;
	float MaxRange = 2000.f;

	// ---- RandomPoint ---------------------------------------------------------------------------------
	// Colour per index of the test path's grid tile parts; an index met first gets a colour seeded with it.
	TMap<int32, FColor> PathColors;
	float RandomPointRadius = 1000.f;
	AActor* RandomPointActor = nullptr;

	// ---- FindNearbyGrids / TestPath ------------------------------------------------------------------
	bool ShowFindNearbyGridsThreshold = false;
	bool FindClosestGroundDirection = false;
	// A button: the reachability test of EndPathLocation runs on its property-change notice.
	bool TestPath = false;
	FString TestPathResult = TEXT("No Test");
	bool GetAllOctreeTileSizesByLocation = false;

	// ---- Misc ----------------------------------------------------------------------------------------
	// Mirror of the walk test's process-wide switch that skips its quick test.
	bool OnlyUseDetailedCanWalkTo = false;

	// ---- Engine overrides ----------------------------------------------------------------------------
	void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
	bool ShouldTickIfViewportsOnly() const override { return true; }
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;
	void PostEditChangeChainProperty(FPropertyChangedChainEvent& PropertyChangedEvent) override;

	// ---- Editor buttons ------------------------------------------------------------------------------
	// A uniform point in the cube of half size RandomPointRadius around the actor; RandomPointActor moves there.
	void FindRandomValidPoint();
	// Releases the own controller and forgets the last analysed grid tile.
	void ResetGrid();
	// One analysis request as if Activated and the interval had passed.
	void RunOnce();
	void ResetIsolatedLocation();

	// Called by the navigation asset when it is edited (bReset false) or reset (true).
	void OnNavGenerationDataChanged(bool bReset);
	[[nodiscard]] bool GetIsRequestingPath() const { return bIsRequestingPath; }
	void AnalyzeMainGrid(UGX_WorldGridController& WorldGridController, const FKestruneTile& GridTile, float DeltaTime);

	// The last point FindRandomValidPoint chose; unset before the first.
	[[nodiscard]] const TOptional<FVector>& GetLastRandomPoint() const { return LastRandomPoint; }

protected:
	// During play the game mode's navigation controller (the own one released); otherwise the own one,
	// created and initialised when there is none.
	UKestruneNavGridSystemController* GetNavSystemController();
	void CalculatePath(UGX_WorldGridController& WorldGridController, int32 TileSize, int32 GridSize, const FKestruneTile& GridTile);

	// Probes, each behind its switch, in the order the tick runs them.
	void ShowClosestGridTilePartAndTile(const UGX_WorldGridController& WorldGridController, const FVector& Location, int32 TileSize) const;
	void VisualizeTileRange(float DeltaTime, int32 TileSize, UGX_WorldGridController& WorldGridController) const;
	void ShowNearbyGrids(int32 TileSize, int32 GridSize) const;
	void ShowAllOctreeSizes(int32 TileSize, int32 GridSize) const;
	void ShowClosestGroundTile(int32 TileSize, const UGX_WorldGridController& WorldGridController) const;

private:
	void RunDebugData(UGX_WorldGridController& WorldGridController, const FKestruneTile& GridTile) const;
	void RunTestPath();
	// Deinitialises and releases the own controller, if any.
	void ReleaseOwnController();
	[[nodiscard]] FVector GetActorRootLocation() const;

	float GridUpdateAccumulator = 0.f;
	float DebugTickAccumulator = 0.f;
	TOptional<FKestruneTile> LastAnalyzedGridTile;
	TOptional<FVector> LastRandomPoint;
	bool bIsRequestingPath = false;
};
