/*
 * Runs a navigation grid from an actor placed in a level, so that generation and path search can
 * be watched and tested there. Each tick obtains the world grid controller of the assigned asset,
 * ticks it, analyzes the partitions around the actor, and then draws debug data and a test path.
 * The controller comes from the game mode's navigation component when there is one, otherwise from
 * a system controller this actor owns. ResetGrid drops the owned controller, and the next tick
 * that needs one builds it again. Path and focus locations are offsets from the actor, so moving
 * the actor moves the whole test.
 */
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"

#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "Object/Reflection/PropertyChangedEvent.h"

KCLASS_DEFINE(AKestruneEditorNavSystem,
	KPROPERTY(RootSceneComponent, CPF_Edit | CPF_InstancedReference | CPF_EditConst),
	KPROPERTY(ForceTickInGame, CPF_Edit),
	KPROPERTY(ShowOnlySpecificTile, CPF_Edit),
	KPROPERTY(ShowTilePosition, CPF_Edit),
	KPROPERTY(ShowFocusedLocationAsTile, CPF_Edit),
	KPROPERTY(FocusLocation, CPF_Edit),
	KPROPERTY(FocusWorldLocation, CPF_Edit | CPF_EditConst),
	KPROPERTY(OctreeSize, CPF_Edit),
	KPROPERTY(FocusLocationOctreeTile, CPF_Edit | CPF_EditConst),
	KPROPERTY(FocusLocationTile, CPF_Edit | CPF_EditConst),
	KPROPERTY(FocusLocationGridTile, CPF_Edit | CPF_EditConst),
	KPROPERTY(Activated, CPF_Edit),
	KPROPERTY(Tile, CPF_Edit | CPF_EditConst),
	KPROPERTY(CurrentGridTile, CPF_Edit | CPF_EditConst),
	KPROPERTY(NavGenerationData, CPF_Edit),
	KPROPERTY(NavDebugData, CPF_Edit | CPF_InstancedReference),
	KPROPERTY(GridUpdateInterval, CPF_Edit),
	KPROPERTY(DebugTickInterval, CPF_Edit),
	KPROPERTY(NavGridSystemController, CPF_Transient | CPF_EditConst),
	KPROPERTY(TryCalculatePath, CPF_Edit),
	KPROPERTY(VisualizeClosedSet, CPF_Edit),
	KPROPERTY(StartPathLocation, CPF_Edit),
	KPROPERTY(EndPathLocation, CPF_Edit),
	KPROPERTY(ShowTargetTiles, CPF_Edit),
	KPROPERTY(ShowAllBorderTiles, CPF_Edit),
	KPROPERTY(PathPointPointSize, CPF_Edit),
	KPROPERTY(ClosedSetPathPointPointSize, CPF_Edit),
	KPROPERTY(GridPathPointBoxSizeMultiplier, CPF_Edit),
	KPROPERTY(GridPathPointThickness, CPF_Edit),
	KPROPERTY(DrawStartAndEndLocation, CPF_Edit),
	KPROPERTY(FindClosestGridTilePartAndTile, CPF_Edit),
	KPROPERTY(ShowStart, CPF_Edit),
	KPROPERTY(ShowEnd, CPF_Edit),
	KPROPERTY(ShowPathTiles, CPF_Edit),
	KPROPERTY(ShowOnlyFoundTile, CPF_Edit),
	KPROPERTY(VisualizeRange, CPF_Edit),
	KPROPERTY(FindOnlyOpenArea, CPF_Edit),
	KPROPERTY(VisualizeSearchedGridTiles, CPF_Edit),
	KPROPERTY(HeightOffset, CPF_Edit),
	KPROPERTY(MinRange, CPF_Edit),
	KPROPERTY(MaxRange, CPF_Edit),
	KPROPERTY(PathColors, CPF_Edit),
	KPROPERTY(RandomPointRadius, CPF_Edit),
	KPROPERTY(RandomPointActor, CPF_Edit),
	KPROPERTY(ShowFindNearbyGridsThreshold, CPF_Edit),
	KPROPERTY(FindClosestGroundDirection, CPF_Edit),
	KPROPERTY(TestPath, CPF_Edit),
	KPROPERTY(TestPathResult, CPF_Edit | CPF_EditConst),
	KPROPERTY(GetAllOctreeTileSizesByLocation, CPF_Edit),
	KPROPERTY(OnlyUseDetailedCanWalkTo, CPF_Edit))

