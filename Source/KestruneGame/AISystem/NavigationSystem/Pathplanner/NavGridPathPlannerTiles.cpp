// The tile-level A* search of one grid tile part of a plan's grid-tile-part path, its heuristic, the
// walk back along the predecessors and the optional thinning of the path.
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridSearchBuffers.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileGraph.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
	using namespace NavGridPathPlanner::SearchBuffers;

	// One node of the tile search: a tile searched in one part (the part's slot in the search, the
	// tile's index in that part's graph, INDEX_NONE when the part does not hold it, and its links there),
	// its costs, its predecessor's handle and whether it has been expanded. The point assigned to the
	// tile, read only when the path is walked back, is kept by handle in an array of its own.
	struct FTileSearchNode
	{
		FKestruneTile Tile;
		float GCost = std::numeric_limits<float>::max();
		float HCost = 0.f;
		int32 Slot = 0;
		int32 LocalIndex = INDEX_NONE;
		int32 CameFrom = INDEX_NONE;
		FKestrunePathTileGraph::FTileLinks Links;
		bool bClosed = false;
	};
	// A node as the walk back along the predecessors reads it.
	struct FTileChainNode
	{
		const FKestruneTile& Tile;
		const FVector& ExactPosition;
		int32 CameFrom;
	};

	// An open-list entry: a node handle and its F at the time of the push.
	struct FTileOpenEntry
	{
		int32 Node;
		float F;
	};

	// A part the search reads: its graph, held for the search, and where its tiles' node handles start
	// in the handle table.
	struct FPartSlot
	{
		const FKestruneGridTilePart* Part = nullptr;
		TSharedPtr<const FKestrunePathTileGraph> Graph;
		int32 Base = 0;
	};

	// The node handle of each tile of each slot's graph, valid for the search whose stamp it carries.
	struct FHandleCell
	{
		uint32 Stamp = 0;
		int32 Handle = INDEX_NONE;
	};

	// A part of the path, in path order, with the bounds of its tiles, so that the re-evaluation passes
	// over parts that cannot hold a tile without reading them; its slot once the search has read it.
	struct FPathPart
	{
		const FKestruneGridTilePart* Part = nullptr;
		const FKestrunePathTileGraph* Graph = nullptr;
		FKestrunePathTileGraph::FBounds Bounds;
		FKestrunePathTileGraph::FBounds InnerBounds;
		int32 Slot = INDEX_NONE;
	};

	struct FTileSearchStorage
	{
		std::vector<FTileSearchNode> Nodes;
		std::vector<FVector> ExactPositions;
		std::vector<FTileOpenEntry> Heap;
		std::vector<int32> ClosedOrder;
		// The parts the search has read, one slot per part.
		std::vector<FPartSlot> Slots;
		std::vector<FPathPart> PathParts;
		std::vector<FHandleCell> Handles;
		uint32 Stamp = 0;
		// Keys whose tile is not in their part's graph.
		FSearchIndex Index;
	};

	// The open list: a binary min-heap on F over an array. Push appends and sifts up; pop takes the root,
	// moves the last entry to the root and sifts down (on equal children the right one is taken).
	FORCEINLINE void HeapPush(std::vector<FTileOpenEntry>& Heap, FTileOpenEntry Entry)
	{
		size_t Index = Heap.size();
		Heap.push_back(Entry);
		while (Index > 0)
		{
			const size_t Parent = (Index - 1) / 2;
			if (!(Entry.F < Heap[Parent].F))
			{
				break;
			}
			Heap[Index] = Heap[Parent];
			Index = Parent;
		}
		Heap[Index] = Entry;
	}

	FORCEINLINE FTileOpenEntry HeapPop(std::vector<FTileOpenEntry>& Heap)
	{
		const FTileOpenEntry Top = Heap[0];
		const FTileOpenEntry Last = Heap.back();
		Heap.pop_back();
		const size_t Num = Heap.size();
		if (Num > 0)
		{
			size_t Index = 0;
			for (;;)
			{
				const size_t Left = 2 * Index + 1;
				if (Left >= Num)
				{
					break;
				}
				const size_t Right = Left + 1;
				size_t Child = Left;
				if (Right < Num && !(Heap[Left].F < Heap[Right].F))
				{
					Child = Right;
				}
				if (!(Heap[Child].F < Last.F))
				{
					break;
				}
				Heap[Index] = Heap[Child];
				Index = Child;
			}
			Heap[Index] = Last;
		}
		return Top;
	}

	// Stops a named timer when it goes out of scope.
	struct FScopedNamedTimer
	{
		const FName& Name;
		explicit FScopedNamedTimer(const FName& InName) : Name(InName) { UKestrunePerformanceFunctionLibrary::StartTimer(Name); }
		~FScopedNamedTimer() { UKestrunePerformanceFunctionLibrary::StopTimer(Name); }
	};

	const FName& FindPathTimerName()
	{
		static const FName Name(TEXT("FindPath"));
		return Name;
	}
	const FName& SearchLoopTimerName()
	{
		static const FName Name(TEXT("FindPath::A* Search Loop"));
		return Name;
	}
	const FName& ReconstructionTimerName()
	{
		static const FName Name(TEXT("FindPath::Path Reconstruction"));
		return Name;
	}
	const FName& PostProcessingTimerName()
	{
		static const FName Name(TEXT("FindPath:: Optional Post-Processing"));
		return Name;
	}
	const FName& ReEvaluateTimerName()
	{
		static const FName Name(TEXT("ReEvaluatePathTileMapPointer"));
		return Name;
	}

	// The part of the path in which Tile is read: the first part holding it as an inner tile (or holding
	// it at all when CurrentData is missing); null when no part qualifies. Only called for a missing or
	// border-tile CurrentData.
	const TSharedPtr<FKestruneGridTilePart>* FindReadingPart(const FGX_GridTilePartPath& GridTilePartPath, const FKestruneTile& Tile,
		const FKestrunePathTileData* CurrentData, const FKestrunePathTileData*& OutData)
	{
		FScopedNamedTimer Timer(ReEvaluateTimerName());
		for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartPath.GridTileParts)
		{
			if (!Part.IsValid())
			{
				continue;
			}
			const FKestrunePathTileData* Data = Part->GetPathTileData(Tile);
			if (Data != nullptr && (!Data->IsBorderTile || CurrentData == nullptr))
			{
				OutData = Data;
				return &Part;
			}
		}
		return nullptr;
	}

	// The heuristic (see CalculateHeuristic), inlined into the search.
	FORCEINLINE int32 Heuristic(const FVector& From, const FVector& To, float TotalHeightDifference, float MinVerticalFactor,
		float MinZDistanceToAcknowledge, bool bUse2DHeuristics)
	{
		if (TotalHeightDifference >= MinZDistanceToAcknowledge)
		{
			const float DZ = float(FMath::Abs(From.Z - To.Z));
			const float DX = float(From.X - To.X);
			const float DY = float(From.Y - To.Y);
			const float DXY = std::sqrt(DX * DX + DY * DY);
			const float Factor = FMath::Clamp(DZ / (TotalHeightDifference + 1.f), 0.f, 1.f);
			return int32(std::floor(DXY + DZ * (1.f + Factor * (MinVerticalFactor - 1.f)) + 0.5f));
		}
		const double Distance = bUse2DHeuristics ? FVector::Dist2D(From, To) : FVector::Dist(From, To);
		return int32(std::floor(Distance + 0.5));
	}

	// Walks the predecessors from EndNode back to StartNode and puts the tiles into the path, start
	// first; with merging on, steps that keep the last kept direction (within the sensitivity) are left
	// out. Nodes(Handle) gives a node, PreviousOf(Node) its predecessor's handle.
	template <typename HandleType, typename NodeOfType, typename PreviousOfType>
	void ReconstructChain(FGX_TilePath& OutTilePath, const HandleType& StartHandle, const HandleType& EndHandle, int32 NumNodes,
		float PathDirectionDegreeSensitivity, NodeOfType&& NodeOf, PreviousOfType&& PreviousOf)
	{
		const bool bMerge = PathDirectionDegreeSensitivity > 0.f;
		const double Threshold = std::cos(FMath::DegreesToRadians(double(PathDirectionDegreeSensitivity)));
		FVector LastDirection = FVector::ZeroVector;
		// The tiles in the order they are put in front of the path: the end first, the start last.
		TArray<FKestruneTile> Tiles;
		TArray<FVector> Locations;
		HandleType Current = EndHandle;
		// A chain can never be longer than the number of nodes; a longer walk means a broken chain.
		int32 Guard = NumNodes + 1;
		while (!(Current == StartHandle) && Guard-- > 0)
		{
			decltype(auto) Node = NodeOf(Current);
			const HandleType Previous = PreviousOf(Node);
			const FVector Direction = (NodeOf(Previous).ExactPosition - Node.ExactPosition).GetSafeNormal();
			if (!(bMerge && !Tiles.IsEmpty() && (Direction | LastDirection) >= Threshold))
			{
				Tiles.Add(Node.Tile);
				Locations.Add(Node.ExactPosition);
				LastDirection = Direction;
			}
			Current = Previous;
		}
		decltype(auto) Start = NodeOf(StartHandle);
		Tiles.Add(Start.Tile);
		Locations.Add(Start.ExactPosition);
		OutTilePath.InsertAll(Tiles, Locations);
	}
}

