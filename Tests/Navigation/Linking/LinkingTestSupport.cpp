/*
 * Builds a scene in which navigation partitions are generated and linked, and turns the linking
 * result into text that can be compared. The constructor sets up the subsystem before the
 * controller; Generate and Regenerate then request work and hand a completion test to
 * RunFramesUntil, which ticks everything by hand. DescribeLinking reads the finished parts through
 * the scene's accessors and sorts each list as text, so pointer values and map order do not reach
 * the output. A separate function spawns seeded voxel ground for such scenes.
 */
#include "Navigation/Linking/LinkingTestSupport.h"

#include "Core/Async/GameThreadQueue.h"
#include "Core/HAL/PlatformProcess.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Core/Math/MathUtility.h"
#include "TestSupport/TestSceneBuilder.h"
#include "Voxel/World/VoxelWorld.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace
{
	std::string TileText(const FKestruneTile& Tile)
	{
		std::ostringstream Out;
		Out << '(' << Tile.X << ',' << Tile.Y << ',' << Tile.Z << ')';
		return Out.str();
	}

	// A two-tile cube at (4,0,0) reads "(4,0,0)x2", so cells with equal coordinates but different
	// sizes stay distinct.
	std::string CellText(const FKestruneOctreeTile& Cell)
	{
		return TileText(Cell.Tile) + "x" + std::to_string(Cell.Size);
	}

	// Order is that of the text, not of the numbers: "(10,0,0)" comes before "(2,0,0)". That is
	// enough for comparing two descriptions. Duplicates are kept, and an empty array gives an
	// empty string.
	template <typename T, typename F>
	std::string SortedText(const TArray<T>& Items, F&& ToText)
	{
		std::vector<std::string> Texts;
		for (const T& Item : Items)
		{
			Texts.push_back(ToText(Item));
		}
		std::sort(Texts.begin(), Texts.end());
		std::string Joined;
		for (const std::string& Text : Texts)
		{
			Joined += Text + ' ';
		}
		return Joined;
	}

	// A name for a part that does not depend on its address: its partition, local island, centre, tile
	// and cell counts and its lowest air cell.
	std::string PartName(const FKestruneGridTilePart& Part)
	{
		// Lowest means first in text order. It stays empty for a part without air cells, whose
		// name then ends in a slash.
		std::string LowestCell;
		for (const auto& Pair : Part.GetAirTiles())
		{
			const std::string Text = CellText(Pair.Key);
			if (LowestCell.empty() || Text < LowestCell)
			{
				LowestCell = Text;
			}
		}
		std::ostringstream Out;
		Out << TileText(Part.GetGridTile()) << '/' << Part.GetLocalIslandId() << '/' << TileText(Part.GetCenterTile()) << '/'
			<< Part.GetPathTiles().Num() << '/' << Part.GetAirTiles().Num() << '/' << LowestCell;
		return Out.str();
	}

	// Prints a cost as its exact bit pattern, so two descriptions match only when the floats are
	// identical; 1.0f becomes 1065353216. Going through memcpy avoids the undefined behaviour of a
	// pointer cast.
	uint32 FloatBits(float Value)
	{
		uint32 Bits;
		std::memcpy(&Bits, &Value, sizeof(Bits));
		return Bits;
	}
}

FLinkingScene::FLinkingScene(int32 GridSize) : Analysis(GridSize)
{
	// A global switch: it stays on after this scene is gone.
	SkarnNavigationDebug::bGenerate = true;
	NavigationSubsystem = World()->AddSubsystem<UKestruneSkarnNavigationSubsystem>();
	GridController = NewObject<UGX_WorldGridController>(World());
	GridController->Initialize(Analysis.Data());
}

// The body runs before the members are destroyed, so the controller is deinitialised while
// Analysis, which hands out the world, still exists.
FLinkingScene::~FLinkingScene()
{
	// The world's teardown shuts the subsystem down with whatever still runs.
	GridController->Deinitialize();
}

int32 FLinkingScene::GridSize() const
{
	return GridController->GetNavGenerationData().GridSize;
}

