// The tile-level A* search of one grid tile part of a plan's grid-tile-part path, its heuristic, the
// walk back along the predecessors and the optional thinning of the path.
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"

#include <cmath>
#include <limits>

namespace
{
	// The open list: a binary min-heap on F over an array. Push appends and sifts up; pop takes the root,
	// moves the last entry to the root and sifts down (on equal children the right one is taken).
	void HeapPush(TArray<FOpenNode>& Heap, FOpenNode&& Node)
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

	FOpenNode HeapPop(TArray<FOpenNode>& Heap)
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

	// Stops a named timer when it goes out of scope.
	struct FScopedNamedTimer
	{
		FName Name;
		explicit FScopedNamedTimer(const TCHAR* InName) : Name(InName) { UKestrunePerformanceFunctionLibrary::StartTimer(Name); }
		~FScopedNamedTimer() { UKestrunePerformanceFunctionLibrary::StopTimer(Name); }
	};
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
		FScopedNamedTimer Timer(TEXT("FindPath"));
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
	const FTileSearchSettings& Settings)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavGridPathPlanner::FindPath");
	OutResult = FGX_TilePathResult();
	const float TotalHeightDifference = float(FMath::Abs(TargetLocation.Z - StartLocation.Z));

	TMap<FTilePartRef, FKestruneNode> AllNodes;
	TArray<FOpenNode> OpenList;
	TSet<FTilePartRef> ClosedSet;
	if (Settings.PreallocateEstimations)
	{
		int32 Estimate = 0;
		for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartPath.GridTileParts)
		{
			Estimate += Part.IsValid() ? Part->GetPathTiles().Num() : 0;
		}
		AllNodes.Reserve(Estimate);
		OpenList.Reserve(Estimate);
		ClosedSet.Reserve(Estimate);
	}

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
		return float(CalculateHeuristic(From, TargetLocation, TotalHeightDifference, Settings.MinVerticalFactor,
			Settings.MinZDistanceToAcknowledge, Settings.Use2DHeuristics));
	};

	const FTilePartRef StartKey(StartTile, StartGridTilePart);
	{
		FKestruneNode& StartNode = AllNodes.Add(StartKey, FKestruneNode());
		StartNode.Tile = StartTile;
		StartNode.GCost = 0.f;
		StartNode.HCost = Heuristic(ActualStart);
		StartNode.ExactPosition = ActualStart;
		HeapPush(OpenList, FOpenNode(StartKey, StartNode.HCost));
	}
	float BestH = AllNodes.FindChecked(StartKey).HCost;
	TOptional<FTilePartRef> EndKey;
	const float Greediness = MoveRequest.TilePathfindingGreediness;
	const float TileSizeF = float(TileSize);

	int32 Pops = 0;
	{
		FScopedNamedTimer LoopTimer(TEXT("FindPath::A* Search Loop"));
		while (Pops < Settings.MaxAStarLoops && !OpenList.IsEmpty())
		{
			const FOpenNode Entry = HeapPop(OpenList);
			++Pops;
			const FKestruneNode* CurrentNodePtr = AllNodes.Find(Entry.Node);
			check(CurrentNodePtr != nullptr);
			const float CurrentG = CurrentNodePtr->GCost;
			const float CurrentH = CurrentNodePtr->HCost;

			TSharedPtr<FKestruneGridTilePart> CurrentPart = Entry.Node.GridTilePart;
			const FKestrunePathTileData* PathData = CurrentPart.IsValid() ? CurrentPart->GetPathTileData(Entry.Node.Tile) : nullptr;
			ReEvaluatePathTileMapPointer(CurrentPart, PathData, GridTilePartPath, Entry.Node.Tile);
			if (PathData == nullptr)
			{
				continue;
			}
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
					const float NewG = (1.f - Greediness) * (CurrentG + Connection.ConnectionCost + Connection.ConnectionDistance / TileSizeF)
						+ CurrentG * Greediness;
					if (NewG < NeighborNode->GCost)
					{
						NeighborNode->GCost = NewG;
						NeighborNode->HCost = NeighborH;
						NeighborNode->CameFrom = Entry.Node;
						NeighborNode->ExactPosition = Connection.ConnectingPoint;
						HeapPush(OpenList, FOpenNode(NeighborKey, NeighborH + NewG));
					}
				}
			}
		}
	}

	if (!EndKey.IsSet())
	{
		return Pops;
	}
	{
		FScopedNamedTimer ReconstructionTimer(TEXT("FindPath::Path Reconstruction"));
		OutResult.IsCompletePath = false;
		OutResult.StartTile = StartTile;
		OutResult.TargetTile = TargetTile;
		OutResult.ReachedTile = EndKey->Tile;
		if (Settings.PopulateClosedSet)
		{
			OutResult.ClosedSet.Reserve(ClosedSet.Num());
			for (const FTilePartRef& Key : ClosedSet)
			{
				OutResult.ClosedSet.Add(Key.Tile);
			}
		}
		OutResult.TilePath = FGX_TilePath(TileSize);
		ReconstructTilePath(OutResult.TilePath, AllNodes, StartKey, EndKey.GetValue(), Settings.PathDirectionDegreeSensitivity);
		OutResult.TilePath.TargetTile = TargetTile;
		OutResult.IsCompletePath = EndKey->Tile == TargetTile;
	}
	{
		FScopedNamedTimer PostTimer(TEXT("FindPath:: Optional Post-Processing"));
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

void NavGridPathPlanner::ReEvaluatePathTileMapPointer(TSharedPtr<FKestruneGridTilePart>& InOutGridTilePart,
	const FKestrunePathTileData*& InOutPathTileData, const FGX_GridTilePartPath& GridTilePartPath, const FKestruneTile& Tile)
{
	if (InOutPathTileData != nullptr && !InOutPathTileData->IsBorderTile)
	{
		return;
	}
	FScopedNamedTimer Timer(TEXT("ReEvaluatePathTileMapPointer"));
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartPath.GridTileParts)
	{
		if (!Part.IsValid())
		{
			continue;
		}
		const FKestrunePathTileData* Data = Part->GetPathTileData(Tile);
		if (Data != nullptr && (!Data->IsBorderTile || InOutPathTileData == nullptr))
		{
			InOutGridTilePart = Part;
			InOutPathTileData = Data;
			return;
		}
	}
}

