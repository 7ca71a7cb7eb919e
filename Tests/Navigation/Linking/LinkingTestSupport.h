// Helpers of the linking tests: a scene whose partitions a world grid controller has analysed and
// linked through the navigation world subsystem's worker pools, exactly as the game runs them, and an
// order-independent description of everything the linking produced.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"

#include <string>

class AVoxelWorld;
class UGX_WorldGridController;
class UKestruneNavGrid;
class UKestruneSkarnNavigationSubsystem;

class FLinkingScene
{
public:
	explicit FLinkingScene(int32 GridSize = 8);
	~FLinkingScene();

	FTestSceneBuilder& Scene() { return Analysis.Scene(); }
	UWorld* World() const { return Analysis.World(); }
	UGX_WorldGridController* Controller() const { return GridController; }
	UKestruneSkarnNavigationSubsystem* Subsystem() const { return NavigationSubsystem; }
	int32 GridSize() const;

	// Requests the partitions holding Locations and runs frames until every one of them is analysed and
	// the world grid tasks have linked them all. False when that does not happen in time.
	bool Generate(const TArray<FVector>& Locations);
	// Analyses the partition holding Location again and runs frames until it is linked again.
	bool Regenerate(const FVector& Location);
	// Runs frames (subsystem tick and game-thread tasks) until Done answers true.
	bool RunFramesUntil(const std::function<bool()>& Done, int32 MaxFrames = 40000);

	UKestruneNavGrid* Partition(const FVector& Location) const;
	TArray<TSharedPtr<FKestruneGridTilePart>> Parts(const FVector& Location) const;
	// The parts of the partition with path tiles.
	TArray<TSharedPtr<FKestruneGridTilePart>> GroundParts(const FVector& Location) const;

private:
	FSurfaceAnalysisScene Analysis;
	UKestruneSkarnNavigationSubsystem* NavigationSubsystem = nullptr;
	UGX_WorldGridController* GridController = nullptr;
	TArray<FVector> Requested;
};

// Whether a description names the island ids or only which parts share an island.
enum class EIslandIds
{
	Hidden,
	Shown,
};

// Everything the linking produced for the partitions holding Locations, independent of pointer values
// and map orders: every part with its tiles, the other parts of its world island (and the island's id
// when Ids says so), its game-thread ground and air connections, its air border links, and the
// flow-field record of each of its air cells. Island ids follow the order in which the partitions were
// linked; the islands themselves do not.
std::string DescribeLinking(const FLinkingScene& Scene, const TArray<FVector>& Locations, EIslandIds Ids = EIslandIds::Hidden);

// A voxel terrain of seeded fractal height noise (BaseHeight + up to Amplitude) over the rectangle
// Min..Max, meshed with 50-unit voxels and in the collision scene when this returns: the same seed
// gives the same ground.
AVoxelWorld* SpawnSeededVoxelTerrain(UWorld* World, int32 Seed, const FVector2D& Min, const FVector2D& Max, double BaseHeight, double Amplitude,
	double FeatureSize);