bool FLinkingScene::RunFramesUntil(const std::function<bool()>& Done, int32 MaxFrames)
{
	// Done is asked before each frame, so a condition that already holds costs no tick. With the
	// default limit the sleeps alone add up to 40000 x 0.0002 s = 8 s before giving up.
	for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
	{
		if (Done())
		{
			return true;
		}
		FGameThreadTaskQueue::Get().ProcessTasks();
		NavigationSubsystem->Tick(1.f / 60.f);
		GridController->Tick(1.f / 60.f);
		// Gives the worker threads time to run between frames.
		FPlatformProcess::Sleep(0.0002f);
	}
	// Asks once more, because the last frame may have completed the work.
	return Done();
}

bool FLinkingScene::Generate(const TArray<FVector>& Locations)
{
	// Read before the requests, so that tasks finished by earlier calls are not counted for this
	// one.
	const int32 FinishedBefore = GridController->GetNumFinishedWorldGridTasks();
	for (const FVector& Location : Locations)
	{
		GridController->GetOrCreateNavGridByWorld(Location, 1);
		Requested.Add(Location);
	}
	// The lambda captures by reference, which holds because RunFramesUntil calls it only before
	// returning.
	return RunFramesUntil([&]()
	{
		for (const FVector& Location : Locations)
		{
			const UKestruneNavGrid* Grid = Partition(Location);
			if (Grid == nullptr || !Grid->HasGeneratedGrid() || Grid->IsGenerating())
			{
				return false;
			}
		}
		// One finished task is expected per location: with 5 finished before and 3 locations, the
		// count must reach 8. The worker must also be idle and its queue empty, so nothing is
		// still changing the parts when the caller reads them.
		return GridController->GetNumFinishedWorldGridTasks() >= FinishedBefore + Locations.Num() && !GridController->IsWorldGridTaskWorkerWorking()
			&& GridController->GetNumQueuedWorldGridTasks() == 0;
	});
}

bool FLinkingScene::Regenerate(const FVector& Location)
{
	const int32 FinishedBefore = GridController->GetNumFinishedWorldGridTasks();
	GridController->AnalyzeGrid(GridController->GetGridTileOfLocation(Location), 1);
	return RunFramesUntil([&]()
	{
		// An idle worker and an empty queue can also be seen before the new task is queued, so the
		// finished count has to grow as well.
		return GridController->GetNumFinishedWorldGridTasks() > FinishedBefore && !GridController->IsWorldGridTaskWorkerWorking()
			&& GridController->GetNumQueuedWorldGridTasks() == 0;
	});
}

UKestruneNavGrid* FLinkingScene::Partition(const FVector& Location) const
{
	return GridController->FindNavGrid(GridController->GetGridTileOfLocation(Location));
}

// Gives an empty array when no partition exists at Location.
TArray<TSharedPtr<FKestruneGridTilePart>> FLinkingScene::Parts(const FVector& Location) const
{
	TArray<TSharedPtr<FKestruneGridTilePart>> Result;
	if (const UKestruneNavGrid* Grid = Partition(Location))
	{
		Grid->GetAllGridTileParts(Result);
	}
	return Result;
}

TArray<TSharedPtr<FKestruneGridTilePart>> FLinkingScene::GroundParts(const FVector& Location) const
{
	return Parts(Location).FilterByPredicate([](const TSharedPtr<FKestruneGridTilePart>& Part) { return !Part->GetPathTiles().IsEmpty(); });
}

