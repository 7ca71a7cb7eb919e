// The controller's random destination: a walkable tile whose horizontal distance from a location lies
// between two ranges, on the grid tile parts reachable over ground from the location's own part.
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"

#include "Core/Math/MathUtility.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace
{
	void DrawGridBox(const UGX_WorldGridController& Controller, const FKestruneTile& GridTile, float Scale, const FColor& Color, float Thickness)
	{
		const UWorld* World = NavGridDebug::DebugWorld.Get();
		if (World == nullptr)
		{
			return;
		}
		const double Extent = double(Controller.GetGridSize()) * double(Controller.GetTileSize()) * double(Scale);
		DrawDebugBox(World, Controller.GetGridTileCenter(GridTile), FVector(Extent, Extent, Extent), Color, false, -1.f, 0, Thickness);
	}

	struct FScopedRandomTileTimer
	{
		FScopedRandomTileTimer() { UKestrunePerformanceFunctionLibrary::StartTimer(FName(TEXT("Random Tile Selection Function"))); }
		~FScopedRandomTileTimer() { UKestrunePerformanceFunctionLibrary::StopTimer(FName(TEXT("Random Tile Selection Function"))); }
	};
}

TOptional<FKestruneTile> UGX_WorldGridController::GetPathingTileWithinRange(
	const FVector& Location, float RangeA, float RangeB, bool bOpenAreaTilesOnly, bool bDrawDebug) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::GetPathingTileWithinRange");
	FScopedRandomTileTimer Timer;

	const int32 TileSize = NavGenerationData.TileSize;
	const float Extent = float(NavGenerationData.GridSize) * float(TileSize);
	if (Extent <= 0.f)
	{
		return {};
	}
	const float Lo = FMath::Min(RangeA, RangeB);
	const float Hi = FMath::Max(RangeA, RangeB);
	const int64 HiGrids = int64(FMath::Clamp(Hi / Extent, 1.f, 2147483648.f));
	// No partition lies 2^32 grid tiles away: a larger inner range holds every partition, and the clamp
	// keeps the conversion defined (a NaN range counts as 0).
	const float LoRatio = Lo / Extent;
	const int64 LoGrids = LoRatio >= 4294967296.f ? int64(4294967296) : (LoRatio > 0.f ? int64(LoRatio) : int64(0));

	const FKestruneTile T0 = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
	const FKestruneTile G0 = GetGridTileOfLocation(PathPlan::TileCenter(T0, TileSize));
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Snapshot = GetGridTilesToGridTileParts();
	const TOptional<FGridTilePartAndTile> Start = FindClosestGridTilePartAndTile(T0, Snapshot, NavGenerationData);
	if (!Start.IsSet() || !Start->Key.IsValid())
	{
		return {};
	}

	// The candidate partitions: the box of HiGrids horizontally and 5 vertically, without the inner box of
	// LoGrids and outside the shell between LoGrids and max(HiGrids, 5). Only partitions of the snapshot
	// can hold a part, so the test runs over those instead of over every offset of the box, whose count
	// grows with the square of the range (from script input, up to 2^31 partitions each way).
	const int64 M = std::max<int64>(HiGrids, 5);
	const int64 VerticalReach = 5;
	const auto IsCandidateGrid = [&](const FKestruneTile& GridTile)
	{
		const int64 DX = int64(GridTile.X) - int64(G0.X);
		const int64 DY = int64(GridTile.Y) - int64(G0.Y);
		const int64 DZ = int64(GridTile.Z) - int64(G0.Z);
		if (std::abs(DX) > HiGrids || std::abs(DY) > HiGrids || std::abs(DZ) > VerticalReach)
		{
			return false;
		}
		if (std::abs(DX) < LoGrids && std::abs(DY) < LoGrids && std::abs(DZ) < LoGrids)
		{
			return false;
		}
		// In doubles: two offsets of up to 2^31 squared overflow 64-bit integers.
		const float Squared = float(double(DX) * double(DX) + double(DY) * double(DY) + double(DZ) * double(DZ));
		return !(Squared < float(double(LoGrids) * double(LoGrids)) || Squared > float(double(M) * double(M)));
	};
	TSet<FKestruneTile> CandidateGrids;
	for (const auto& Pair : *Snapshot)
	{
		if (IsCandidateGrid(Pair.Key))
		{
			CandidateGrids.Add(Pair.Key);
		}
	}
	if (bDrawDebug)
	{
		for (const FKestruneTile& GridTile : CandidateGrids)
		{
			DrawGridBox(*this, GridTile, 0.45f, FColor::Yellow, 2.25f);
		}
	}

	// Breadth-first over ground connections from the start part.
	TArray<TSharedPtr<FKestruneGridTilePart>> CandidateParts;
	TSet<FKestruneGridTilePart*> Visited;
	Visited.Reserve(Snapshot->Num());
	std::deque<TSharedPtr<FKestruneGridTilePart>> Queue;
	Queue.push_back(Start->Key);
	Visited.Add(Start->Key.Get());
	TArray<TSharedPtr<FKestruneGridTilePart>> Neighbors;
	while (!Queue.empty())
	{
		const TSharedPtr<FKestruneGridTilePart> Part = Queue.front();
		Queue.pop_front();
		if (CandidateGrids.Contains(Part->GetGridTile()))
		{
			const bool bHasTiles = bOpenAreaTilesOnly ? Part->HasOpenAreaPathTiles() : Part->HasPathTiles();
			if (bHasTiles)
			{
				CandidateParts.Add(Part);
				if (bDrawDebug)
				{
					DrawGridBox(*this, Part->GetGridTile(), 0.5f, FColor::White, 4.f);
				}
			}
		}
		else if (bDrawDebug)
		{
			DrawGridBox(*this, Part->GetGridTile(), 0.485f, FColor::Black, 2.f);
		}
		Neighbors.Reset();
		Part->GetGridTilePartNeighbors(Neighbors);
		for (const TSharedPtr<FKestruneGridTilePart>& Neighbor : Neighbors)
		{
			if (!Neighbor.IsValid() || Visited.Contains(Neighbor.Get()))
			{
				continue;
			}
			const double DX = double(Neighbor->GetGridTile().X) - G0.X;
			const double DY = double(Neighbor->GetGridTile().Y) - G0.Y;
			const double DZ = double(Neighbor->GetGridTile().Z) - G0.Z;
			if (float(DX * DX + DY * DY + DZ * DZ) <= Hi)
			{
				Visited.Add(Neighbor.Get());
				Queue.push_back(Neighbor);
			}
		}
	}

	const float LoSquared = Lo * Lo;
	const float HiSquared = Hi * Hi;
	while (!CandidateParts.IsEmpty())
	{
		const int32 Index = FMath::RandHelper(CandidateParts.Num());
		const TSharedPtr<FKestruneGridTilePart> Part = CandidateParts[Index];
		CandidateParts.RemoveAt(Index);
		// Only the part's own tiles: the tiles of its island just outside its partition are there to link
		// it with the neighbouring partition, whose own analysis decides whether they are walkable. Where
		// the two analyses disagree (a slope that crosses the partitions' border between two tile layers)
		// no part of that partition holds the tile, and a move to it could not be planned.
		TArray<FKestruneTile> Tiles = bOpenAreaTilesOnly ? Part->GetOpenAreaPathTiles() : Part->GetPathTileArray();
		Tiles.RemoveAll([&Part](const FKestruneTile& Tile)
		{
			const FKestrunePathTileData* Data = Part->GetPathTileData(Tile);
			return Data == nullptr || Data->IsBorderTile;
		});
		for (int32 Try = 0; Try < Tiles.Num(); ++Try)
		{
			const FKestruneTile& Tile = Tiles[FMath::RandHelper(Tiles.Num())];
			const FVector Center = PathPlan::TileCenter(Tile, TileSize);
			const double DX = Center.X - Location.X;
			const double DY = Center.Y - Location.Y;
			const float Squared = float(DX * DX + DY * DY);
			if (LoSquared <= Squared && Squared <= HiSquared)
			{
				return Tile;
			}
		}
	}
	return {};
}