NavGridPathPlanner::FTileSearchSettings NavGridPathPlanner::FTileSearchSettings::FromDeveloperSettings()
{
	FTileSearchSettings Settings;
	if (const UKestruneNavigationDeveloperSettings* Developer = UKestruneNavigationDeveloperSettings::Get())
	{
		Settings.MaxAStarLoops = Developer->MaxAStarLoops;
		Settings.PopulateClosedSet = Developer->PopulateClosedSet;
		Settings.Use2DHeuristics = Developer->Use2DHeuristics;
		Settings.PreallocateEstimations = Developer->PreallocateEstimations;
		Settings.PathDirectionDegreeSensitivity = Developer->PathDirectionDegreeSensitivity;
		Settings.MinVerticalFactor = Developer->NavCostConfig.MinVerticalFactor;
		Settings.MinZDistanceToAcknowledge = Developer->NavCostConfig.MinZDistanceToAcknowledge;
	}
	return Settings;
}

EPathPlanRequestResult NavGridPathPlanner::RequestTilePath(const TSharedPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& MoveRequest,
	const FKestruneTile& StartTile, const TSharedPtr<FKestruneGridTilePart>& GridTilePart, int32 /*GridSize*/, int32 TileSize,
	bool bResetTilePath)
{
	if (!Plan.IsValid())
	{
		return EPathPlanRequestResult::Failed_Invalid;
	}
	if (!GridTilePart.IsValid())
	{
		return EPathPlanRequestResult::Failed_InvalidGridTilePart;
	}
	if (Plan->GridTilePartPath.GetPathLength() == 0)
	{
		return EPathPlanRequestResult::Failed_NoPathTiles;
	}
	if (bResetTilePath)
	{
		Plan->TilePath = FGX_TilePath();
		Plan->IsDirty = true;
	}
	if (Plan->GridTilePartPath.GetGridTilePartIndex(GridTilePart) == INDEX_NONE)
	{
		return EPathPlanRequestResult::Failed_InvalidGridTilePart;
	}

	const FKestruneTile& TargetTile = Plan->GridTilePartPath.TargetTile;
	const FVector StartLocation = PathPlan::TileCenter(StartTile, TileSize);
	const FVector TargetLocation = PathPlan::TileCenter(TargetTile, TileSize);
	FGX_TilePathResult Result;
	{
		FScopedNamedTimer Timer(FindPathTimerName());
		FindPath(Plan->GridTilePartPath, Result, StartTile, TargetTile, StartLocation, TargetLocation, GridTilePart, TileSize, MoveRequest);
		Plan->TilePath.TileSize = TileSize;
		Plan->TilePath.SetPath(Result);
		Plan->ClosedSet = MoveTemp(Result.ClosedSet);
		Plan->IsDirty = false;
	}
	return Result.TilePath.GetPathLength() == 0 ? EPathPlanRequestResult::Failed_NoValidPath : EPathPlanRequestResult::Success_PathFound;
}

