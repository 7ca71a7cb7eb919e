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

	// One node of the tile search: a tile searched in one part, its costs, its predecessor's handle and
	// whether it has been expanded.
	struct FTileSearchNode
	{
		FKestruneTile Tile;
		float GCost = std::numeric_limits<float>::max();
		float HCost = 0.f;
		const FKestruneGridTilePart* Part = nullptr;
		int32 CameFrom = INDEX_NONE;
		bool bClosed = false;
		FVector ExactPosition = FVector::ZeroVector;
	};

	// An open-list entry: a node handle and its F at the time of the push.
	struct FTileOpenEntry
	{
		int32 Node;
		float F;
	};

	struct FTileSearchStorage
	{
		std::vector<FTileSearchNode> Nodes;
		std::vector<FTileOpenEntry> Heap;
		std::vector<int32> ClosedOrder;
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
			const auto& Node = NodeOf(Current);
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
		const auto& Start = NodeOf(StartHandle);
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

	// Nodes are addressed by handle; a node's key is its tile and the address of the part it is searched
	// in. The parts are kept alive by the path and the caller's start part for the whole search.
	TScopedSearchBuffers<FTileSearchStorage> Storage;
	std::vector<FTileSearchNode>& Nodes = Storage->Nodes;
	std::vector<FTileOpenEntry>& OpenList = Storage->Heap;
	std::vector<int32>& ClosedOrder = Storage->ClosedOrder;
	FSearchIndex& Index = Storage->Index;
	Nodes.clear();
	OpenList.clear();
	ClosedOrder.clear();
	int32 Estimate = 0;
	if (Settings.PreallocateEstimations)
	{
		for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartPath.GridTileParts)
		{
			Estimate += Part.IsValid() ? Part->GetPathTiles().Num() : 0;
		}
		Nodes.reserve(size_t(Estimate));
		OpenList.reserve(size_t(Estimate));
		ClosedOrder.reserve(size_t(Estimate));
	}
	Index.Begin(Estimate);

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
		StartNode.Part = StartGridTilePart.Get();
		StartNode.GCost = 0.f;
		StartNode.HCost = HeuristicOf(ActualStart);
		StartNode.ExactPosition = ActualStart;
		Index.Add(FSearchKey{StartTile, StartNode.Part}, StartHandle);
		HeapPush(OpenList, FTileOpenEntry{StartHandle, StartNode.HCost});
	}
	float BestH = Nodes[StartHandle].HCost;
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
			// searched in that part.
			const FKestruneGridTilePart* CurrentPart = Nodes[size_t(Current)].Part;
			const FKestrunePathTileData* PathData = CurrentPart != nullptr ? CurrentPart->GetPathTileData(CurrentTile) : nullptr;
			if (PathData == nullptr || PathData->IsBorderTile)
			{
				const FKestrunePathTileData* ReadData = nullptr;
				if (const TSharedPtr<FKestruneGridTilePart>* ReadPart = FindReadingPart(GridTilePartPath, CurrentTile, PathData, ReadData))
				{
					CurrentPart = ReadPart->Get();
					PathData = ReadData;
				}
			}
			if (PathData == nullptr)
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

			for (const auto& Neighbor : PathData->Connections)
			{
				const FSearchKey NeighborKey{Neighbor.Key, CurrentPart};
				int32 NeighborHandle = Index.Find(NeighborKey);
				if (NeighborHandle == INDEX_NONE)
				{
					// The heuristic depends on the tile alone, so a node keeps the one it was made with.
					NeighborHandle = int32(Nodes.size());
					FTileSearchNode& Made = Nodes.emplace_back();
					Made.Tile = Neighbor.Key;
					Made.Part = CurrentPart;
					Made.HCost = HeuristicOf(PathPlan::TileCenter(Neighbor.Key, TileSize));
					Index.Add(NeighborKey, NeighborHandle);
				}
				else if (Nodes[size_t(NeighborHandle)].bClosed)
				{
					continue;
				}
				FTileSearchNode& NeighborNode = Nodes[size_t(NeighborHandle)];
				for (const FKestrunePathConnection& Connection : Neighbor.Value)
				{
					const float NewG = (1.f - Greediness) * (CurrentG + Connection.ConnectionCost + Connection.ConnectionDistance / TileSizeF)
						+ CurrentG * Greediness;
					if (NewG < NeighborNode.GCost)
					{
						NeighborNode.GCost = NewG;
						NeighborNode.CameFrom = Current;
						NeighborNode.ExactPosition = Connection.ConnectingPoint;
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
			[&Nodes](int32 Handle) -> const FTileSearchNode& { return Nodes[size_t(Handle)]; },
			[](const FTileSearchNode& Node) { return Node.CameFrom; });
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
