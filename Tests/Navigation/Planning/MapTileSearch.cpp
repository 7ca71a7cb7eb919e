/*
 * Searches for paths on two levels, over single tiles and over grid tile parts, with plain maps,
 * sets and a binary heap. MapTileSearch runs alone: it seeds its own node map and heap, then hands
 * the nodes to the planner's ReconstructTilePath. MapGridPath checks the request, answers the case
 * of one shared part itself and otherwise seeds the node map and open set for MapPartSearch, then
 * retraces the parts. Costs live in the node map, which both searches update when they find a
 * cheaper way.
 */
#include "Navigation/Planning/MapTileSearch.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

#include <cmath>
#include <limits>

namespace PlanningTest
{
	namespace
	{
		using FPartPtr = TSharedPtr<FKestruneGridTilePart>;

		FKestruneGridNode MakeNode(const FKestruneTile& Tile, const FPartPtr& Part, float G, float H)
		{
			FKestruneGridNode Node;
			Node.Tile.InnerBorderTile = Tile;
			Node.Tile.OuterBorderTile = Tile;
			Node.Tile.GridTilePart = Part;
			Node.GCost = G;
			Node.HCost = H;
			return Node;
		}

		// A min-heap on F: the new node rises while it is strictly lower than its parent, so index
		// 4 is compared with index (4 - 1) / 2 = 1. On equal F it stays below.
		void Push(TArray<FOpenNode>& Heap, FOpenNode&& Node)
		{
			int32 Index = Heap.Add(MoveTemp(Node));
			while (Index > 0)
			{
				const int32 Parent = (Index - 1) / 2;
				if (!(Heap[Index].F < Heap[Parent].F))
				{
					break;
				}
				Heap.Swap(Index, Parent);
				Index = Parent;
			}
		}

		// The heap must not be empty. Top is moved out before the last slot is removed, so with a
		// single node that slot is the emptied one and nothing is left to sift down.
		FOpenNode Pop(TArray<FOpenNode>& Heap)
		{
			FOpenNode Top = MoveTemp(Heap[0]);
			FOpenNode Last = Heap.Pop();
			const int32 Num = Heap.Num();
			if (Num > 0)
			{
				Heap[0] = MoveTemp(Last);
				int32 Index = 0;
				for (;;)
				{
					const int32 Left = 2 * Index + 1;
					if (Left >= Num)
					{
						break;
					}
					const int32 Right = Left + 1;
					int32 Child = Left;
					if (Right < Num && !(Heap[Left].F < Heap[Right].F))
					{
						Child = Right;
					}
					if (!(Heap[Child].F < Heap[Index].F))
					{
						break;
					}
					Heap.Swap(Index, Child);
					Index = Child;
				}
			}
			return Top;
		}
	}