std::string DescribeLinking(const FLinkingScene& Scene, const TArray<FVector>& Locations, EIslandIds Ids)
{
	TArray<TSharedPtr<FKestruneGridTilePart>> All;
	for (const FVector& Location : Locations)
	{
		All.Append(Scene.Parts(Location));
	}
	// Filled for all parts before any text is written, since each part lists every member of its
	// island, including those from other locations. Parts with a negative id share one entry per
	// id.
	std::map<int32, std::set<std::string>> Islands;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : All)
	{
		Islands[Part->GetIslandId()].insert(PartName(*Part));
	}
	std::vector<std::string> PartTexts;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : All)
	{
		std::ostringstream Out;
		Out << "part " << PartName(*Part) << "\n tiles " << SortedText(Part->GetPathTileArray(), TileText) << "\n island";
		if (Ids == EIslandIds::Shown)
		{
			Out << ' ' << Part->GetIslandId();
		}
		Out << ':';
		for (const std::string& Member : Islands[Part->GetIslandId()])
		{
			Out << ' ' << Member;
		}
		Out << (Part->GetIslandId() < 0 ? " unnumbered" : "") << '\n';
		std::vector<std::string> Links;
		for (const auto& Pair : Part->GetGridTilePartConnections())
		{
			Links.push_back(" ground " + PartName(*Pair.Key) + ": " + SortedText(Pair.Value, TileText));
		}
		for (const auto& Pair : Part->GetAirBorderTiles())
		{
			Links.push_back(" air " + PartName(*Pair.Key) + ": " + SortedText(Pair.Value, CellText));
		}
		// Border cells are fetched into a local map; the lines made from it give the outer cells
		// each one touches.
		TMap<FKestruneOctreeTile, FKestruneBorderAirTile> Valid;
		Part->GetValidBorderTiles(Valid);
		for (const auto& Pair : Valid)
		{
			Links.push_back(" border " + CellText(Pair.Key) + ": " + SortedText(Pair.Value.ConnectedOuterBorderTiles, CellText));
		}
		for (const auto& Pair : Part->GetAirTiles())
		{
			const FFlowFieldRecord Record = Part->GetAirTileFlowField(Pair.Key);
			std::ostringstream Flow;
			Flow << " flow " << CellText(Pair.Key) << " -> " << CellText(Record.NextOctreeTile) << " cost " << FloatBits(Record.Cost) << " ground "
				 << (Record.GroundTile.IsSet() ? TileText(Record.GroundTile.GetValue()) : std::string("-"));
			Links.push_back(Flow.str());
		}
		// Sorting whole lines removes the map order and groups them by their leading word: air,
		// border, flow, ground.
		std::sort(Links.begin(), Links.end());
		for (const std::string& Link : Links)
		{
			Out << Link << '\n';
		}
		PartTexts.push_back(Out.str());
	}
	// Makes the result independent of the order of Locations too.
	std::sort(PartTexts.begin(), PartTexts.end());
	std::string Description;
	for (const std::string& Text : PartTexts)
	{
		Description += Text;
	}
	return Description;
}

AVoxelWorld* SpawnSeededVoxelTerrain(UWorld* World, int32 Seed, const FVector2D& Min, const FVector2D& Max, double BaseHeight, double Amplitude,
	double FeatureSize)
{
	constexpr double VoxelSize = 50.0;
	const double ChunkWorld = VoxelSize * 16;
	// Floor, not truncation, keeps negative coordinates in the right chunk: with 800-unit chunks,
	// -100 gives -1 where truncation would give 0.
	const auto Chunk = [ChunkWorld](double Value) { return FMath::FloorToInt(Value / ChunkWorld); };
	// Widens the height range by two voxels, 100 units, at both ends. BaseHeight 0 and Amplitude
	// 300 give -400 to 400, which is chunks -1 to 0.
	const double Margin = 2.0 * VoxelSize;
	const FVoxelChunkRegion Region(FIntVector(Chunk(Min.X), Chunk(Min.Y), Chunk(BaseHeight - Amplitude - Margin)),
		FIntVector(Chunk(Max.X), Chunk(Max.Y), Chunk(BaseHeight + Amplitude + Margin)));
	FTestSceneBuilder Scene(World);
	Scene.VoxelTerrain(Seed, Region, BaseHeight, Amplitude, EVoxelMeshingMode::Smooth, VoxelSize, FeatureSize);
	AVoxelWorld* Voxel = Scene.Last().VoxelWorld;
	// Null tells the caller that there is no voxel world or that its build failed.
	return Voxel && Voxel->GetBuildStats().bSucceeded ? Voxel : nullptr;
}
