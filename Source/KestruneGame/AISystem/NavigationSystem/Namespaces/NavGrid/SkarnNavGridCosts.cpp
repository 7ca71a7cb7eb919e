/*
 * Prices a path tile by adding the cost of its dominant surface type, amounts for border and
 * climbable tiles, and a cost looked up by how many horizontal directions its connections cover.
 * ComputeTileCost does the sum; the other functions reduce the tile's surfaces and connections to
 * the keys for its config lookups.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridCosts.h"

#include "KestruneGame/AISystem/NavigationSystem/Data/NavCostConfig.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"

namespace SkarnNavGrid
{
	ETileSurfaceType GetDominantSurfaceType(const TArray<ETileSurfaceType>& SurfaceTypes)
	{
		if (SurfaceTypes.IsEmpty())
		{
			return ETileSurfaceType::Walkable;
		}
		// Types in the order of their first occurrence, with their counts.
		TArray<ETileSurfaceType> Order;
		TArray<int32> Counts;
		for (const ETileSurfaceType SurfaceType : SurfaceTypes)
		{
			const int32 Index = Order.Find(SurfaceType);
			if (Index == INDEX_NONE)
			{
				Order.Add(SurfaceType);
				Counts.Add(1);
			}
			else
			{
				++Counts[Index];
			}
		}
		ETileSurfaceType Best = Order[0];
		int32 BestCount = 0;
		for (int32 Index = 0; Index < Order.Num(); ++Index)
		{
			// The strict comparison lets the type seen first win a tie: A, B, B, A gives A.
			if (Counts[Index] > BestCount)
			{
				Best = Order[Index];
				BestCount = Counts[Index];
			}
		}
		return Best;
	}

	int32 CountHorizontalDirections(const TArray<ETileDirection>& Directions)
	{
		// One bit per horizontal class, indexed by the offset's (X, Y) in a 3 x 3 square.
		uint32 Classes = 0;
		for (const ETileDirection Direction : Directions)
		{
			const FKestruneTile Offset = GetDirectionOffset(Direction);
			if (Offset.X == 0 && Offset.Y == 0)
			{
				continue;
			}
			// Offset (1, 0) sets bit 2 * 3 + 1 = 7. Directions sharing X and Y set the same bit
			// and so count once.
			Classes |= 1u << ((Offset.X + 1) * 3 + (Offset.Y + 1));
		}
		return __builtin_popcount(Classes);
	}

	int32 GetNumberOfDirections(const FKestrunePathTileData& PathTileData)
	{
		TArray<ETileDirection> Directions;
		for (const auto& Pair : PathTileData.Connections)
		{
			Directions.AddUnique(GetTileDirectionBetween(PathTileData.Tile, Pair.Key));
		}
		return CountHorizontalDirections(Directions);
	}

	float ComputeTileCost(const FKestrunePathTileData& PathTileData, const FNavCostConfig& CostConfig)
	{
		const ETileSurfaceType Dominant = GetDominantSurfaceType(PathTileData.GetSurfaceTypes());
		const float* SurfaceCost = CostConfig.SurfaceBaseCosts.Find(Dominant);
		float Cost = SurfaceCost != nullptr ? *SurfaceCost : CostConfig.DefaultSurfaceCost;
		if (PathTileData.IsBorderTile)
		{
			Cost += CostConfig.BorderTileCost;
		}
		if (PathTileData.IsClimbable)
		{
			Cost += CostConfig.ClimbableTileCost;
		}
		const float* DirectionCost = CostConfig.DirectionCosts.Find(GetNumberOfDirections(PathTileData));
		// A direction count without an entry, which can include 0 for a tile without connections,
		// takes MissingDirectionCost.
		Cost += DirectionCost != nullptr ? *DirectionCost : MissingDirectionCost;
		return Cost;
	}
}
