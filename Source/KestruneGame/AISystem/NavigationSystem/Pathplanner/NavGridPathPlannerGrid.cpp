// The grid-tile-part search: an A* over the parts of one island, stepping between the parts' centre
// tiles, followed by the walk back along the predecessors.
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"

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
	const FString ScopeName = FString(TEXT("Skarn::")) + TEXT("NavGridPathPlanner::FindGridPath");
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
		UKestrunePerformanceFunctionLibrary::StartTimer(FName(TEXT("FindShortestGridTilePartPath")));
		bReached = FindShortestGridTilePartPath(OutResult, TileSize, TargetTile, AllNodes, OpenSet, ClosedSet, TargetPart, ReachedTile, Greediness);
		UKestrunePerformanceFunctionLibrary::StopTimer(FName(TEXT("FindShortestGridTilePartPath")));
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
	TArray<FPartPtr> Neighbors;
	while (!OpenSet.IsEmpty())
	{
		// The lowest F; equal F goes to the lower H; then the first met.
		FPartPtr Current;
		float BestF = 0.f;
		float BestH = 0.f;
		bool bFirst = true;
		for (const FPartPtr& Candidate : OpenSet)
		{
			const FKestruneGridNode& Node = AllNodes.FindChecked(Candidate);
			const float F = Node.HCost + Node.GCost;
			if (bFirst || F < BestF || (F == BestF && Node.HCost < BestH))
			{
				Current = Candidate;
				BestF = F;
				BestH = Node.HCost;
				bFirst = false;
			}
		}
		OpenSet.Remove(Current);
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

		const FKestruneGridNode CurrentNode = AllNodes.FindChecked(Current);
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
			const int32 Step = SkarnNavGrid::CalculateTileDistance(Current->GetCenterTile(), Neighbor->GetCenterTile(), TileSize);
			const int32 T = int32(float(Step) + CurrentNode.GCost);
			const float NewG = float(int32(float(T) - float(T) * Greediness));
			if (NewG < NeighborNode->GCost)
			{
				NeighborNode->GCost = NewG;
				NeighborNode->HCost = H;
				NeighborNode->CameFrom = CurrentNode.Tile;
				OpenSet.Add(Neighbor);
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