AKestruneEditorNavSystem::AKestruneEditorNavSystem()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
	RootSceneComponent = CreateDefaultSubobject<USceneComponent>(FName(TEXT("RootComponent")));
	SetRootComponent(RootSceneComponent);
	// The flag is shared by all walkability tests, so a new actor takes over its present value
	// instead of imposing one. PostEditChangeProperty writes edits back.
	OnlyUseDetailedCanWalkTo = SkarnNavGrid::bOnlyUseDetailedCanWalkTo.load();
}

// Falls back to the world origin when the actor has no root component, so callers need no null
// check.
FVector AKestruneEditorNavSystem::GetActorRootLocation() const
{
	const USceneComponent* Root = GetRootComponent();
	return Root != nullptr ? Root->GetComponentLocation() : FVector(0.0, 0.0, 0.0);
}

// Works in editor viewport ticks, and in game ticks only with ForceTickInGame. The order matters:
// the controller must exist and the focus values must be current before the analysis and the
// drawing use them.
void AKestruneEditorNavSystem::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	Super::TickActor(DeltaTime, TickType, ThisTickFunction);

	const bool bViewportTick = TickType == LEVELTICK_ViewportsOnly;
	if ((!bViewportTick && !ForceTickInGame) || !IsValid(NavGenerationData))
	{
		return;
	}
	// Repeating this each tick adds no duplicates, since Add skips a listed actor, and it
	// registers the actor with a newly assigned asset without extra code.
	NavGenerationData->Add(this);

	UKestruneNavGridSystemController* Controller = GetNavSystemController();
	if (!IsValid(Controller))
	{
		return;
	}
	UGX_WorldGridController* WorldGridController = Controller->GetOrCreateWorldGridController(*NavGenerationData);
	if (!IsValid(WorldGridController))
	{
		return;
	}
	WorldGridController->Tick(DeltaTime);
	const int32 GridSize = NavGenerationData->NavGenerationData.GridSize;
	const int32 TileSize = NavGenerationData->NavGenerationData.TileSize;

	const FVector ActorLocation = GetActorRootLocation();
	FocusWorldLocation = ActorLocation + FocusLocation;
	FocusLocationTile = UTileFunctionLibrary::GetTileByWorld(FocusWorldLocation, TileSize).ToIntVector();
	FocusLocationGridTile = UTileFunctionLibrary::GetGridTileByWorld(FocusWorldLocation, GridSize, TileSize).ToIntVector();
	// An octree tile spans OctreeSize tiles per axis: TileSize 50 with OctreeSize 4 looks the
	// location up in tiles 200 units wide.
	FocusLocationOctreeTile = UTileFunctionLibrary::GetTileByWorld(FocusWorldLocation, TileSize * OctreeSize).ToIntVector();

	if (ShowFocusedLocationAsTile)
	{
		NavGridDebug::DrawBox(PathPlan::TileCenter(FKestruneTile(FocusLocationTile), TileSize), FColor::White, float(TileSize) * 0.5f, 0.35f);
	}

	const FKestruneTile GridTile = UTileFunctionLibrary::GetGridTileByWorld(ActorLocation, GridSize, TileSize);
	Tile = UTileFunctionLibrary::GetTileByWorld(ActorLocation, TileSize).ToIntVector();
	CurrentGridTile = GridTile.ToIntVector();

	AnalyzeMainGrid(*WorldGridController, GridTile, DeltaTime);

	DebugTickAccumulator += DeltaTime;
	// Subtracting the interval instead of clearing the accumulator carries the remainder over:
	// with an interval of 0.5, an accumulated 0.6 leaves 0.1 for the next pass. At most one pass
	// runs per tick.
	if (DebugTickAccumulator >= DebugTickInterval)
	{
		RunDebugData(*WorldGridController, GridTile);
		DebugTickAccumulator -= DebugTickInterval;
	}

	bIsRequestingPath = true;
	CalculatePath(*WorldGridController, TileSize, GridSize, GridTile);
	bIsRequestingPath = false;

	if (FindClosestGridTilePartAndTile)
	{
		if (ShowStart)
		{
			ShowClosestGridTilePartAndTile(*WorldGridController, ActorLocation + StartPathLocation, TileSize);
		}
		if (ShowEnd)
		{
			ShowClosestGridTilePartAndTile(*WorldGridController, ActorLocation + EndPathLocation, TileSize);
		}
	}
	VisualizeTileRange(DeltaTime, TileSize, *WorldGridController);
	ShowNearbyGrids(TileSize, GridSize);
	ShowAllOctreeSizes(TileSize, GridSize);
	ShowClosestGroundTile(TileSize, *WorldGridController);

	// Only viewport ticks drive the subsystem from here; a game tick allowed by ForceTickInGame
	// leaves it alone.
	if (bViewportTick)
	{
		UWorld* World = GetWorld();
		UKestruneSkarnNavigationSubsystem* Subsystem = World ? World->GetSubsystem<UKestruneSkarnNavigationSubsystem>() : nullptr;
		if (IsValid(Subsystem))
		{
			Subsystem->Tick(DeltaTime);
		}
	}
}

