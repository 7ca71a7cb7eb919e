// The grid-tile-part search: an A* over the parts of one island, stepping between the parts' centre
// tiles, followed by the walk back along the predecessors.
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridSearchBuffers.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Core/String/String.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
	using FPartPtr = TSharedPtr<FKestruneGridTilePart>;

	FKestruneGridNode MakeGridNode(const FKestruneTile& Tile, const FPartPtr& Part, float G, float H)
	{
		FKestruneGridNode Node;
		Node.Tile.InnerBorderTile = Tile;
		Node.Tile.OuterBorderTile = Tile;
		Node.Tile.GridTilePart = Part;
		Node.GCost = G;
		Node.HCost = H;
		return Node;
	}
}

TOptional<FGridTilePartAndTile> NavGridPathPlanner::FindClosestTileInGridTilePart(
	const FKestruneTile& Tile, const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts, int32 TileSize)
{
	if (!ensureMsgf(Parts.IsEmpty() == false, TEXT("%s When trying to find cloests tile in an array of GridTileParts, the array was empty"),
			TEXT("NavGridPathPlanner::FindClosestTileInGridTilePart")))
	{
		return {};
	}
	TArray<FKestruneTile> CandidateTiles;
	TArray<FPartPtr> CandidateParts;
	for (const FPartPtr& Part : Parts)
	{
		if (!Part.IsValid())
		{
			continue;
		}
		if (Part->IsPathTile(Tile))
		{
			return FGridTilePartAndTile(Part, Tile);
		}
		const TOptional<FKestruneTile> Closest = Part->GetClosestValidTile(Tile);
		if (Closest.IsSet())
		{
			CandidateTiles.Add(Closest.GetValue());
			CandidateParts.Add(Part);
		}
	}
	if (CandidateTiles.IsEmpty())
	{
		return {};
	}
	const TArray<FKestruneTile> Captured = CandidateTiles;
	const TOptional<FKestruneTile> Best = SkarnNavGrid::GetClosestValidTile(PathPlan::TileCenter(Tile, TileSize), 3, TileSize, CandidateTiles,
		[&Captured](const FKestruneTile& Candidate) { return !Captured.Contains(Candidate); }, 1, false);
	if (!Best.IsSet())
	{
		return {};
	}
	const int32 Index = CandidateTiles.Find(Best.GetValue());
	return FGridTilePartAndTile(CandidateParts[Index], Best.GetValue());
}

void NavGridPathPlanner::FindGridPath(FGX_GridTilePartPath& OutPath, TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneTile>& PartTiles,
	const FVector& /*StartLocation*/, const FVector& /*GoalLocation*/, const TSet<TSharedPtr<FKestruneGridTilePart>>& IslandGridTileParts,
	const TSharedPtr<const FGridTilesToGridTileParts>& GridMap, int32 /*GridSize*/, int32 TileSize, float Greediness,
	const TOptional<FGridTilePartAndTile>& Start, const TOptional<FGridTilePartAndTile>& Target)
{
	if (!GridMap.IsValid() || IslandGridTileParts.IsEmpty() || !Start.IsSet() || !Target.IsSet())
	{
		return;
	}
	FGX_GridTilePathResult Result;
	FindGridPath(Result, IslandGridTileParts, GridMap, TileSize, Greediness, Start, Target);
	if (!Result.ReachedTile.IsSet())
	{
		// The search never met the target's part, so the path has no target tile to walk to: it is no
		// path at all (the tile search would head for tile (0, 0, 0)).
		PartTiles.Reset();
		OutPath = FGX_GridTilePartPath();
		return;
	}
	// Each part of the path is entered at its own tile: the start's tile, the goal's tile, and the
	// centre tile of the parts between.
	PartTiles.Reset();
	for (const FPartPtr& Part : Result.TilePath.GridTileParts)
	{
		if (Part.IsValid())
		{
			PartTiles.Add(Part, Part->GetCenterTile());
		}
	}
	if (!Result.TilePath.GridTileParts.IsEmpty())
	{
		PartTiles.Add(Target->Key, Target->Value);
		PartTiles.Add(Start->Key, Start->Value);
	}
	OutPath = Result.TilePath;
}

