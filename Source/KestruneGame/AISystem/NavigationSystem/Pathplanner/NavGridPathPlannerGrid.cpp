// The grid-tile-part search: an A* over the parts of one island, stepping between the parts' centre
// tiles, followed by the walk back along the predecessors.
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Core/String/String.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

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
	FPartPtr TargetPart = Target->Key;
	const FKestruneTile& TargetTile = Target->Value;

	TMap<FPartPtr, FKestruneGridNode> AllNodes;
	TSet<FPartPtr> OpenSet;
	TSet<FPartPtr> ClosedSet;
	AllNodes.Reserve(IslandGridTileParts.Num());
	OpenSet.Reserve(IslandGridTileParts.Num());
	ClosedSet.Reserve(IslandGridTileParts.Num());
	OutResult.VisitedGridTileParts.Reserve(IslandGridTileParts.Num());

	const double StartH = (PathPlan::TileCenter(StartTile, TileSize) - PathPlan::TileCenter(TargetTile, TileSize)).Size();
	AllNodes.Add(StartPart, MakeGridNode(StartTile, StartPart, 0.f, float(int32(std::floor(StartH + 0.5)))));

	bool bReached = false;
	FKestruneTile ReachedTile(0, 0, 0);
	if (StartPart.IsValid() && StartPart.Get() == TargetPart.Get() && StartPart->IsPathTile(TargetTile))
	{
		AllNodes.Add(StartPart, MakeGridNode(TargetTile, StartPart, 0.f, 0.f));
		bReached = true;
		ReachedTile = TargetTile;
	}
	else
	{
		OpenSet.Add(StartPart);
		static const FName TimerName(TEXT("FindShortestGridTilePartPath"));
		UKestrunePerformanceFunctionLibrary::StartTimer(TimerName);
		bReached = FindShortestGridTilePartPath(OutResult, TileSize, TargetTile, AllNodes, OpenSet, ClosedSet, TargetPart, ReachedTile, Greediness);
		UKestrunePerformanceFunctionLibrary::StopTimer(TimerName);
		if (!bReached)
		{
			ReachedTile = FKestruneTile(0, 0, 0);
		}
	}

	OutResult.IsCompletePath = bReached;
	OutResult.StartTile = StartTile;
	OutResult.TilePath = FGX_GridTilePartPath();
	OutResult.TilePath.StartTile = StartTile;
	OutResult.TilePath.TargetTile = ReachedTile;
	if (TargetPart.IsValid())
	{
		RetracePath(OutResult.TilePath, AllNodes, StartPart, TargetPart);
		OutResult.IsCompletePath = ReachedTile == TargetTile;
		const FKestruneGridNode* TargetNode = AllNodes.Find(TargetPart);
		if (ensure(TargetNode != nullptr))
		{
			OutResult.ReachedTile = TargetNode->Tile.OuterBorderTile;
		}
	}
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