// Deinitializes the owned controller before marking it as garbage. The pointer is cleared even
// when the object was already invalid, so GetNavSystemController can tell that a new one is
// needed.
void AKestruneEditorNavSystem::ReleaseOwnController()
{
	if (NavGridSystemController != nullptr)
	{
		if (IsValid(NavGridSystemController))
		{
			NavGridSystemController->Deinitialize();
			NavGridSystemController->MarkAsGarbage();
		}
		NavGridSystemController = nullptr;
	}
}

// Picks the owner of the grids anew on every call, so the actor switches over when play starts or
// ends. The result can be invalid if the game mode's navigation has no controller yet, which is
// why callers test it.
UKestruneNavGridSystemController* AKestruneEditorNavSystem::GetNavSystemController()
{
	UWorld* World = GetWorld();
	if (AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr)
	{
		// During play the game mode's navigation owns the grids. A game mode without one leaves the actor
		// on its own controller, which is kept (not made anew each tick).
		if (const UKestruneSkarnNavigation* Navigation = GameMode->FindComponentByClass<UKestruneSkarnNavigation>())
		{
			// The actor's own grids would only duplicate those of the game mode's navigation, so
			// they are given up first.
			ReleaseOwnController();
			return Navigation->GetNavGridSystemController();
		}
	}
	// IsValid covers both a controller that was never made and one already marked as garbage. The
	// new one has this actor as its outer.
	if (!IsValid(NavGridSystemController))
	{
		NavGridSystemController = NewObject<UKestruneNavGridSystemController>(this);
		NavGridSystemController->Initialize();
	}
	return NavGridSystemController;
}

// Requests the partition the actor stands in once per interval, and its neighbours only after the
// actor has entered another partition. Callers pass the elapsed time, which is how RunOnce gets
// past the interval.
void AKestruneEditorNavSystem::AnalyzeMainGrid(UGX_WorldGridController& WorldGridController, const FKestruneTile& GridTile, float DeltaTime)
{
	GridUpdateAccumulator += DeltaTime;
	// Time is also collected while Activated is false, so switching it on after a pause usually
	// triggers an analysis on the next tick.
	if (!(GridUpdateAccumulator > GridUpdateInterval) || !Activated)
	{
		return;
	}
	// The overshoot is dropped here, so one long frame does not lead to several analyses in a row.
	GridUpdateAccumulator = 0.f;

	WorldGridController.GetOrCreateNavGridByTile(GridTile, 0);
	WorldGridController.AnalyzeGrid(GridTile, 0);
	// The neighbours of this partition were already requested when the actor entered it.
	if (LastAnalyzedGridTile.IsSet() && *LastAnalyzedGridTile == GridTile)
	{
		return;
	}
	// Visits the 3 x 3 x 3 block around the partition without its centre, 26 in total. From grid
	// tile (2, 0, 0) the neighbours run from (1, -1, -1) to (3, 1, 1).
	for (int32 X = -1; X <= 1; ++X)
	{
		for (int32 Y = -1; Y <= 1; ++Y)
		{
			for (int32 Z = -1; Z <= 1; ++Z)
			{
				if (X == 0 && Y == 0 && Z == 0)
				{
					continue;
				}
				const FKestruneTile Neighbor = GridTile + FKestruneTile(X, Y, Z);
				WorldGridController.GetOrCreateNavGridByTile(Neighbor, 1);
				WorldGridController.AnalyzeGrid(Neighbor, 1);
			}
		}
	}
	// Recorded only after all neighbours were requested; ResetGrid alters it to make the
	// neighbours due again.
	LastAnalyzedGridTile = GridTile;
}