namespace
{
	using NavGridPathPlanner::SearchBuffers::FSearchIndex;
	using NavGridPathPlanner::SearchBuffers::FSearchKey;
	using NavGridPathPlanner::SearchBuffers::TScopedSearchBuffers;

	// One part met by the part search, addressed by its handle (its index in the search's node array).
	struct FPartNode
	{
		FKestruneGridTilePart* Part = nullptr;
		// The node detail's tile: the start or goal tile for the start node, else the part's centre tile.
		FKestruneTile Tile;
		// The world centre of the part's centre tile, which every step to or from the part measures from.
		FVector Center = FVector::ZeroVector;
		float G = std::numeric_limits<float>::max();
		float H = 0.f;
		int32 CameFrom = INDEX_NONE;
		// The node's slot in the open set while it is open (see FOpenSlots).
		int32 Slot = INDEX_NONE;
		bool bClosed = false;
	};

	// An entry of the open heap. A part whose G drops is pushed again; the older entries of it are
	// recognised by their G and dropped when they come up.
	struct FOpenEntry
	{
		float F;
		float H;
		int32 Slot;
		int32 Handle;
		float G;
	};

	// The order in which the open set is scanned for the lowest F: lowest F, then lowest H, then the
	// lowest slot. As a heap's "less": the top is the entry that compares lowest.
	FORCEINLINE bool ComesAfter(const FOpenEntry& A, const FOpenEntry& B)
	{
		if (A.F != B.F)
		{
			return A.F > B.F;
		}
		if (A.H != B.H)
		{
			return A.H > B.H;
		}
		return A.Slot > B.Slot;
	}

	// The slots of an insertion-ordered set with holes, as its elements take them: a new element goes
	// into the most recently made hole, else after the last slot. An open part keeps its slot until it
	// leaves the open set, which makes the slot the hole the next part fills.
	struct FOpenSlots
	{
		std::vector<int32> Holes;
		int32 NextSlot = 0;

		void Reset()
		{
			Holes.clear();
			NextSlot = 0;
		}
		FORCEINLINE int32 Take()
		{
			if (!Holes.empty())
			{
				const int32 Slot = Holes.back();
				Holes.pop_back();
				return Slot;
			}
			return NextSlot++;
		}
		FORCEINLINE void Release(int32 Slot) { Holes.push_back(Slot); }
	};

	// The part search's storage, kept per thread between searches.
	struct FPartSearchStorage
	{
		FSearchIndex Index;
		std::vector<FPartNode> Nodes;
		// The nodes' parts, held for the search (released when it ends).
		std::vector<FPartPtr> Holders;
		std::vector<FOpenEntry> Heap;
		FOpenSlots Slots;

		void Begin(int32 ExpectedParts)
		{
			Index.Begin(ExpectedParts);
			Nodes.clear();
			Holders.clear();
			Heap.clear();
			Slots.Reset();
		}
		void End()
		{
			Holders.clear();
		}

