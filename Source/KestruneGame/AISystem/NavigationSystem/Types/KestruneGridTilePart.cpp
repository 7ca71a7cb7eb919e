#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

#include "Core/Containers/Set.h"
#include "Core/Math/MathUtility.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <deque>

namespace
{
	// A tile with this many open directions or more counts as an open area.
	constexpr int32 OpenAreaDirections = 5;
}

FKestruneGridTilePart::FKestruneGridTilePart(const FKestruneTile& InGridTile, int32 InTileSize, int32 InLocalIslandId)
	: GridTile(InGridTile), TileSize(InTileSize), LocalIslandId(InLocalIslandId)
{
}

FKestruneGridTilePart::FKestruneGridTilePart(const FKestruneGridTilePart& Other)
	: TSharedFromThis<FKestruneGridTilePart>()
	, IslandId(Other.IslandId)
	, GridTile(Other.GridTile)
	, TileSize(Other.TileSize)
	, LocalIslandId(Other.LocalIslandId)
	, PathTiles(Other.PathTiles)
	, AirTiles(Other.AirTiles)
	, GroundAirTiles(Other.GroundAirTiles)
	, OpenAreaPathTiles(Other.OpenAreaPathTiles)
	, BorderTiles(Other.BorderTiles)
	, OuterBorderTilesToGridTiles(Other.OuterBorderTilesToGridTiles)
	, ValidAirBorderTiles(Other.ValidAirBorderTiles)
	, AirBorderTilesToGridTiles(Other.AirBorderTilesToGridTiles)
	, CenterTile(Other.CenterTile)
{
}

FKestruneGridTilePart::FKestruneGridTilePart(FKestruneGridTilePart&& Other) noexcept
	: TSharedFromThis<FKestruneGridTilePart>()
	, IslandId(Other.IslandId)
	, GridTile(Other.GridTile)
	, TileSize(Other.TileSize)
	, LocalIslandId(Other.LocalIslandId)
	, PathTiles(std::move(Other.PathTiles))
	, AirTiles(std::move(Other.AirTiles))
	, GroundAirTiles(std::move(Other.GroundAirTiles))
	, OpenAreaPathTiles(std::move(Other.OpenAreaPathTiles))
	, BorderTiles(std::move(Other.BorderTiles))
	, OuterBorderTilesToGridTiles(std::move(Other.OuterBorderTilesToGridTiles))
	, ValidAirBorderTiles(std::move(Other.ValidAirBorderTiles))
	, AirBorderTilesToGridTiles(std::move(Other.AirBorderTilesToGridTiles))
	, CenterTile(Other.CenterTile)
{
}

void FKestruneGridTilePart::SetPathTiles(const FPathTileMap& InPathTiles)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("GridTilePart::SetPathTiles");
	if (InPathTiles.IsEmpty())
	{
		return;
	}
	PathTiles = InPathTiles;
	int32 SumX = 0;
	int32 SumY = 0;
	int32 SumZ = 0;
	for (const auto& Pair : PathTiles)
	{
		SumX += Pair.Key.X;
		SumY += Pair.Key.Y;
		SumZ += Pair.Key.Z;
	}
	const int32 Count = PathTiles.Num();
	CenterTile = FKestruneTile(SumX / Count, SumY / Count, SumZ / Count);
}

void FKestruneGridTilePart::SetOpenAreaPathTiles()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("GridTilePart::SetOpenAreaPathTiles");
	for (const auto& Pair : PathTiles)
	{
		if (Pair.Value.NumberOfDirections >= OpenAreaDirections)
		{
			OpenAreaPathTiles.Add(Pair.Key);
		}
	}
}

void FKestruneGridTilePart::FloodFillAirTiles(const FKestruneOctreeTile& StartTile, const FAirTileMap& InAllAirTiles)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("GridTilePart::FloodFillAirTiles");
	if (AirTiles.Num() < 100)
	{
		AirTiles.Reserve(100);
	}
	std::deque<FKestruneOctreeTile> Queue;
	TSet<FKestruneOctreeTile> Visited;
	Queue.push_back(StartTile);
	Visited.Add(StartTile);
	while (!Queue.empty())
	{
		const FKestruneOctreeTile Current = Queue.front();
		Queue.pop_front();
		const FKestruneAirTileData* Data = InAllAirTiles.Find(Current);
		if (Data == nullptr)
		{
			continue;
		}
		AirTiles.Add(Current, *Data);
		for (const auto& Connection : Data->AirConnections)
		{
			if (!Visited.Contains(Connection.Key))
			{
				Visited.Add(Connection.Key);
				Queue.push_back(Connection.Key);
			}
		}
	}
	AirTiles.Shrink();
}

void FKestruneGridTilePart::AddGroundAirTile(const FKestruneOctreeTile& OctreeTile, const FKestruneAirTileData& AirTileData)
{
	FScopeLock ScopeLock(&PartLock);
	GroundAirTiles.Add(OctreeTile, AirTileData);
}

void FKestruneGridTilePart::AddBorderTile(const FKestruneTile& Tile, const FKestruneBorderTile& BorderTile)
{
	FKestruneBorderTile& Entry = BorderTiles.FindOrAdd(Tile);
	Entry.IslandId = BorderTile.IslandId;
	Entry.ConnectedOuterBorderTiles = BorderTile.ConnectedOuterBorderTiles;
}

void FKestruneGridTilePart::SetOuterBorderTilesToGridTile(const FKestruneTile& NeighborGridTile, TArray<FKestruneTile>&& Tiles)
{
	OuterBorderTilesToGridTiles.FindOrAdd(NeighborGridTile) = std::move(Tiles);
}

void FKestruneGridTilePart::IdentifyAirBorderTiles(int32 GridSize)
{
	const FVector GridCenter = UTileFunctionLibrary::GetWorldByGridTile(GridTile, GridSize, TileSize, true);
	const double GridHalf = double(GridSize) * double(TileSize) * 0.5;
	constexpr double Tolerance = 1e-8;
	for (const auto& Pair : AirTiles)
	{
		const FKestruneOctreeTile& AirTile = Pair.Key;
		const FVector Center = AirTile.GetLocation();
		const double Half = double(AirTile.GetOctreeSize()) * 0.5;
		bool bInside = true;
		for (int32 Axis = 0; Axis < 3 && bInside; ++Axis)
		{
			const double Lower = Center[Axis] - Half;
			const double Upper = Center[Axis] + Half;
			bInside = FMath::Abs(Lower - (GridCenter[Axis] - GridHalf)) > Tolerance && FMath::Abs(Upper - (GridCenter[Axis] + GridHalf)) > Tolerance;
		}
		if (bInside)
		{
			continue;
		}
		{
			FScopeLock ScopeLock(&PartLock);
			ValidAirBorderTiles.FindOrAdd(AirTile);
		}
		for (const FKestruneTile& Adjacent : SkarnNavGrid::GetOctreeTileAdjacentGridTiles(AirTile, GridSize))
		{
			AirBorderTilesToGridTiles.FindOrAdd(Adjacent).AddUnique(AirTile);
		}
	}
}

TArray<FKestruneOctreeTile> FKestruneGridTilePart::GetValidBorderTiles() const
{
	FScopeLock ScopeLock(&PartLock);
	return KestruneGridTilePartDetail::KeysOf(ValidAirBorderTiles);
}