// Performs a single analysis even while the actor is deactivated, by raising Activated around the
// call and then restoring it. Without that, AnalyzeMainGrid would return early.
void AKestruneEditorNavSystem::RunOnce()
{
	if (!IsValid(NavGenerationData))
	{
		return;
	}
	UKestruneNavGridSystemController* Controller = GetNavSystemController();
	UGX_WorldGridController* WorldGridController = IsValid(Controller) ? Controller->GetOrCreateWorldGridController(*NavGenerationData) : nullptr;
	if (!IsValid(WorldGridController))
	{
		return;
	}
	const FNavGenerationData& Data = NavGenerationData->NavGenerationData;
	const FKestruneTile GridTile = UTileFunctionLibrary::GetGridTileByWorld(GetActorRootLocation(), Data.GridSize, Data.TileSize);
	const bool bWasActivated = Activated;
	Activated = true;
	// The comparison with the interval is strict, so the interval itself might not be enough;
	// twice a positive interval always is.
	AnalyzeMainGrid(*WorldGridController, GridTile, GridUpdateInterval * 2.f);
	Activated = bWasActivated;
}

// Although const, this writes the actor's current settings into the NavDebugData object, from
// which the controller then draws. All fields have to be filled in before Debug_ShowDebugData is
// called.
void AKestruneEditorNavSystem::RunDebugData(UGX_WorldGridController& WorldGridController, const FKestruneTile& GridTile) const
{
	if (!IsValid(NavDebugData) || !NavDebugData->GetUseDebugValues() || !IsValid(NavGenerationData))
	{
		return;
	}
	const int32 TileSize = NavGenerationData->NavGenerationData.TileSize;
	const FVector ActorLocation = GetActorRootLocation();
	NavDebugData->ShowOnlySpecificTile = ShowOnlySpecificTile;
	// The focus tile is the tile of the FocusLocation offset itself, the focus location its world point.
	NavDebugData->FocusTile = UTileFunctionLibrary::GetTileByWorld(FocusLocation, TileSize);
	NavDebugData->FocusGridTile = GridTile;
	NavDebugData->FocusLocation = ActorLocation + FocusLocation;
	NavDebugData->StartLocation = ActorLocation + StartPathLocation;
	NavDebugData->EndLocation = ActorLocation + EndPathLocation;
	NavDebugData->WorldGridController = &WorldGridController;
	// Drawings outlive the interval slightly, so they last until the next pass replaces them: an
	// interval of 0.5 gives 0.55.
	NavDebugData->DrawDuration = DebugTickInterval + 0.05f;

	WorldGridController.Debug_ShowDebugData(*NavDebugData);

	if (NavDebugData->ShowNavMemory)
	{
		UE_LOG(LogTemp, Log, TEXT("Size of grid: %s mb"), *FString::SanitizeFloat(double(WorldGridController.Debug_GetSize()) / 1024.0, 2));
	}
	if (ShowTilePosition)
	{
		// A half extent of 0.49 keeps the box just inside its tile: 98 units wide for a TileSize
		// of 100.
		NavGridDebug::DrawBox(PathPlan::TileCenter(NavDebugData->FocusTile, TileSize), FColor::White, float(TileSize) * 0.49f, 1.f);
	}
}

