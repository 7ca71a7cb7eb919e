// Helpers of the surface analysis tests: a game world whose collision the navigation traces query,
// the trace profiles of the small character, and the analysis of one partition run to its end.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

class UNavGenerationDataTraceProfiles;

// Exposes the worker's result containers to the tests.
class FInspectableAnalyzerWorker : public FNavGridSurfaceAnalyzerWorker
{
public:
	const FPathTileMap& GetPathTiles() const { return PathTiles; }
	const FAirTileMap& GetAirTiles() const { return AirTiles; }
	const FBorderTileMap& GetBorderTiles() const { return BorderTiles; }
	const TMap<FKestruneTile, TArray<int32>>& GetOutsideGridConnections() const { return OutsideGridConnections; }
	const TArray<TSharedPtr<FKestruneGridTilePart>>& GetParts() const { return SharedGridTileParts; }
	const TArray<FKestruneOctreeTile>& GetAirOctreeTiles() const { return AirOctreeTiles; }
};

class FSurfaceAnalysisScene
{
public:
	explicit FSurfaceAnalysisScene(int32 GridSize = 16);
	~FSurfaceAnalysisScene();

	FTestSceneBuilder& Scene() { return Builder; }
	UWorld* World() const { return TestWorld.Get(); }
	FNavGenerationData& Data() { return NavData; }

	// A partition of the world whose grid tile holds Location.
	UKestruneNavGrid* MakeGrid(const FVector& Location);
	// Runs the whole analysis of the partition holding Location on this thread and merges it.
	TSharedPtr<FInspectableAnalyzerWorker> Analyze(const FVector& Location);

private:
	FTestWorld TestWorld;
	FTestSceneBuilder Builder;
	FNavGenerationData NavData;
	UNavGenerationDataTraceProfiles* Profiles = nullptr;
};

// The small character's trace profiles (the shipped asset's recipes), owned by Outer.
UNavGenerationDataTraceProfiles* MakeSmallCharacterTraceProfiles(UObject* Outer);

// An order-independent digest of everything an analysis produced: tiles, impact points, connections,
// costs, islands, border tiles, air cells and parts.
uint64 HashAnalysis(const FInspectableAnalyzerWorker& Worker);

// The path tiles of the partition itself (not the ring just outside) that have a walkable point.
TArray<FKestruneTile> OwnWalkableTiles(const FInspectableAnalyzerWorker& Worker);
bool HasConnection(const FInspectableAnalyzerWorker& Worker, const FKestruneTile& From, const FKestruneTile& To, EPathConnectionType Type);