		FORCEINLINE int32 Find(const FKestruneGridTilePart* Part) const { return Index.Find(FSearchKey{FKestruneTile(0, 0, 0), Part}); }
		int32 Add(const FPartPtr& Part, const FKestruneTile& Tile, const FVector& Center, float G, float H)
		{
			const int32 Handle = int32(Nodes.size());
			FPartNode& Node = Nodes.emplace_back();
			Node.Part = Part.Get();
			Node.Tile = Tile;
			Node.Center = Center;
			Node.G = G;
			Node.H = H;
			Holders.push_back(Part);
			Index.Add(FSearchKey{FKestruneTile(0, 0, 0), Part.Get()}, Handle);
			return Handle;
		}
		void Open(int32 Handle)
		{
			FPartNode& Node = Nodes[size_t(Handle)];
			if (Node.Slot == INDEX_NONE)
			{
				Node.Slot = Slots.Take();
			}
			Heap.push_back(FOpenEntry{Node.H + Node.G, Node.H, Node.Slot, Handle, Node.G});
			std::push_heap(Heap.begin(), Heap.end(), ComesAfter);
		}
		// The open part the scan would choose, taken out of the open set; INDEX_NONE when none is open.
		int32 PopLowest()
		{
			while (!Heap.empty())
			{
				std::pop_heap(Heap.begin(), Heap.end(), ComesAfter);
				const FOpenEntry Entry = Heap.back();
				Heap.pop_back();
				FPartNode& Node = Nodes[size_t(Entry.Handle)];
				if (Node.bClosed || Entry.G != Node.G)
				{
					continue;
				}
				Node.bClosed = true;
				Slots.Release(Node.Slot);
				Node.Slot = INDEX_NONE;
				return Entry.Handle;
			}
			return INDEX_NONE;
		}
	};
}