// Searches a fresh path on each tick while TryCalculatePath is set, and draws it. The plan is
// local, so nothing of it is kept between ticks.
void AKestruneEditorNavSystem::CalculatePath(UGX_WorldGridController& WorldGridController, int32 TileSize, int32 GridSize, const FKestruneTile& GridTile)
{
	if (!TryCalculatePath || !IsValid(NavGenerationData))
	{
		return;
	}
	const FVector ActorLocation = GetActorRootLocation();
	const FVector Start = ActorLocation + StartPathLocation;
	const FVector End = ActorLocation + EndPathLocation;
	if (DrawStartAndEndLocation)
	{
		NavGridDebug::DrawPoint(Start, FColor::Yellow, PathPointPointSize);
		NavGridDebug::DrawPoint(End, FColor::Orange, PathPointPointSize);
	}

	// Start and stop are matched by the timer's name, so both strings must stay equal.
	UKestrunePerformanceFunctionLibrary::StartTimer(TEXT("Editor::CalculatePath"));
	const FGX_PathPlan Plan = UKestruneNavigationFunctionLibrary::TryFindPath_Simple(this, Start, End, *NavGenerationData, &WorldGridController);
	UKestrunePerformanceFunctionLibrary::StopTimer(TEXT("Editor::CalculatePath"));

	// The engine's path on its navigation mesh, only timed beside the grid planner's.
	UKestrunePerformanceFunctionLibrary::StartTimer(TEXT("Editor::UnrealPath"));
	UNavigationSystemV1::FindPathToLocationSynchronously(this, Start, End);
	UKestrunePerformanceFunctionLibrary::StopTimer(TEXT("Editor::UnrealPath"));

	// Marks partition changes along the path. With the actor in partition A, path tiles in A, A,
	// B, B are drawn cyan, cyan, blue, cyan. The first point is blue if the path starts outside
	// the actor's partition.
	FKestruneTile CurrentGrid = GridTile;
	const FGX_TilePath& TilePath = Plan.GetTilePath();
	for (const FKestruneTile& PathTile : TilePath.TileOrder)
	{
		const FKestruneTile TileGrid = UTileFunctionLibrary::GetGridTileByTile(PathTile, GridSize, TileSize);
		FColor Color = FColor::Cyan;
		if (TileGrid != CurrentGrid)
		{
			CurrentGrid = TileGrid;
			Color = FColor::Blue;
		}
		NavGridDebug::DrawPoint(TilePath.GetLocationByTile(PathTile), Color, PathPointPointSize);
	}
	if (ShowTargetTiles)
	{
		NavGridDebug::DrawBox(PathPlan::TileCenter(TilePath.TargetTile, TileSize), FColor::White, float(TileSize) * 0.5f, 4.f);
	}
	if (VisualizeClosedSet)
	{
		for (const FKestruneTile& Closed : Plan.ClosedSet)
		{
			NavGridDebug::DrawPoint(PathPlan::TileCenter(Closed, TileSize) + FVector(0.0, 0.0, 10.0), FColor::Red, ClosedSetPathPointPointSize);
		}
	}

	const FGX_GridTilePartPath& PartPath = Plan.GridTilePartPath;
	for (int32 Index = 0; Index < PartPath.GridTileParts.Num(); ++Index)
	{
		const TSharedPtr<FKestruneGridTilePart>& Part = PartPath.GridTileParts[Index];
		// A skipped part still uses up its index, so the other parts keep their colours.
		if (!Part.IsValid())
		{
			continue;
		}
		// The colour is seeded with the index and then stored, so a part keeps it from tick to
		// tick, and an entry edited in PathColors is not overwritten.
		if (!PathColors.Contains(Index))
		{
			PathColors.Add(Index, FColor::MakeRandomSeededColor(Index));
		}
		const FColor Color = PathColors.FindChecked(Index);
		// The box is raised by 0.8 of a tile, 40 units for a TileSize of 50, to stand clear of the
		// tile's centre.
		const FVector Center = PathPlan::TileCenter(Part->GetCenterTile(), TileSize) + FVector(0.0, 0.0, 0.8 * double(TileSize));
		NavGridDebug::DrawBox(Center, Color, float(TileSize) * GridPathPointBoxSizeMultiplier * 0.5f, GridPathPointThickness);
		if (ShowAllBorderTiles)
		{
			const TWeakPtr<FKestruneGridTilePart> Next = PartPath.GetNextGridTilePart(Part);
			// Border tiles belong to a pair of consecutive parts, so a part without a valid
			// successor draws none.
			if (Next.IsValid())
			{
				for (const FKestruneTile& Connection : Part->GetGridTilePartConnection(Next))
				{
					NavGridDebug::DrawBox(PathPlan::TileCenter(Connection, TileSize), FColor::Silver, float(TileSize) * 0.5f, 2.f);
				}
			}
		}
	}
}

// Uses only the actor's own controller and never creates one. It therefore does nothing before the
// first working tick, or while the game mode's navigation owns the grids. The search starts at the
// actor itself, not at StartPathLocation.
void AKestruneEditorNavSystem::RunTestPath()
{
	if (!IsValid(NavGenerationData) || !IsValid(NavGridSystemController))
	{
		return;
	}
	UGX_WorldGridController* WorldGridController = NavGridSystemController->GetOrCreateWorldGridController(*NavGenerationData);
	const FNavGenerationData& Data = NavGenerationData->NavGenerationData;
	const FVector ActorLocation = GetActorRootLocation();
	const FVector End = ActorLocation + EndPathLocation;
	const FGX_PathPlan Plan = UKestruneNavigationFunctionLibrary::TryFindPath_Simple(this, ActorLocation, End, *NavGenerationData, WorldGridController);
	const FVector TargetCenter = PathPlan::TileCenter(Plan.GridTilePartPath.TargetTile, Data.TileSize);
	const double Radius = double(Data.GetRadius(true));
	// The verdict rests on how near the plan's target tile centre lies to the requested end. With
	// a radius of 60, a centre 45 units away counts as a path and one 80 units away does not.
	TestPathResult = FVector::Dist(End, TargetCenter) <= Radius ? TEXT("Has path!") : TEXT("Has no path");
	NavGridDebug::DrawBox(TargetCenter, FColor::White, float(Data.TileSize) * 0.5f, 6.f);
	NavGridDebug::DrawSphere(TargetCenter, FColor::White, float(Radius), 6.f);
}