	// Returns the number of heap pops, which includes entries that are skipped. If the target is
	// not popped, the path leads to the closed tile with the lowest H; if none came closer than
	// the start, OutResult stays at its defaults.
	int32 MapTileSearch(const FGX_GridTilePartPath& GridTilePartPath, FGX_TilePathResult& OutResult, const FKestruneTile& StartTile,
		const FKestruneTile& TargetTile, const FVector& StartLocation, const FVector& TargetLocation,
		const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, int32 TileSize, const FKestruneMoveRequest& MoveRequest,
		const NavGridPathPlanner::FTileSearchSettings& Settings)
	{
		OutResult = FGX_TilePathResult();
		const float TotalHeightDifference = float(FMath::Abs(TargetLocation.Z - StartLocation.Z));
		TMap<FTilePartRef, FKestruneNode> AllNodes;
		TArray<FOpenNode> OpenList;
		TSet<FTilePartRef> ClosedSet;

		FVector ActualStart = StartLocation;
		if (StartGridTilePart.IsValid())
		{
			const FKestrunePathTileData* StartData = StartGridTilePart->GetPathTileData(StartTile);
			if (StartData != nullptr && !StartData->GetImpactPointLocations().IsEmpty())
			{
				ActualStart = StartData->GetImpactPointLocations()[0];
			}
		}
		const auto Heuristic = [&](const FVector& From) {
			return float(NavGridPathPlanner::CalculateHeuristic(From, TargetLocation, TotalHeightDifference, Settings.MinVerticalFactor,
				Settings.MinZDistanceToAcknowledge, Settings.Use2DHeuristics));
		};

		const FTilePartRef StartKey(StartTile, StartGridTilePart);
		{
			FKestruneNode& StartNode = AllNodes.Add(StartKey, FKestruneNode());
			StartNode.Tile = StartTile;
			StartNode.GCost = 0.f;
			StartNode.HCost = Heuristic(ActualStart);
			StartNode.ExactPosition = ActualStart;
			Push(OpenList, FOpenNode(StartKey, StartNode.HCost));
		}
		float BestH = AllNodes.FindChecked(StartKey).HCost;
		TOptional<FTilePartRef> EndKey;
		const float Greediness = MoveRequest.TilePathfindingGreediness;
		const float TileSizeF = float(TileSize);

		int32 Pops = 0;
		while (Pops < Settings.MaxAStarLoops && !OpenList.IsEmpty())
		{
			const FOpenNode Entry = Pop(OpenList);
			++Pops;
			// G and H are copied below because adding neighbours to AllNodes may move its nodes
			// and leave this reference dangling.
			const FKestruneNode& CurrentNode = AllNodes.FindChecked(Entry.Node);
			const float CurrentG = CurrentNode.GCost;
			const float CurrentH = CurrentNode.HCost;

			TSharedPtr<FKestruneGridTilePart> CurrentPart = Entry.Node.GridTilePart;
			const FKestrunePathTileData* PathData = CurrentPart.IsValid() ? CurrentPart->GetPathTileData(Entry.Node.Tile) : nullptr;
			// From here on CurrentPart may differ from the part in the entry, and neighbours are
			// keyed with CurrentPart. An entry without path data is dropped before it is closed.
			NavGridPathPlanner::ReEvaluatePathTileMapPointer(CurrentPart, PathData, GridTilePartPath, Entry.Node.Tile);
			if (PathData == nullptr)
			{
				continue;
			}
			// Nodes are not updated inside the heap; a cheaper way pushes the tile again. The
			// cheaper entry is popped first and closes the tile, and this check drops the older
			// ones.
			bool bAlreadyClosed = false;
			ClosedSet.Add(Entry.Node, &bAlreadyClosed);
			if (bAlreadyClosed)
			{
				continue;
			}
			if (Entry.Node.Tile == TargetTile)
			{
				EndKey = Entry.Node;
				break;
			}
			if (CurrentH < BestH && !(Entry.Node.Tile == StartTile))
			{
				BestH = CurrentH;
				EndKey = Entry.Node;
			}
			for (const auto& Neighbor : PathData->Connections)
			{
				const FTilePartRef NeighborKey(Neighbor.Key, CurrentPart);
				if (ClosedSet.Contains(NeighborKey))
				{
					continue;
				}
				const float NeighborH = Heuristic(PathPlan::TileCenter(Neighbor.Key, TileSize));
				FKestruneNode* NeighborNode = AllNodes.Find(NeighborKey);
				if (NeighborNode == nullptr)
				{
					NeighborNode = &AllNodes.Add(NeighborKey, FKestruneNode());
					NeighborNode->Tile = Neighbor.Key;
					NeighborNode->HCost = NeighborH;
				}
				for (const FKestrunePathConnection& Connection : Neighbor.Value)
				{
					// Equals CurrentG + (1 - Greediness) * step, so greediness discounts only the
					// new step. With G 4, connection cost 1, distance 100, tile size 100 and
					// greediness 0.5 this is 0.5 * 6 + 2 = 5. At greediness 1 steps are free.
					// TileSize must not be 0.
					const float NewG = (1.f - Greediness) * (CurrentG + Connection.ConnectionCost + Connection.ConnectionDistance / TileSizeF)
						+ CurrentG * Greediness;
					if (NewG < NeighborNode->GCost)
					{
						NeighborNode->GCost = NewG;
						NeighborNode->HCost = NeighborH;
						NeighborNode->CameFrom = Entry.Node;
						NeighborNode->ExactPosition = Connection.ConnectingPoint;
						Push(OpenList, FOpenNode(NeighborKey, NeighborH + NewG));
					}
				}
			}
		}

		if (!EndKey.IsSet())
		{
			return Pops;
		}
		OutResult.StartTile = StartTile;
		OutResult.TargetTile = TargetTile;
		OutResult.ReachedTile = EndKey->Tile;
		if (Settings.PopulateClosedSet)
		{
			for (const FTilePartRef& Key : ClosedSet)
			{
				OutResult.ClosedSet.Add(Key.Tile);
			}
		}
		OutResult.TilePath = FGX_TilePath(TileSize);
		NavGridPathPlanner::ReconstructTilePath(OutResult.TilePath, AllNodes, StartKey, EndKey.GetValue(), Settings.PathDirectionDegreeSensitivity);
		// TargetTile stays the requested tile even on a partial path; ReachedTile and
		// IsCompletePath tell where it really ends.
		OutResult.TilePath.TargetTile = TargetTile;
		OutResult.IsCompletePath = EndKey->Tile == TargetTile;
		return Pops;
	}