void NavGridPathPlanner::FindPath(const FGX_GridTilePartPath& GridTilePartPath, FGX_TilePathResult& OutResult, const FKestruneTile& StartTile,
	const FKestruneTile& TargetTile, const FVector& StartLocation, const FVector& TargetLocation,
	const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, int32 TileSize, const FKestruneMoveRequest& MoveRequest)
{
	FindPathWithSettings(GridTilePartPath, OutResult, StartTile, TargetTile, StartLocation, TargetLocation, StartGridTilePart, TileSize,
		MoveRequest, FTileSearchSettings::FromDeveloperSettings());
}

int32 NavGridPathPlanner::FindPathWithSettings(const FGX_GridTilePartPath& GridTilePartPath, FGX_TilePathResult& OutResult,
	const FKestruneTile& StartTile, const FKestruneTile& TargetTile, const FVector& StartLocation, const FVector& TargetLocation,
	const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, int32 TileSize, const FKestruneMoveRequest& MoveRequest,
	const FTileSearchSettings& Settings, int32* OutExpansions)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavGridPathPlanner::FindPath");
	OutResult = FGX_TilePathResult();
	if (OutExpansions != nullptr)
	{
		*OutExpansions = 0;
	}
	const float TotalHeightDifference = float(FMath::Abs(TargetLocation.Z - StartLocation.Z));

	// Nodes are addressed by handle; a node's key is its tile and the part it is searched in. A key
	// whose tile is in its part's graph finds its handle in the part's block of the handle table, any
	// other key through the index. The parts are kept alive by the path and the caller's start part for
	// the whole search, their graphs by the slots.
	TScopedSearchBuffers<FTileSearchStorage> Storage;
	std::vector<FTileSearchNode>& Nodes = Storage->Nodes;
	std::vector<FVector>& ExactPositions = Storage->ExactPositions;
	std::vector<FTileOpenEntry>& OpenList = Storage->Heap;
	std::vector<int32>& ClosedOrder = Storage->ClosedOrder;
	std::vector<FPartSlot>& Slots = Storage->Slots;
	std::vector<FPathPart>& PathParts = Storage->PathParts;
	std::vector<FHandleCell>& Handles = Storage->Handles;
	FSearchIndex& Index = Storage->Index;
	// The kept buffers must not keep a released part's graph alive after the search.
	struct FReleaseGraphs
	{
		std::vector<FPartSlot>& Slots;
		~FReleaseGraphs() { Slots.clear(); }
	} ReleaseGraphs{Slots};
	Nodes.clear();
	ExactPositions.clear();
	OpenList.clear();
	ClosedOrder.clear();
	Slots.clear();
	PathParts.clear();
	if (++Storage->Stamp == 0)
	{
		for (FHandleCell& Cell : Handles)
		{
			Cell.Stamp = 0;
		}
		Storage->Stamp = 1;
	}
	const uint32 Stamp = Storage->Stamp;
	int32 Estimate = 0;
	if (Settings.PreallocateEstimations)
	{
		for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartPath.GridTileParts)
		{
			Estimate += Part.IsValid() ? Part->GetPathTiles().Num() : 0;
		}
		Nodes.reserve(size_t(Estimate));
		ExactPositions.reserve(size_t(Estimate));
		OpenList.reserve(size_t(Estimate));
		ClosedOrder.reserve(size_t(Estimate));
	}
	Index.Begin(0);

	// A part gets its slot, and its block of the handle table, when the search first reads it.
	int32 NumHandles = 0;
	const auto SlotOf = [&](const FKestruneGridTilePart* Part) {
		for (size_t Slot = 0; Slot < Slots.size(); ++Slot)
		{
			if (Slots[Slot].Part == Part)
			{
				return int32(Slot);
			}
		}
		FPartSlot& Added = Slots.emplace_back();
		Added.Part = Part;
		Added.Graph = Part != nullptr ? Part->GetPathTileGraph().ToSharedPtr() : FKestrunePathTileGraph::Empty().ToSharedPtr();
		Added.Base = NumHandles;
		NumHandles += Added.Graph->Num();
		if (Handles.size() < size_t(NumHandles))
		{
			Handles.resize(size_t(NumHandles));
		}
		return int32(Slots.size()) - 1;
	};
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartPath.GridTileParts)
	{
		if (Part.IsValid())
		{
			FPathPart& Entry = PathParts.emplace_back();
			Entry.Part = Part.Get();
			Entry.Graph = &Part->GetPathTileGraph().Get();
			Entry.Bounds = Entry.Graph->GetBounds();
			Entry.InnerBounds = Entry.Graph->GetInnerBounds();
		}
	}
	const int32 StartSlot = SlotOf(StartGridTilePart.Get());

	FVector ActualStart = StartLocation;
	if (StartGridTilePart.IsValid())
	{
		const FKestrunePathTileData* StartData = StartGridTilePart->GetPathTileData(StartTile);
		if (StartData != nullptr && !StartData->GetImpactPointLocations().IsEmpty())
		{
			ActualStart = StartData->GetImpactPointLocations()[0];
		}
	}

	const auto HeuristicOf = [&](const FVector& From) {
		return float(Heuristic(From, TargetLocation, TotalHeightDifference, Settings.MinVerticalFactor, Settings.MinZDistanceToAcknowledge,
			Settings.Use2DHeuristics));
	};

	constexpr int32 StartHandle = 0;
	{
		FTileSearchNode& StartNode = Nodes.emplace_back();
		StartNode.Tile = StartTile;
		StartNode.Slot = StartSlot;
		StartNode.LocalIndex = Slots[size_t(StartSlot)].Graph->Find(StartTile);
		if (StartNode.LocalIndex != INDEX_NONE)
		{
			StartNode.Links = Slots[size_t(StartSlot)].Graph->GetTile(StartNode.LocalIndex).Links;
		}
		StartNode.GCost = 0.f;
		StartNode.HCost = HeuristicOf(ActualStart);
		ExactPositions.push_back(ActualStart);
		if (StartNode.LocalIndex != INDEX_NONE)
		{
			Handles[size_t(Slots[size_t(StartSlot)].Base + StartNode.LocalIndex)] = FHandleCell{Stamp, StartHandle};
		}
		else
		{
			Index.Add(FSearchKey{StartTile, StartGridTilePart.Get()}, StartHandle);
		}
		HeapPush(OpenList, FTileOpenEntry{StartHandle, StartNode.HCost});
	}
	// A partial path ends at the closed tile nearest the target, measured like every other tile (from
	// its centre): measured from the start's ground point, the start could rank below a neighbour
	// from one side and above it from the other, and stretches planned one after another from each
	// end would swap between the two tiles for ever.
	float BestH = HeuristicOf(PathPlan::TileCenter(StartTile, TileSize));
	int32 EndHandle = INDEX_NONE;
	const float Greediness = MoveRequest.TilePathfindingGreediness;
	const float TileSizeF = float(TileSize);

	int32 Pops = 0;
	{
		FScopedNamedTimer LoopTimer(SearchLoopTimerName());
		while (Pops < Settings.MaxAStarLoops && !OpenList.empty())
		{
			const int32 Current = HeapPop(OpenList).Node;
			++Pops;
			// A key is expanded once: later entries of an improved node are stale.
			if (Nodes[size_t(Current)].bClosed)
			{
				continue;
			}
			const FKestruneTile CurrentTile = Nodes[size_t(Current)].Tile;
			const float CurrentG = Nodes[size_t(Current)].GCost;
			const float CurrentH = Nodes[size_t(Current)].HCost;

			// The tile's data is read from the part where it is an inner tile; its neighbours are then
			// searched in that part. The first part of the path that holds the tile as an inner tile (or
			// at all, when the popped part does not hold it) is the reading part; parts whose bounds
			// cannot hold it are passed over without a lookup.
			int32 Slot = Nodes[size_t(Current)].Slot;
			int32 Local = Nodes[size_t(Current)].LocalIndex;
			FKestrunePathTileGraph::FTileLinks Links = Nodes[size_t(Current)].Links;
			const FKestrunePathTileGraph* Graph = Slots[size_t(Slot)].Graph.Get();
			if (Local == INDEX_NONE || Links.bIsBorderTile)
			{
				FScopedNamedTimer Timer(ReEvaluateTimerName());
				const bool bAnyTile = Local == INDEX_NONE;
				for (FPathPart& Candidate : PathParts)
				{
					if (!(bAnyTile ? Candidate.Bounds : Candidate.InnerBounds).Contains(CurrentTile))
					{
						continue;
					}
					const int32 Found = Candidate.Graph->Find(CurrentTile);
					if (Found != INDEX_NONE && (bAnyTile || !Candidate.Graph->GetTile(Found).Links.bIsBorderTile))
					{
						Links = Candidate.Graph->GetTile(Found).Links;
						if (Candidate.Slot == INDEX_NONE)
						{
							Candidate.Slot = SlotOf(Candidate.Part);
						}
						Slot = Candidate.Slot;
						Local = Found;
						Graph = Slots[size_t(Slot)].Graph.Get();
						break;
					}
				}
			}
			if (Local == INDEX_NONE)
			{
				continue;
			}
			Nodes[size_t(Current)].bClosed = true;
			ClosedOrder.push_back(Current);
			if (CurrentTile == TargetTile)
			{
				EndHandle = Current;
				break;
			}
			if (CurrentH < BestH && !(CurrentTile == StartTile))
			{
				BestH = CurrentH;
				EndHandle = Current;
			}

			const FPartSlot& Reading = Slots[size_t(Slot)];
			const FKestrunePathTileGraph::FConnection* NextConnections = Graph->ConnectionsBegin(Links);
			for (const FKestrunePathTileGraph::FNeighbor* Neighbor = Graph->NeighborsBegin(Links); Neighbor != Graph->NeighborsEnd(Links);
				 ++Neighbor)
			{
				const FKestrunePathTileGraph::FConnection* const ConnectionsBegin = NextConnections;
				const FKestrunePathTileGraph::FConnection* const ConnectionsEnd = NextConnections + Neighbor->NumConnections;
				NextConnections = ConnectionsEnd;
				int32 NeighborHandle = INDEX_NONE;
				FHandleCell* Cell = nullptr;
				if (Neighbor->LocalIndex != INDEX_NONE)
				{
					Cell = &Handles[size_t(Reading.Base + Neighbor->LocalIndex)];
					NeighborHandle = Cell->Stamp == Stamp ? Cell->Handle : INDEX_NONE;
				}
				else
				{
					NeighborHandle = Index.Find(FSearchKey{Neighbor->Tile, Reading.Part});
				}
				if (NeighborHandle == INDEX_NONE)
				{
					// The heuristic depends on the tile alone, so a node keeps the one it was made with.
					NeighborHandle = int32(Nodes.size());
					FTileSearchNode& Made = Nodes.emplace_back();
					ExactPositions.emplace_back(FVector::ZeroVector);
					Made.Tile = Neighbor->Tile;
					Made.Slot = Slot;
					Made.LocalIndex = Neighbor->LocalIndex;
					Made.Links = Neighbor->Links;
					Made.HCost = HeuristicOf(PathPlan::TileCenter(Neighbor->Tile, TileSize));
					if (Cell != nullptr)
					{
						*Cell = FHandleCell{Stamp, NeighborHandle};
					}
					else
					{
						Index.Add(FSearchKey{Neighbor->Tile, Reading.Part}, NeighborHandle);
					}
				}
				else if (Nodes[size_t(NeighborHandle)].bClosed)
				{
					continue;
				}
				FTileSearchNode& NeighborNode = Nodes[size_t(NeighborHandle)];
				for (const FKestrunePathTileGraph::FConnection* Connection = ConnectionsBegin; Connection != ConnectionsEnd; ++Connection)
				{
					const float NewG = (1.f - Greediness) * (CurrentG + Connection->ConnectionCost + Connection->ConnectionDistance / TileSizeF)
						+ CurrentG * Greediness;
					if (NewG < NeighborNode.GCost)
					{
						NeighborNode.GCost = NewG;
						NeighborNode.CameFrom = Current;
						ExactPositions[size_t(NeighborHandle)] = Graph->GetConnectingPoint(Connection);
						HeapPush(OpenList, FTileOpenEntry{NeighborHandle, NeighborNode.HCost + NewG});
					}
				}
			}
		}
	}
	if (OutExpansions != nullptr)
	{
		*OutExpansions = int32(ClosedOrder.size());
	}

	if (EndHandle == INDEX_NONE)
	{
		return Pops;
	}
	{
		FScopedNamedTimer ReconstructionTimer(ReconstructionTimerName());
		const FKestruneTile EndTile = Nodes[size_t(EndHandle)].Tile;
		OutResult.IsCompletePath = false;
		OutResult.StartTile = StartTile;
		OutResult.TargetTile = TargetTile;
		OutResult.ReachedTile = EndTile;
		if (Settings.PopulateClosedSet)
		{
			OutResult.ClosedSet.Reserve(int32(ClosedOrder.size()));
			for (const int32 Closed : ClosedOrder)
			{
				OutResult.ClosedSet.Add(Nodes[size_t(Closed)].Tile);
			}
		}
		OutResult.TilePath = FGX_TilePath(TileSize);
		ReconstructChain(OutResult.TilePath, StartHandle, EndHandle, int32(Nodes.size()), Settings.PathDirectionDegreeSensitivity,
			[&Nodes, &ExactPositions](int32 Handle) {
				const FTileSearchNode& Node = Nodes[size_t(Handle)];
				return FTileChainNode{Node.Tile, ExactPositions[size_t(Handle)], Node.CameFrom};
			},
			[](const FTileChainNode& Node) { return Node.CameFrom; });
		OutResult.TilePath.TargetTile = TargetTile;
		OutResult.IsCompletePath = EndTile == TargetTile;
	}
	{
		FScopedNamedTimer PostTimer(PostProcessingTimerName());
		if (MoveRequest.UseFunnelSmoothing)
		{
			ApplyFunnelSmoothing(OutResult.TilePath, MoveRequest.LOSCheckRadius, MoveRequest.LOSCollisionChannel);
		}
	}
	return Pops;
}