void AKestruneEditorNavSystem::EndPlay(EEndPlayReason::Type EndPlayReason)
{
	// The owned controller is deinitialized before the base class runs its own end-of-play
	// handling.
	ResetGrid();
	Super::EndPlay(EndPlayReason);
}

// Reacts to edits by comparing property names as text, so renaming one of these fields without
// changing its string here would silently disable the reaction.
void AKestruneEditorNavSystem::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	Super::PostEditChangeProperty(PropertyChangedEvent);
	const FName Name = PropertyChangedEvent.GetPropertyName();
	if (Name == FName(TEXT("NavGenerationData")))
	{
		// The existing grids were built for the previously assigned asset.
		ResetGrid();
	}
	else if (Name == FName(TEXT("TestPath")))
	{
		// The checkbox serves as a button: clearing it at once lets the next click trigger another
		// test.
		TestPath = false;
		RunTestPath();
	}
	else if (Name == FName(TEXT("OnlyUseDetailedCanWalkTo")))
	{
		// This changes the shared flag, so the edit affects walkability tests beyond this actor's
		// grids.
		SkarnNavGrid::bOnlyUseDetailedCanWalkTo.store(OnlyUseDetailedCanWalkTo);
	}
}

void AKestruneEditorNavSystem::PostEditChangeChainProperty(FPropertyChangedChainEvent& PropertyChangedEvent)
{
	Super::PostEditChangeChainProperty(PropertyChangedEvent);
}

// Either drops the owned grids or keeps the controller and hands it the edited settings. Without a
// valid asset there are no settings to pass on, so that case is treated as a reset.
void AKestruneEditorNavSystem::OnNavGenerationDataChanged(bool bReset)
{
	if (bReset || !IsValid(NavGenerationData))
	{
		ResetGrid();
		return;
	}
	// During play this may be the game mode's controller, in which case the new settings reach the
	// grids used by the game.
	UKestruneNavGridSystemController* Controller = GetNavSystemController();
	UGX_WorldGridController* WorldGridController = IsValid(Controller) ? Controller->GetOrCreateWorldGridController(*NavGenerationData) : nullptr;
	if (IsValid(WorldGridController))
	{
		WorldGridController->SetNewNavGenerationData(NavGenerationData->NavGenerationData);
	}
}

// Releases only what the actor owns; grids of the game mode's navigation stay as they are.
void AKestruneEditorNavSystem::ResetGrid()
{
	ReleaseOwnController();
	if (LastAnalyzedGridTile.IsSet())
	{
		// Shifting the remembered partition makes the comparison in AnalyzeMainGrid fail: (2, 0,
		// 0) becomes (2, 0, -500), so the neighbours are requested again although the actor has
		// not moved. An unset value already has that effect.
		LastAnalyzedGridTile = *LastAnalyzedGridTile - FKestruneTile(0, 0, 500);
	}
}

void AKestruneEditorNavSystem::ResetIsolatedLocation()
{
	// FocusLocation is an offset, so zero puts the focus back on the actor.
	FocusLocation = FVector(0.0, 0.0, 0.0);
}

void AKestruneEditorNavSystem::FindRandomValidPoint()
{
	const FVector Center = GetActorRootLocation();
	const double Radius = double(RandomPointRadius);
	// Each axis is drawn separately, so the point lies in a cube and not in a sphere. With a
	// radius of 500, a corner is about 866 units from the actor.
	const FVector Point(Center.X + FMath::FRandRange(-Radius, Radius), Center.Y + FMath::FRandRange(-Radius, Radius),
		Center.Z + FMath::FRandRange(-Radius, Radius));
	LastRandomPoint = Point;
	// The marker actor is optional; the point is stored in LastRandomPoint either way.
	if (IsValid(RandomPointActor))
	{
		RandomPointActor->SetActorLocation(Point);
	}
}