	// Parts in OpenSet must already have a node in AllNodes, since FindChecked looks them up. On
	// success the end part becomes the one that holds the target tile, which need not be the one
	// passed in; on failure it is left as it was.
	bool MapPartSearch(FGX_GridTilePathResult& OutResult, int32 TileSize, const FKestruneTile& TargetTile,
		TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneGridNode>& AllNodes, TSet<TSharedPtr<FKestruneGridTilePart>>& OpenSet,
		TSet<TSharedPtr<FKestruneGridTilePart>>& ClosedSet, TSharedPtr<FKestruneGridTilePart>& InOutEndGridTilePart,
		FKestruneTile& OutReachedTile, float Greediness)
	{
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
			// Current has left the open set before this check, so a null part cannot come up again
			// and keep the loop going.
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

			// Copied rather than referenced, because AllNodes may grow in the loop below.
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
						MakeNode(Neighbor->GetCenterTile(), Neighbor, std::numeric_limits<float>::max(), H));
				}
				const int32 Step = SkarnNavGrid::CalculateTileDistance(Current->GetCenterTile(), Neighbor->GetCenterTile(), TileSize);
				// The sum and the discounted result are both cut to whole numbers. A step of 141
				// from G 0 with greediness 0.5 gives 141 - 70.5 = 70.5, so 70. Unlike in
				// MapTileSearch, the discount covers the cost so far too.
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

	void MapGridPath(FGX_GridTilePathResult& OutResult, const TSet<TSharedPtr<FKestruneGridTilePart>>& IslandGridTileParts,
		const TSharedPtr<const NavGridPathPlanner::FGridTilesToGridTileParts>& GridMap, int32 TileSize, float Greediness,
		const TOptional<FGridTilePartAndTile>& Start, const TOptional<FGridTilePartAndTile>& Target)
	{
		// Returns before anything is written, so OutResult keeps what the caller had in it.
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
		const double StartH = (PathPlan::TileCenter(StartTile, TileSize) - PathPlan::TileCenter(TargetTile, TileSize)).Size();
		AllNodes.Add(StartPart, MakeNode(StartTile, StartPart, 0.f, float(int32(std::floor(StartH + 0.5)))));

		bool bReached = false;
		FKestruneTile ReachedTile(0, 0, 0);
		if (StartPart.IsValid() && StartPart.Get() == TargetPart.Get() && StartPart->IsPathTile(TargetTile))
		{
			// Replaces the start node so that both its border tiles are the target tile; no search
			// runs and nothing is marked as visited.
			AllNodes.Add(StartPart, MakeNode(TargetTile, StartPart, 0.f, 0.f));
			bReached = true;
			ReachedTile = TargetTile;
		}
		else
		{
			OpenSet.Add(StartPart);
			bReached = MapPartSearch(OutResult, TileSize, TargetTile, AllNodes, OpenSet, ClosedSet, TargetPart, ReachedTile, Greediness);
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
			NavGridPathPlanner::RetracePath(OutResult.TilePath, AllNodes, StartPart, TargetPart);
			OutResult.IsCompletePath = ReachedTile == TargetTile;
			// A target part that was never met has no node, and ReachedTile is then left
			// unchanged.
			if (const FKestruneGridNode* TargetNode = AllNodes.Find(TargetPart))
			{
				OutResult.ReachedTile = TargetNode->Tile.OuterBorderTile;
			}
		}
	}
}