int32 NavGridPathPlanner::CalculateHeuristic(const FVector& From, const FVector& To, float TotalHeightDifference, float MinVerticalFactor,
	float MinZDistanceToAcknowledge, bool bUse2DHeuristics)
{
	return Heuristic(From, To, TotalHeightDifference, MinVerticalFactor, MinZDistanceToAcknowledge, bUse2DHeuristics);
}

void NavGridPathPlanner::ReEvaluatePathTileMapPointer(TSharedPtr<FKestruneGridTilePart>& InOutGridTilePart,
	const FKestrunePathTileData*& InOutPathTileData, const FGX_GridTilePartPath& GridTilePartPath, const FKestruneTile& Tile)
{
	if (InOutPathTileData != nullptr && !InOutPathTileData->IsBorderTile)
	{
		return;
	}
	const FKestrunePathTileData* Data = nullptr;
	if (const TSharedPtr<FKestruneGridTilePart>* Part = FindReadingPart(GridTilePartPath, Tile, InOutPathTileData, Data))
	{
		InOutGridTilePart = *Part;
		InOutPathTileData = Data;
	}
}

void NavGridPathPlanner::ReconstructTilePath(FGX_TilePath& OutTilePath, const TMap<FTilePartRef, FKestruneNode>& AllNodes,
	const FTilePartRef& StartKey, const FTilePartRef& EndKey, float PathDirectionDegreeSensitivity)
{
	ReconstructChain(OutTilePath, StartKey, EndKey, AllNodes.Num(), PathDirectionDegreeSensitivity,
		[&AllNodes](const FTilePartRef& Key) -> const FKestruneNode& { return AllNodes.FindChecked(Key); },
		[](const FKestruneNode& Node) { return Node.CameFrom; });
}