void NavGridPathPlanner::FindGridPath(FGX_GridTilePathResult& OutResult, const TSet<TSharedPtr<FKestruneGridTilePart>>& IslandGridTileParts,
	const TSharedPtr<const FGridTilesToGridTileParts>& GridMap, int32 TileSize, float Greediness,
	const TOptional<FGridTilePartAndTile>& Start, const TOptional<FGridTilePartAndTile>& Target)
{
	static const FString ScopeName = FString(TEXT("Skarn::")) + TEXT("NavGridPathPlanner::FindGridPath");
	TRACE_CPUPROFILER_EVENT_SCOPE_STR(*ScopeName);
	if (IslandGridTileParts.IsEmpty() || !GridMap.IsValid() || GridMap->IsEmpty() || !Start.IsSet() || !Target.IsSet())
	{
		return;
	}
	const FPartPtr& StartPart = Start->Key;
	const FKestruneTile& StartTile = Start->Value;
	const FKestruneTile& TargetTile = Target->Value;
	// The part the search ends in: the target part, or the part that first turned out to hold the
	// target tile.
	FKestruneGridTilePart* EndPart = Target->Key.Get();

	// The same search as FindShortestGridTilePartPath over its maps and sets, on flat per-thread
	// storage: the open set's scan for the lowest F becomes a heap ordered the way the scan chooses.
	TScopedSearchBuffers<FPartSearchStorage> Storage;
	Storage->Begin(IslandGridTileParts.Num());
	OutResult.VisitedGridTileParts.Reserve(IslandGridTileParts.Num());

	const double StartH = (PathPlan::TileCenter(StartTile, TileSize) - PathPlan::TileCenter(TargetTile, TileSize)).Size();
	// Distances between parts are those of SkarnNavGrid::CalculateTileDistance, taken between centres
	// computed once per part.
	const auto CenterOf = [TileSize](const FKestruneTile& Tile) { return SkarnNavGrid::GetTileCenter(Tile, TileSize); };
	const auto Distance = [](const FVector& A, const FVector& B) { return FMath::RoundToInt(FVector::Dist(A, B)); };
	const FVector TargetCenter = CenterOf(TargetTile);
	const int32 StartHandle = Storage->Add(StartPart, StartTile, StartPart.IsValid() ? CenterOf(StartPart->GetCenterTile()) : FVector::ZeroVector, 0.f,
		float(int32(std::floor(StartH + 0.5))));

	bool bReached = false;
	FKestruneTile ReachedTile(0, 0, 0);
	if (StartPart.IsValid() && StartPart.Get() == EndPart && StartPart->IsPathTile(TargetTile))
	{
		FPartNode& StartNode = Storage->Nodes[size_t(StartHandle)];
		StartNode.Tile = TargetTile;
		StartNode.H = 0.f;
		bReached = true;
		ReachedTile = TargetTile;
	}
	else
	{
		static const FName TimerName(TEXT("FindShortestGridTilePartPath"));
		UKestrunePerformanceFunctionLibrary::StartTimer(TimerName);
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavGridPathPlanner::FindShortestGridTilePartPath");
		Storage->Open(StartHandle);
		for (int32 Current = Storage->PopLowest(); Current != INDEX_NONE; Current = Storage->PopLowest())
		{
			const FPartPtr& CurrentGridTilePart = Storage->Holders[size_t(Current)];
			OutResult.VisitedGridTileParts.Add(TWeakPtr<FKestruneGridTilePart>(CurrentGridTilePart));
			if (!ensure(CurrentGridTilePart.IsValid()))
			{
				continue;
			}
			// The bounds of the part's tiles turn most parts away before the lookup.
			if (CurrentGridTilePart->GetPathTileGraph()->GetBounds().Contains(TargetTile) && CurrentGridTilePart->IsPathTile(TargetTile))
			{
				EndPart = CurrentGridTilePart.Get();
				Storage->Nodes[size_t(Current)].Tile = TargetTile;
				ReachedTile = TargetTile;
				bReached = true;
				break;
			}
			const float CurrentG = Storage->Nodes[size_t(Current)].G;
			const FVector CurrentCenter = Storage->Nodes[size_t(Current)].Center;
			// The connected parts in the connection map's order, read in place.
			for (const auto& Connection : CurrentGridTilePart->GetGridTilePartConnectionMap())
			{
				const FPartPtr& Neighbor = Connection.Key;
				if (!Neighbor.IsValid())
				{
					continue;
				}
				int32 Handle = Storage->Find(Neighbor.Get());
				if (Handle == INDEX_NONE)
				{
					const FKestruneTile& NeighborCenterTile = Neighbor->GetCenterTile();
					const FVector NeighborCenter = CenterOf(NeighborCenterTile);
					Handle = Storage->Add(
						Neighbor, NeighborCenterTile, NeighborCenter, std::numeric_limits<float>::max(), float(Distance(NeighborCenter, TargetCenter)));
				}
				else if (Storage->Nodes[size_t(Handle)].bClosed)
				{
					continue;
				}
				const int32 Step = Distance(CurrentCenter, Storage->Nodes[size_t(Handle)].Center);
				const int32 T = int32(float(Step) + CurrentG);
				const float NewG = float(int32(float(T) - float(T) * Greediness));
				FPartNode& NeighborNode = Storage->Nodes[size_t(Handle)];
				if (NewG < NeighborNode.G)
				{
					// H depends on the part and the target tile alone: the value computed when the node
					// was made stands.
					NeighborNode.G = NewG;
					NeighborNode.CameFrom = Current;
					Storage->Open(Handle);
				}
			}
		}
		UKestrunePerformanceFunctionLibrary::StopTimer(TimerName);
		if (!bReached)
		{
			// The target part, when it was met, ends on the target tile all the same.
			const int32 EndHandle = Storage->Find(EndPart);
			if (EndHandle != INDEX_NONE)
			{
				Storage->Nodes[size_t(EndHandle)].Tile = TargetTile;
			}
		}
	}

	OutResult.IsCompletePath = bReached;
	OutResult.StartTile = StartTile;
	OutResult.TilePath = FGX_GridTilePartPath();
	OutResult.TilePath.StartTile = StartTile;
	OutResult.TilePath.TargetTile = ReachedTile;
	if (EndPart != nullptr)
	{
		// The walk back from the end part along the predecessors, as RetracePath walks it.
		TArray<int32> Chain;
		const int32 EndHandle = Storage->Find(EndPart);
		int32 Current = EndHandle;
		int32 Iterations = 0;
		while (Current == INDEX_NONE || Storage->Nodes[size_t(Current)].Part != StartPart.Get())
		{
			if (!ensureMsgf(Current != INDEX_NONE, TEXT("%s When retrace path, AllNodes does not contain CurrentTile"), TEXT("NavGridPathPlanner::RetracePath")))
			{
				break;
			}
			Chain.Add(Current);
			const int32 CameFrom = Storage->Nodes[size_t(Current)].CameFrom;
			if (CameFrom == INDEX_NONE)
			{
				break;
			}
			if (!ensureMsgf(CameFrom != Current, TEXT("%s it seems like the trace back is going around in circles, aborting"),
					TEXT("NavGridPathPlanner::RetracePath")))
			{
				break;
			}
			Current = CameFrom;
			if (!ensureMsgf(++Iterations < 1024, TEXT("%s Hit maximum number of GridTileParts we can search"), TEXT("NavGridPathPlanner::RetracePath")))
			{
				break;
			}
		}
		TArray<FPartPtr>& Parts = OutResult.TilePath.GridTileParts;
		Parts.Reserve(Chain.Num() + 1);
		if (StartPart.IsValid())
		{
			Parts.Add(StartPart);
		}
		for (int32 Index = Chain.Num() - 1; Index >= 0; --Index)
		{
			Parts.Add(Storage->Holders[size_t(Chain[Index])]);
		}
		OutResult.IsCompletePath = ReachedTile == TargetTile;
		if (ensure(EndHandle != INDEX_NONE))
		{
			OutResult.ReachedTile = Storage->Nodes[size_t(EndHandle)].Tile;
		}
	}
	Storage->End();
}