void NavGridPathPlanner::ReconstructTilePath(FGX_TilePath& OutTilePath, const TMap<FTilePartRef, FKestruneNode>& AllNodes,
	const FTilePartRef& StartKey, const FTilePartRef& EndKey, float PathDirectionDegreeSensitivity)
{
	const bool bMerge = PathDirectionDegreeSensitivity > 0.f;
	const double Threshold = std::cos(FMath::DegreesToRadians(double(PathDirectionDegreeSensitivity)));
	bool bInsertedAny = false;
	FVector LastDirection = FVector::ZeroVector;
	FTilePartRef Current = EndKey;
	// A chain can never be longer than the number of nodes; a longer walk means a broken chain.
	int32 Guard = AllNodes.Num() + 1;
	while (!(Current == StartKey) && Guard-- > 0)
	{
		const FKestruneNode& Node = AllNodes.FindChecked(Current);
		const FKestruneNode& Previous = AllNodes.FindChecked(Node.CameFrom);
		const FVector Direction = (Previous.ExactPosition - Node.ExactPosition).GetSafeNormal();
		if (!(bMerge && bInsertedAny && (Direction | LastDirection) >= Threshold))
		{
			OutTilePath.Insert(Node.Tile, Node.ExactPosition);
			LastDirection = Direction;
			bInsertedAny = true;
		}
		Current = Node.CameFrom;
	}
	const FKestruneNode& Start = AllNodes.FindChecked(StartKey);
	OutTilePath.Insert(Start.Tile, Start.ExactPosition);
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