void NavGridPathPlanner::ApplyFunnelSmoothing(FGX_TilePath& InOutTilePath, float Radius, ECollisionChannel CollisionChannel)
{
	TArray<FVector> Points;
	for (int32 Index = 0; Index < InOutTilePath.GetPathLength(); ++Index)
	{
		Points.Add(InOutTilePath.GetLocationByIndex(Index));
	}
	UWorld* World = NavGridDebug::DebugWorld.Get();
	bool bRemoved = true;
	while (bRemoved && Points.Num() >= 3)
	{
		bRemoved = false;
		for (int32 Index = 0; Index + 2 < Points.Num(); ++Index)
		{
			if (FunnelTrace(World, Points[Index], Points[Index + 2], Radius, CollisionChannel))
			{
				Points.RemoveAt(Index + 1);
				bRemoved = true;
				break;
			}
		}
	}
	const int32 TileSize = InOutTilePath.GetTileSize();
	const FKestruneTile Target = InOutTilePath.TargetTile;
	InOutTilePath = FGX_TilePath(TileSize);
	InOutTilePath.TargetTile = Target;
	for (int32 Index = Points.Num() - 1; Index >= 0; --Index)
	{
		InOutTilePath.Insert(UTileFunctionLibrary::GetTileByWorld(Points[Index], TileSize), Points[Index]);
	}
}

bool NavGridPathPlanner::FunnelTrace(UWorld* World, const FVector& From, const FVector& To, float Radius, ECollisionChannel CollisionChannel)
{
	if (World == nullptr)
	{
		// Without a world to trace in no shortcut can be shown to be free: the path keeps its points.
		return false;
	}
	const FCollisionQueryParams Params(FName(TEXT("FunnelTrace")), FSceneQueryStat(FName(TEXT("FunnelTrace"))), true);
	return !World->SweepTestByChannel(From, To, FQuat::Identity, CollisionChannel, FCollisionShape::MakeSphere(Radius), Params);
}