bool NavGridPathPlanner::FindShortestGridTilePartPath(FGX_GridTilePathResult& OutResult, int32 TileSize, const FKestruneTile& TargetTile,
	TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneGridNode>& AllNodes, TSet<TSharedPtr<FKestruneGridTilePart>>& OpenSet,
	TSet<TSharedPtr<FKestruneGridTilePart>>& ClosedSet, TSharedPtr<FKestruneGridTilePart>& InOutEndGridTilePart, FKestruneTile& OutReachedTile,
	float Greediness)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavGridPathPlanner::FindShortestGridTilePartPath");
	// The F and H of every open part, by its slot in the open set: the scan for the lowest F walks the
	// set in its own order and reads them here instead of looking each part's node up.
	struct FOpenCosts
	{
		float F = 0.f;
		float H = 0.f;
	};
	TArray<FOpenCosts> OpenCosts;
	const auto SetOpenCosts = [&OpenCosts](FSetElementId Id, const FKestruneGridNode& Node) {
		const int32 Slot = Id.AsInteger();
		if (Slot >= OpenCosts.Num())
		{
			OpenCosts.SetNum(FMath::Max(Slot + 1, OpenCosts.Num() * 2));
		}
		OpenCosts[Slot] = FOpenCosts{Node.HCost + Node.GCost, Node.HCost};
	};
	for (auto It = OpenSet.CreateConstIterator(); It; ++It)
	{
		SetOpenCosts(It.GetId(), AllNodes.FindChecked(*It));
	}

	TArray<FPartPtr> Neighbors;
	while (!OpenSet.IsEmpty())
	{
		// The lowest F; equal F goes to the lower H; then the first met.
		FSetElementId CurrentId;
		float BestF = 0.f;
		float BestH = 0.f;
		for (auto It = OpenSet.CreateConstIterator(); It; ++It)
		{
			const FOpenCosts& Costs = OpenCosts[It.GetId().AsInteger()];
			if (!CurrentId.IsValidId() || Costs.F < BestF || (Costs.F == BestF && Costs.H < BestH))
			{
				CurrentId = It.GetId();
				BestF = Costs.F;
				BestH = Costs.H;
			}
		}
		const FPartPtr Current = OpenSet[CurrentId];
		OpenSet.Remove(CurrentId);
		ClosedSet.Add(Current);
		OutResult.VisitedGridTileParts.Add(TWeakPtr<FKestruneGridTilePart>(Current));
		if (!ensure(Current.IsValid()))
		{
			continue;
		}
		if (Current->IsPathTile(TargetTile))
		{
			InOutEndGridTilePart = Current;
			AllNodes.FindChecked(Current).Tile.OuterBorderTile = TargetTile;
			OutReachedTile = TargetTile;
			return true;
		}

		// Copied out: adding neighbours may move the nodes.
		FNodeDetail CurrentDetail;
		float CurrentG = 0.f;
		{
			const FKestruneGridNode& CurrentNode = AllNodes.FindChecked(Current);
			CurrentDetail = CurrentNode.Tile;
			CurrentG = CurrentNode.GCost;
		}
		const FKestruneTile& CurrentCenter = Current->GetCenterTile();
		Neighbors.Reset();
		Current->GetGridTilePartNeighbors(Neighbors);
		for (const FPartPtr& Neighbor : Neighbors)
		{
			if (!Neighbor.IsValid() || ClosedSet.Contains(Neighbor))
			{
				continue;
			}
			const float H = float(SkarnNavGrid::CalculateTileDistance(Neighbor->GetCenterTile(), TargetTile, TileSize));
			FKestruneGridNode* NeighborNode = AllNodes.Find(Neighbor);
			if (NeighborNode == nullptr)
			{
				NeighborNode = &AllNodes.Add(Neighbor,
					MakeGridNode(Neighbor->GetCenterTile(), Neighbor, std::numeric_limits<float>::max(), H));
			}
			const int32 Step = SkarnNavGrid::CalculateTileDistance(CurrentCenter, Neighbor->GetCenterTile(), TileSize);
			const int32 T = int32(float(Step) + CurrentG);
			const float NewG = float(int32(float(T) - float(T) * Greediness));
			if (NewG < NeighborNode->GCost)
			{
				NeighborNode->GCost = NewG;
				NeighborNode->HCost = H;
				NeighborNode->CameFrom = CurrentDetail;
				// Adding a part that is already open keeps its slot.
				SetOpenCosts(OpenSet.Add(Neighbor), *NeighborNode);
			}
		}
	}
	if (FKestruneGridNode* EndNode = AllNodes.Find(InOutEndGridTilePart))
	{
		EndNode->Tile.OuterBorderTile = TargetTile;
	}
	return false;
}

