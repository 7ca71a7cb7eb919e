/*
 * Finds the tile, ground or air cell nearest to a world position, and keeps the data of one part
 * of a partition: path tiles, air cells, border tiles and links to other parts. Links are gathered
 * in worker maps under PartLock, and the path queries see them only once
 * MergeWorkerThreadIntoMainThread has copied them over. Changing the path tiles rebuilds their
 * graph at once, while adding a ground-air cell only marks the air graph stale until it is next
 * asked for. A flow field is written back cell by cell, and a flag remembers that this has
 * happened.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

#include "KestruneGame/AISystem/KestruneAIFunctionLibrary.h"
#include "Core/Containers/Set.h"
#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <cstdlib>
#include <deque>
#include <limits>

namespace
{
	// The parts search within three tiles of the start tile before they compare every candidate.
	constexpr int32 PartSearchRange = 3;

	// The list of the connection toward Other, or of the first connection toward a part of the same
	// partition; empty when there is neither.
	template <typename ValueType>
	ValueType FindConnectionList(const TMap<TSharedPtr<FKestruneGridTilePart>, ValueType>& Map, const TWeakPtr<FKestruneGridTilePart>& Other)
	{
		// Pinning keeps the other part alive while its pointer and grid tile are compared.
		const TSharedPtr<FKestruneGridTilePart> Pinned = Other.Pin();
		if (!Pinned.IsValid())
		{
			return ValueType();
		}
		if (const ValueType* Direct = Map.Find(Pinned))
		{
			return *Direct;
		}
		// The map is keyed by part pointer, so another part object of the same partition misses
		// the direct lookup. With several such parts the first in map order answers.
		for (const auto& Pair : Map)
		{
			if (Pair.Key.IsValid() && Pair.Key->GetGridTile() == Pinned->GetGridTile())
			{
				return Pair.Value;
			}
		}
		return ValueType();
	}
}

// The tile that holds Location wins at once when the list has it, without asking Reject. Otherwise
// the candidates are the listed tiles within Range of it on each axis, and the one whose centre is
// closest to Location is returned. The result is unset when no candidate is left.
TOptional<FKestruneTile> SkarnNavGrid::GetClosestValidTile(const FVector& Location, int32 Range, int32 TileSize, const TArray<FKestruneTile>& Tiles,
	const std::function<bool(const FKestruneTile&)>& Reject, int32 SizeInTiles, bool bNoFallback)
{
	const int32 Edge = SizeInTiles * TileSize;
	// An edge of zero gives no tile grid to look Location up in, so the search then starts at the
	// origin tile.
	const FKestruneTile StartTile = Edge == 0 ? FKestruneTile(0, 0, 0) : UTileFunctionLibrary::GetTileByWorld(Location, Edge);
	if (Tiles.Contains(StartTile))
	{
		return StartTile;
	}

	TArray<int32> Candidates;
	for (int32 Index = 0; Index < Tiles.Num(); ++Index)
	{
		const FKestruneTile& Tile = Tiles[Index];
		// Widening to 64 bits keeps the difference of two far-apart coordinates from overflowing.
		// With a Range of 3 and a start X of 10, tiles with X from 7 to 13 pass.
		if (FMath::Abs(int64(Tile.X) - StartTile.X) <= Range && FMath::Abs(int64(Tile.Y) - StartTile.Y) <= Range
			&& FMath::Abs(int64(Tile.Z) - StartTile.Z) <= Range)
		{
			Candidates.Add(Index);
		}
	}
	// The entire list is used only when the cube is empty. Candidates that Reject drops later do
	// not bring the fallback back.
	if (Candidates.IsEmpty() && !bNoFallback)
	{
		Candidates.Reserve(Tiles.Num());
		for (int32 Index = 0; Index < Tiles.Num(); ++Index)
		{
			Candidates.Add(Index);
		}
	}

	// Whole-number positions, squared distances in wrapping 32-bit arithmetic compared unsigned.
	const uint32 LocationX = uint32(int32(Location.X));
	const uint32 LocationY = uint32(int32(Location.Y));
	const uint32 LocationZ = uint32(int32(Location.Z));
	const float EdgeF = float(Edge);
	uint32 BestDistance = std::numeric_limits<uint32>::max();
	TOptional<FKestruneTile> Best;
	for (const int32 Index : Candidates)
	{
		const FKestruneTile& Tile = Tiles[Index];
		// An empty function rejects nothing.
		if (Reject && Reject(Tile))
		{
			continue;
		}
		// With an edge of 50, tile X 3 has its centre at 150 + 25 = 175; a location of 160.7 is
		// cut to 160, so DX is 15. A negative difference wraps around, but its square comes out
		// the same in 32 bits.
		const uint32 DX = uint32(int32(EdgeF * float(Tile.X) + EdgeF * 0.5f)) - LocationX;
		const uint32 DY = uint32(int32(EdgeF * float(Tile.Y) + EdgeF * 0.5f)) - LocationY;
		const uint32 DZ = uint32(int32(EdgeF * float(Tile.Z) + EdgeF * 0.5f)) - LocationZ;
		const uint32 Distance = DX * DX + DY * DY + DZ * DZ;
		// The strict comparison lets the earlier tile of the list win a tie.
		if (Distance < BestDistance)
		{
			BestDistance = Distance;
			Best = Tile;
		}
	}
	return Best;
}

// Form for callers whose pointers may be null or expired: either case gives an unset result
// instead of a call on a missing part.
TOptional<FKestruneTile> SkarnNavGrid::GetClosestValidGridTilePartBorderTile(
	const TSharedPtr<FKestruneGridTilePart>& Part, const TWeakPtr<FKestruneGridTilePart>& Other, const FKestruneTile& Tile)
{
	if (!Part.IsValid() || !Other.IsValid())
	{
		return TOptional<FKestruneTile>();
	}
	return Part->GetClosestValidGridTilePartBorderTile(Other, Tile);
}

// Walks down from Location in steps of one tile until the probe leaves the cell, then tests the
// single tile it landed in. Other ground tiles that touch the cell elsewhere are not considered,
// so the result can be unset although GroundTiles has entries.
TOptional<FKestruneTile> SkarnNavGrid::FindGroundTile(const FKestruneAirTileData& AirTileData, const FVector& Location)
{
	if (AirTileData.GroundTiles.IsEmpty())
	{
		return TOptional<FKestruneTile>();
	}
	const int32 TileSize = AirTileData.OctreeTile.TileSize;
	FVector Probe = Location;
	Probe.Z -= double(TileSize);
	// The probe starts one tile down and moves at most four more. For a one-tile cell of size 50,
	// the centre lies 25 above the floor, so the first probe is already in the tile beneath and
	// the loop ends at once.
	for (int32 Step = 0; Step < 4; ++Step)
	{
		if (!AirTileData.OctreeTile.IsLocationInside(Probe))
		{
			break;
		}
		Probe.Z -= double(TileSize);
	}
	const FKestruneTile Below = UTileFunctionLibrary::GetTileByWorld(Probe, TileSize);
	if (AirTileData.GroundTiles.Contains(Below))
	{
		return Below;
	}
	return TOptional<FKestruneTile>();
}

// Looks for the connected cell below Location, trying probe steps from the cell's own size down to
// one tile. When no connected cell is found, the spot just below the cell decides between a
// one-tile cell and a default-built one.
FKestruneOctreeTile SkarnNavGrid::FindClosestVerticalAirTile(const FKestruneAirTileData& AirTileData, const FVector& Location, int32 GridSize)
{
	UKestrunePerformanceFunctionLibrary::StartTimer(TEXT("FindClosestVerticalAirTile"));
	const FKestruneOctreeTile& Own = AirTileData.OctreeTile;
	const int32 TileSize = Own.TileSize;
	TOptional<FKestruneOctreeTile> Found;
	// A cell of size 8 is probed with steps of 8, 4, 2 and 1 tiles; halving 1 gives 0 and ends the
	// loop.
	for (int32 CubeSize = Own.Size; CubeSize > 0 && !Found.IsSet(); CubeSize /= 2)
	{
		const double Step = double(CubeSize) * double(TileSize);
		FVector Probe = Location;
		Probe.Z -= Step;
		for (int32 Lower = 0; Lower < 4; ++Lower)
		{
			if (!Own.IsLocationInside(Probe))
			{
				break;
			}
			Probe.Z -= Step;
		}
		for (const FKestruneOctreeTile& Candidate : SkarnNavGrid::GetAllOctreeTilesByLocation(Probe, GridSize, TileSize))
		{
			// Only cells in AirConnections count, so a hit here is a cell that this one links to.
			if (AirTileData.AirConnections.Contains(Candidate))
			{
				Found = Candidate;
				break;
			}
		}
	}
	if (!Found.IsSet())
	{
		// Stays the answer when GridSize steps down do not get the probe out of the cell.
		FKestruneOctreeTile Result(UTileFunctionLibrary::GetTileByWorld(Location, TileSize), TileSize, 1);
		FVector Probe = Location;
		Probe.Z -= double(TileSize);
		for (int32 Step = 0; Step < GridSize; ++Step)
		{
			if (!Own.IsLocationInside(Probe))
			{
				const FKestruneTile Below = UTileFunctionLibrary::GetTileByWorld(Probe, TileSize);
				// A default-built cell tells the caller that a ground tile lies right below, so
				// callers have to test for it before using the result as an air cell.
				Result = AirTileData.GroundTiles.Contains(Below) ? FKestruneOctreeTile() : FKestruneOctreeTile(Below, TileSize, 1);
				break;
			}
			Probe.Z -= double(TileSize);
		}
		Found = Result;
	}
	// Both search stages leave through this one exit, which keeps the timer's stop paired with its
	// start.
	UKestrunePerformanceFunctionLibrary::StopTimer(TEXT("FindClosestVerticalAirTile"));
	return Found.GetValue();
}

FKestruneGridTilePart::FKestruneGridTilePart(const FKestruneTile& InGridTile, int32 InTileSize, int32 InLocalIslandId)
	: GridTile(InGridTile), TileSize(InTileSize), LocalIslandId(InLocalIslandId)
{
}

// The base is default-built because a copy must not share the identity of Other's shared pointer.
// The getters take Other's lock, and the one for the air graph builds it first if it is stale, so
// the copy begins with a current graph. Both graphs are shared, not duplicated. The worker
// connection maps are not carried over.
FKestruneGridTilePart::FKestruneGridTilePart(const FKestruneGridTilePart& Other)
	: TSharedFromThis<FKestruneGridTilePart>()
	, IslandId(Other.GetIslandId())
	, GridTile(Other.GridTile)
	, TileSize(Other.TileSize)
	, LocalIslandId(Other.LocalIslandId)
	, PathTiles(Other.PathTiles)
	, PathTileGraph(Other.PathTileGraph)
	, AirTiles(Other.AirTiles)
	, GroundAirTiles(Other.GroundAirTiles)
	, AirTileGraph(Other.GetAirTileGraph())
	, bFlowFieldWritten(Other.IsFlowFieldWritten())
	, OpenAreaPathTiles(Other.OpenAreaPathTiles)
	, BorderTiles(Other.BorderTiles)
	, OuterBorderTilesToGridTiles(Other.OuterBorderTilesToGridTiles)
	, ValidAirBorderTiles(Other.ValidAirBorderTiles)
	, AirBorderTilesToGridTiles(Other.AirBorderTilesToGridTiles)
	, GridTilePartConnections(Other.GridTilePartConnections)
	, AirGridTilePartConnections(Other.AirGridTilePartConnections)
	, CenterTile(Other.CenterTile)
{
}

// Unlike the copy, a move carries the worker connections along and passes the stale flag on
// instead of building the air graph.
FKestruneGridTilePart::FKestruneGridTilePart(FKestruneGridTilePart&& Other) noexcept
	: TSharedFromThis<FKestruneGridTilePart>()
	, IslandId(Other.GetIslandId())
	, GridTile(Other.GridTile)
	, TileSize(Other.TileSize)
	, LocalIslandId(Other.LocalIslandId)
	, PathTiles(std::move(Other.PathTiles))
	, PathTileGraph(Other.PathTileGraph)
	, AirTiles(std::move(Other.AirTiles))
	, GroundAirTiles(std::move(Other.GroundAirTiles))
	, AirTileGraph(Other.AirTileGraph)
	, bAirTileGraphStale(Other.bAirTileGraphStale)
	, bFlowFieldWritten(Other.bFlowFieldWritten)
	, OpenAreaPathTiles(std::move(Other.OpenAreaPathTiles))
	, BorderTiles(std::move(Other.BorderTiles))
	, OuterBorderTilesToGridTiles(std::move(Other.OuterBorderTilesToGridTiles))
	, ValidAirBorderTiles(std::move(Other.ValidAirBorderTiles))
	, AirBorderTilesToGridTiles(std::move(Other.AirBorderTilesToGridTiles))
	, GridTilePartConnections(std::move(Other.GridTilePartConnections))
	, WorkerGridTilePartConnections(Other.GetWorkerGridTilePartConnections())
	, AirGridTilePartConnections(std::move(Other.AirGridTilePartConnections))
	, WorkerAirGridTilePartConnections(Other.GetWorkerAirGridTilePartConnections())
	, CenterTile(Other.CenterTile)
{
	// A shared reference cannot be null, so Other gets the empty graphs, in step with the maps
	// just moved out of it.
	Other.PathTileGraph = FKestrunePathTileGraph::Empty();
	Other.AirTileGraph = FKestruneAirTileGraph::Empty();
	Other.bAirTileGraphStale = false;
	Other.bFlowFieldWritten = false;
}

// An empty map changes nothing: the old tiles, graph and centre stay, and the division by Count
// below never sees zero.
void FKestruneGridTilePart::SetPathTiles(const FPathTileMap& InPathTiles)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("GridTilePart::SetPathTiles");
	if (InPathTiles.IsEmpty())
	{
		return;
	}
	PathTiles = InPathTiles;
	PathTileGraph = FKestrunePathTileGraph::Build(PathTiles);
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
	// The centre is the average of the coordinates, cut toward zero: X values 2, 3 and 6 sum to 11
	// and give 3. It need not be a path tile itself.
	CenterTile = FKestruneTile(SumX / Count, SumY / Count, SumZ / Count);
}

// Judges the path tiles as they are now, so SetPathTiles has to come first. Entries of an earlier
// call are kept.
void FKestruneGridTilePart::SetOpenAreaPathTiles()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("GridTilePart::SetOpenAreaPathTiles");
	for (const auto& Pair : PathTiles)
	{
		if (UKestruneAIFunctionLibrary::IsConsideredOpenArea(Pair.Value.NumberOfDirections))
		{
			OpenAreaPathTiles.Add(Pair.Key);
		}
	}
}

// Breadth-first flood along the air connections that copies each cell it reaches into AirTiles, on
// top of those already there. A connected cell that InAllAirTiles does not hold is skipped and the
// flood does not continue through it, so an unknown start tile adds nothing.
void FKestruneGridTilePart::FloodFillAirTiles(const FKestruneOctreeTile& StartTile, const FAirTileMap& InAllAirTiles)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("GridTilePart::FloodFillAirTiles");
	// Room for 100 cells up front spares the first regrowths; the Shrink after the flood gives
	// back what was not used.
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
				// Marked when queued, not when taken out, so a cell linked from several neighbours
				// enters the queue once.
				Visited.Add(Connection.Key);
				Queue.push_back(Connection.Key);
			}
		}
	}
	AirTiles.Shrink();
	FScopeLock ScopeLock(&PartLock);
	// The graph records the position of each cell in AirTiles, so it is built after the last
	// insertion. Its seeds come from the ground-air cells known by now; one added later makes the
	// graph stale again.
	AirTileGraph = FKestruneAirTileGraph::Build(AirTiles, GroundAirTiles);
	bAirTileGraphStale = false;
	// The graph has just looked at the costs copied in, so its own answer about unreached costs
	// holds until SetAirTileFlowField writes a record.
	bFlowFieldWritten = false;
}

// The graph takes its seeds from these cells and is out of date after each addition. Marking it
// stale lets a run of additions cost one build instead of one each.
void FKestruneGridTilePart::AddGroundAirTile(const FKestruneOctreeTile& OctreeTile, const FKestruneAirTileData& AirTileData)
{
	FScopeLock ScopeLock(&PartLock);
	GroundAirTiles.Add(OctreeTile, AirTileData);
	bAirTileGraphStale = true;
}

// Builds on demand although const. The lock covers both the test and the build, so two threads
// cannot replace the graph at once, and the returned reference keeps its graph alive when the part
// later swaps in a new one.
TSharedRef<const FKestruneAirTileGraph> FKestruneGridTilePart::GetAirTileGraph() const
{
	FScopeLock ScopeLock(&PartLock);
	if (bAirTileGraphStale)
	{
		AirTileGraph = FKestruneAirTileGraph::Build(AirTiles, GroundAirTiles);
		bAirTileGraphStale = false;
	}
	return AirTileGraph;
}

bool FKestruneGridTilePart::IsFlowFieldWritten() const
{
	FScopeLock ScopeLock(&PartLock);
	return bFlowFieldWritten;
}

// Costs are ordered by the graph's dense index, not by map order. An empty result means that no
// cell has been reached, or that the part has no air cells.
std::vector<float> FKestruneGridTilePart::GetAirTileFlowFieldCosts() const
{
	FScopeLock ScopeLock(&PartLock);
	std::vector<float> Costs;
	// The graph only knows the costs at the time it was built, so the shortcut also needs that no
	// record was written since and that the graph covers as many cells as the map.
	if (!bFlowFieldWritten && AirTileGraph->Num() == AirTiles.Num() && AirTileGraph->AllCostsUnreached())
	{
		return Costs;
	}
	// The graph is current here: callers took it first, which builds it when it was stale.
	Costs.resize(size_t(AirTiles.Num()));
	// Counts along the map in the same order in which the graph's build walked it. A cell at map
	// position 0 with dense index 4 puts its cost into Costs[4].
	int32 Position = 0;
	for (const auto& Pair : AirTiles)
	{
		Costs[size_t(AirTileGraph->DenseIndexOfMapPosition(Position++))] = Pair.Value.FlowField.Cost;
	}
	return Costs;
}

// A second call for the same tile replaces its island and its connections instead of merging them.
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

// A cell is on the border when one of its faces lies in a face of the partition. With 16 tiles of
// size 50 from 0 to 800, a cell centred at 100 with an edge of 200 has its lower face at 0 and
// counts. Needs AirTiles to be filled.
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
		// One matching face is enough, so the loop stops at the first axis that has one.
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
			// AddValidAirBorderTileConnections writes this map too, so each access takes the lock.
			// FindOrAdd leaves connections that are already listed in place.
			FScopeLock ScopeLock(&PartLock);
			ValidAirBorderTiles.FindOrAdd(AirTile);
		}
		for (const FKestruneTile& Adjacent : AirTile.GetAdjacentTiles(GridSize))
		{
			// A cell at an edge or corner can be listed under several neighbours, but only once
			// under each, even when this runs again.
			AirBorderTilesToGridTiles.FindOrAdd(Adjacent).AddUnique(AirTile);
		}
	}
}

TArray<FKestruneOctreeTile> FKestruneGridTilePart::GetValidBorderTiles() const
{
	FScopeLock ScopeLock(&PartLock);
	return KestruneGridTilePartDetail::KeysOf(ValidAirBorderTiles);
}

// Only the worker maps lose the link; path queries go on seeing it until the next merge.
void FKestruneGridTilePart::RemoveGridTilePartConnection(const TSharedPtr<FKestruneGridTilePart>& Other)
{
	FScopeLock ScopeLock(&PartLock);
	WorkerGridTilePartConnections.Remove(Other);
	WorkerAirGridTilePartConnections.Remove(Other);
}

// Collects the link for the next merge. Offering the same tile again changes nothing.
void FKestruneGridTilePart::AddGridTilePartConnection(const TSharedPtr<FKestruneGridTilePart>& Other, const FKestruneTile& Tile)
{
	FScopeLock ScopeLock(&PartLock);
	// A part replaced by a newer analysis links to nothing: its connections were dropped with it.
	if (IsDirty() || !Other.IsValid())
	{
		return;
	}
	WorkerGridTilePartConnections.FindOrAdd(Other).AddUnique(Tile);
}

void FKestruneGridTilePart::AddAirGridTilePartConnection(const TSharedPtr<FKestruneGridTilePart>& Other, const FKestruneOctreeTile& AirTile)
{
	FScopeLock ScopeLock(&PartLock);
	// A part replaced by a newer analysis links to nothing: its connections were dropped with it.
	if (IsDirty() || !Other.IsValid())
	{
		return;
	}
	WorkerAirGridTilePartConnections.FindOrAdd(Other).AddUnique(AirTile);
}

// Also creates the border entry when IdentifyAirBorderTiles has not listed the cell yet.
void FKestruneGridTilePart::AddValidAirBorderTileConnections(const FKestruneOctreeTile& AirTile, const TArray<FKestruneOctreeTile>& TouchingTiles)
{
	FScopeLock ScopeLock(&PartLock);
	// Every relinking of a neighbouring partition offers its touching cells again: listing them once
	// keeps the entry from growing with each re-analysis.
	TArray<FKestruneOctreeTile>& Connected = ValidAirBorderTiles.FindOrAdd(AirTile).ConnectedOuterBorderTiles;
	for (const FKestruneOctreeTile& Touching : TouchingTiles)
	{
		Connected.AddUnique(Touching);
	}
}

// A cell that is not in the part is ignored. The graph holds no flow-field records and need not be
// rebuilt, but the flag must be set, or GetAirTileFlowFieldCosts could still report all cells as
// unreached.
void FKestruneGridTilePart::SetAirTileFlowField(const FKestruneOctreeTile& AirTile, const FFlowFieldRecord& FlowField)
{
	FScopeLock ScopeLock(&PartLock);
	if (FKestruneAirTileData* Data = AirTiles.Find(AirTile))
	{
		Data->FlowField = FlowField;
		bFlowFieldWritten = true;
	}
}

// Returned by value, so the caller can walk the links without holding the lock.
FKestruneGridTilePart::FPartConnectionMap FKestruneGridTilePart::GetWorkerGridTilePartConnections() const
{
	FScopeLock ScopeLock(&PartLock);
	return WorkerGridTilePartConnections;
}

FKestruneGridTilePart::FAirPartConnectionMap FKestruneGridTilePart::GetWorkerAirGridTilePartConnections() const
{
	FScopeLock ScopeLock(&PartLock);
	return WorkerAirGridTilePartConnections;
}

// One lock spans the entire list, so each tile is tested against the same state of the path tiles.
// An empty list gives false.
bool FKestruneGridTilePart::IsAnyPathTile(const TArray<FKestruneTile>& Tiles) const
{
	FScopeLock ScopeLock(&PartLock);
	return Tiles.ContainsByPredicate([this](const FKestruneTile& Tile) { return PathTiles.Contains(Tile); });
}

TArray<FKestruneTile> FKestruneGridTilePart::FilterPathTiles(const TArray<FKestruneTile>& Tiles) const
{
	FScopeLock ScopeLock(&PartLock);
	return Tiles.FilterByPredicate([this](const FKestruneTile& Tile) { return PathTiles.Contains(Tile); });
}

// The worker maps are copied, not moved: they remain the full set of links that later additions
// and removals work on. One lock over both copies keeps ground and air links from the same moment.
void FKestruneGridTilePart::MergeWorkerThreadIntoMainThread()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::MergeWorkerThreadIntoMainThread");
	FScopeLock ScopeLock(&PartLock);
	GridTilePartConnections = WorkerGridTilePartConnections;
	AirGridTilePartConnections = WorkerAirGridTilePartConnections;
}

void FKestruneGridTilePart::RemoveTileFromSet(const FKestruneTile& Tile)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::RemoveTileFromSet");
	RemoveTileFromPathTiles(Tile);
	BorderTiles.Remove(Tile);
	RemoveTileFromNeighborGridTileParts(Tile);
}

// Cuts the links back to the tile, removes its entry and then rebuilds the graph, in this order so
// that the graph sees neither. A tile that is not a path tile returns before the rebuild.
void FKestruneGridTilePart::RemoveTileFromPathTiles(const FKestruneTile& Tile)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::RemoveTileFromPathTiles");
	// The world grid task worker may be reading these path tiles for another partition's links.
	FScopeLock ScopeLock(&PartLock);
	const FKestrunePathTileData* Data = PathTiles.Find(Tile);
	if (Data == nullptr)
	{
		return;
	}
	TArray<FKestruneTile> Connected;
	// Data points into the map whose entries the loop edits, so the keys are copied before
	// anything changes.
	Data->Connections.GenerateKeyArray(Connected);
	// Only tiles that this one links to are visited, which relies on connections being listed on
	// both sides.
	for (const FKestruneTile& Other : Connected)
	{
		if (FKestrunePathTileData* OtherData = PathTiles.Find(Other))
		{
			OtherData->Connections.Remove(Tile);
		}
	}
	PathTiles.Remove(Tile);
	// The graph is built anew for each removed tile, so removing many tiles one by one costs as
	// many builds.
	PathTileGraph = FKestrunePathTileGraph::Build(PathTiles);
}

// A list that runs empty keeps its key, so the other part still counts as a neighbour, while
// GetClosestValidGridTilePartBorderTile treats the empty list as no connection.
void FKestruneGridTilePart::RemoveTileFromNeighborGridTileParts(const FKestruneTile& Tile)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::RemoveTileFromNeighborGridTileParts");
	for (auto& Pair : GridTilePartConnections)
	{
		Pair.Value.Remove(Tile);
	}
}

// The worker maps have to go as well, or the next merge would bring the old links back. The keys
// are owning pointers, so this also lets go of the neighbours and breaks the cycle between parts
// that link to each other.
void FKestruneGridTilePart::ClearConnections()
{
	FScopeLock ScopeLock(&PartLock);
	GridTilePartConnections.Empty();
	AirGridTilePartConnections.Empty();
	WorkerGridTilePartConnections.Empty();
	WorkerAirGridTilePartConnections.Empty();
}

TArray<FKestruneTile> FKestruneGridTilePart::GetOuterBorderTilesToGridTile(const FKestruneTile& NeighborGridTile) const
{
	const TArray<FKestruneTile>* Tiles = OuterBorderTilesToGridTiles.Find(NeighborGridTile);
	return Tiles != nullptr ? *Tiles : TArray<FKestruneTile>();
}

TArray<FKestruneOctreeTile> FKestruneGridTilePart::GetAirBorderTilesToGridTile(const FKestruneTile& NeighborGridTile) const
{
	const TArray<FKestruneOctreeTile>* Tiles = AirBorderTilesToGridTiles.Find(NeighborGridTile);
	return Tiles != nullptr ? *Tiles : TArray<FKestruneOctreeTile>();
}

void FKestruneGridTilePart::GetValidBorderTiles(TMap<FKestruneOctreeTile, FKestruneBorderAirTile>& OutValidBorderTiles) const
{
	FScopeLock ScopeLock(&PartLock);
	OutValidBorderTiles = ValidAirBorderTiles;
}

// A cell outside the part gives a default record, whose flow-field cost is the unreached one.
FKestruneAirTileData FKestruneGridTilePart::GetAirTileData(const FKestruneOctreeTile& AirTile) const
{
	FScopeLock ScopeLock(&PartLock);
	const FKestruneAirTileData* Data = AirTiles.Find(AirTile);
	return Data != nullptr ? *Data : FKestruneAirTileData();
}

TArray<FKestruneOctreeTile> FKestruneGridTilePart::GetAirTileConnections(const FKestruneOctreeTile& AirTile) const
{
	TArray<FKestruneOctreeTile> Connections;
	if (const FKestruneAirTileData* Data = AirTiles.Find(AirTile))
	{
		Data->AirConnections.GenerateKeyArray(Connections);
	}
	return Connections;
}

FFlowFieldRecord FKestruneGridTilePart::GetAirTileFlowField(const FKestruneOctreeTile& AirTile) const
{
	FScopeLock ScopeLock(&PartLock);
	const FKestruneAirTileData* Data = AirTiles.Find(AirTile);
	// Unlike GetAirTileData, this has no default answer: callers may only ask for air cells of the
	// part.
	checkf(Data != nullptr, TEXT("GetAirTileFlowField: the octree tile is not an air tile of the part"));
	return Data->GetGroundFlowField();
}

// Counts ground links only; GetGridTilePartNeighborsOnIsland looks at the air links too.
int32 FKestruneGridTilePart::GetGridTilePartNeighbors(TArray<TSharedPtr<FKestruneGridTilePart>>& OutNeighbors) const
{
	GridTilePartConnections.GenerateKeyArray(OutNeighbors);
	return OutNeighbors.Num();
}

TArray<FKestruneTile> FKestruneGridTilePart::GetGridTilePartConnection(const TWeakPtr<FKestruneGridTilePart>& Other) const
{
	return FindConnectionList(GridTilePartConnections, Other);
}

TArray<FKestruneOctreeTile> FKestruneGridTilePart::GetAirBorderTileConnections(const TWeakPtr<FKestruneGridTilePart>& Other) const
{
	return FindConnectionList(AirGridTilePartConnections, Other);
}

// Parts linked through the air come first. AddUnique is needed because the same part can be linked
// both by air and by ground.
TArray<TSharedPtr<FKestruneGridTilePart>> FKestruneGridTilePart::GetGridTilePartNeighborsOnIsland(int32 InIslandId) const
{
	TArray<TSharedPtr<FKestruneGridTilePart>> Neighbors;
	Neighbors.Reserve(10);
	const auto AddOnIsland = [&Neighbors, InIslandId](const TSharedPtr<FKestruneGridTilePart>& Part)
	{
		if (Part.IsValid() && Part->GetIslandId() == InIslandId)
		{
			Neighbors.AddUnique(Part);
		}
	};
	for (const auto& Pair : AirGridTilePartConnections)
	{
		AddOnIsland(Pair.Key);
	}
	for (const auto& Pair : GridTilePartConnections)
	{
		AddOnIsland(Pair.Key);
	}
	return Neighbors;
}

FVector FKestruneGridTilePart::GetTileCenter(const FKestruneTile& Tile) const
{
	return UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true);
}

// Testing the tile under Location first spares a search over all path tiles. The result is unset
// for a part without path tiles.
TOptional<FKestruneTile> FKestruneGridTilePart::GetClosestValidTile(const FVector& Location) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::GetClosestValidTile");
	const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
	if (PathTiles.Contains(Tile))
	{
		return Tile;
	}
	return SkarnNavGrid::GetClosestValidTile(Location, PartSearchRange, TileSize, GetPathTileArray(),
		[this](const FKestruneTile& Candidate) { return !PathTiles.Contains(Candidate); }, 1, false);
}

TOptional<FKestruneTile> FKestruneGridTilePart::GetClosestValidTile(const FKestruneTile& Tile) const
{
	return GetClosestValidTile(GetTileCenter(Tile));
}

// A location on a path tile is answered with that tile, whether it is a border tile or not.
// Otherwise only border tiles that are still path tiles can be chosen.
TOptional<FKestruneTile> FKestruneGridTilePart::GetClosestValidBorderTile(const FVector& Location) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::GetClosestValidBorderTile");
	const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
	if (PathTiles.Contains(Tile))
	{
		return Tile;
	}
	return SkarnNavGrid::GetClosestValidTile(Location, PartSearchRange, TileSize, GetBorderTiles(),
		[this](const FKestruneTile& Candidate) { return !PathTiles.Contains(Candidate); }, 1, false);
}

TOptional<FKestruneTile> FKestruneGridTilePart::GetClosestValidBorderTile(const FKestruneTile& Tile) const
{
	return GetClosestValidBorderTile(GetTileCenter(Tile));
}

// Only a link to exactly this part counts; the fallback to another part of the same partition that
// GetGridTilePartConnection has does not apply. Without a link, or with an empty list, the result
// is unset.
TOptional<FKestruneTile> FKestruneGridTilePart::GetClosestValidGridTilePartBorderTile(
	const TWeakPtr<FKestruneGridTilePart>& Other, const FVector& Location) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::GetClosestValidGridTilePartBorderTile");
	const TSharedPtr<FKestruneGridTilePart> Pinned = Other.Pin();
	if (!Pinned.IsValid())
	{
		return TOptional<FKestruneTile>();
	}
	// Tiles points into the connection map, so the lock is held through the search to keep a merge
	// or ClearConnections from replacing the list meanwhile.
	FScopeLock ScopeLock(&PartLock);
	const TArray<FKestruneTile>* Tiles = GridTilePartConnections.Find(Pinned);
	if (Tiles == nullptr || Tiles->IsEmpty())
	{
		return TOptional<FKestruneTile>();
	}
	const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
	if (Tiles->Contains(Tile))
	{
		return Tile;
	}
	return SkarnNavGrid::GetClosestValidTile(Location, PartSearchRange, TileSize, *Tiles, nullptr, 1, false);
}

TOptional<FKestruneTile> FKestruneGridTilePart::GetClosestValidGridTilePartBorderTile(
	const TWeakPtr<FKestruneGridTilePart>& Other, const FKestruneTile& Tile) const
{
	return GetClosestValidGridTilePartBorderTile(Other, GetTileCenter(Tile));
}

TOptional<FKestruneTile> FKestruneGridTilePart::GetRandomTileFromPathTiles() const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnGridTilePart::GetRandomTileFromPathTiles");
	if (PathTiles.IsEmpty())
	{
		return TOptional<FKestruneTile>();
	}
	const TArray<FKestruneTile> Tiles = GetPathTileArray();
	const int32 Count = Tiles.Num();
	// The mask keeps 15 bits, so the value is between 0 and 32767 whatever the range of the
	// platform's rand.
	const int32 Random = std::rand() & 0x7fff;
	// With 10 tiles, 16384 gives index 5. The top value 32767 can come out as 10, one past the
	// end, which the Min below brings back to 9.
	const int32 Index = int32(float(Random) * float(Count) * (1.0f / 32767.0f));
	return Tiles[FMath::Min(Index, Count - 1)];
}

// Takes the first cell covering the location that belongs to the part, in the order of the lookup.
// A default-built cell means that there is none.
FKestruneOctreeTile FKestruneGridTilePart::GetAirTileAtLocation(const FVector& Location, int32 GridSize) const
{
	for (const FKestruneOctreeTile& Candidate : SkarnNavGrid::GetAllOctreeTilesByLocation(Location, GridSize, TileSize))
	{
		if (AirTiles.Contains(Candidate))
		{
			return Candidate;
		}
	}
	return FKestruneOctreeTile();
}

FKestruneAirTileData FKestruneGridTilePart::GetAirTileFromLocation(const FVector& Location, int32 GridSize) const
{
	for (const FKestruneOctreeTile& Candidate : SkarnNavGrid::GetAllOctreeTilesByLocation(Location, GridSize, TileSize))
	{
		if (AirTiles.Contains(Candidate))
		{
			return GetAirTileData(Candidate);
		}
	}
	return FKestruneAirTileData();
}

// Reads the ground-air cells, not AirTiles, and probes downward from the centre of the cell.
TOptional<FKestruneTile> FKestruneGridTilePart::FindGroundTileBelowAirTile(const FKestruneOctreeTile& AirTile) const
{
	const FKestruneAirTileData* Data = GroundAirTiles.Find(AirTile);
	if (Data == nullptr || Data->GroundTiles.IsEmpty())
	{
		return TOptional<FKestruneTile>();
	}
	return SkarnNavGrid::FindGroundTile(*Data, AirTile.GetLocation());
}

// True as soon as one face of the cell lies in a face of the partition on any axis. In a partition
// from 0 to 800, a cell centred at 775 with an edge of 50 has its upper face at 800 and is on the
// border; one centred at 725 ends at 750 and is not, on that axis.
bool FKestruneGridTilePart::IsAirTileOnGridBorder(const FKestruneOctreeTile& AirTile, int32 GridSize) const
{
	const FVector Center = AirTile.GetLocation();
	const double Half = double(AirTile.TileSize) * double(AirTile.Size) * 0.5;
	const FVector GridCenter = UTileFunctionLibrary::GetWorldByGridTile(GridTile, GridSize, TileSize, true);
	const double GridHalf = double(GridSize) * double(TileSize) * 0.5;
	constexpr double Tolerance = 1e-8;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const double Lower = double(float(Center[Axis] - Half));
		const double Upper = double(float(Center[Axis] + Half));
		if (FMath::Abs(Lower - (GridCenter[Axis] - GridHalf)) <= Tolerance || FMath::Abs(Upper - (GridCenter[Axis] + GridHalf)) <= Tolerance)
		{
			return true;
		}
	}
	return false;
}