void NavGridPathPlanner::RetracePath(FGX_GridTilePartPath& OutGridTilePartPath, const TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneGridNode>& AllNodes,
	const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, const TSharedPtr<FKestruneGridTilePart>& EndGridTilePart)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavGridPathPlanner::RetracePath GridTilePath");
	if (!EndGridTilePart.IsValid())
	{
		return;
	}
	FPartPtr Current = EndGridTilePart;
	int32 Iterations = 0;
	while (Current.Get() != StartGridTilePart.Get())
	{
		const FKestruneGridNode* Node = AllNodes.Find(Current);
		if (!ensureMsgf(Node != nullptr, TEXT("%s When retrace path, AllNodes does not contain CurrentTile"), TEXT("NavGridPathPlanner::RetracePath")))
		{
			break;
		}
		OutGridTilePartPath.Insert(Current);
		if (!Node->CameFrom.IsSet())
		{
			break;
		}
		if (!ensureMsgf(Current.Get() != Node->CameFrom->GridTilePart.Get(), TEXT("%s it seems like the trace back is going around in circles, aborting"),
				TEXT("NavGridPathPlanner::RetracePath")))
		{
			break;
		}
		Current = Node->CameFrom->GridTilePart;
		if (!ensureMsgf(++Iterations < 1024, TEXT("%s Hit maximum number of GridTileParts we can search"), TEXT("NavGridPathPlanner::RetracePath")))
		{
			break;
		}
	}
	OutGridTilePartPath.Insert(StartGridTilePart);
}
