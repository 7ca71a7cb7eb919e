#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridSurfaces.h"

#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Physics/HitResult.h"

#include <cmath>

namespace SkarnNavGrid
{
	namespace
	{
		FTraceShapeArgs TileShape(const FTraceProfile& Profile, int32 TileSize)
		{
			const float Half = float(TileSize) / 2.f;
			return SkarnTrace::MakeShape(Profile.ShapeType, Half, Half);
		}
	}

	void IdentifyTileCollisionPoints(FKestruneTileData& OutRecord, TArray<FHitResult>& OutHits, const FKestruneTile& FromTile,
		const FKestruneTile& ToTile, int32 TileSize, const FTraceProfile& Profile)
	{
		OutRecord = FKestruneTileData();
		const double Half = double(TileSize) / 2.0;
		const FVector Start = GetTileCenter(FromTile, TileSize);
		FVector End = GetTileCenter(ToTile, TileSize);
		if (FromTile == ToTile)
		{
			End.Z -= 1.0;
		}
		const FVector Direction = GetDirection(Start, End);
		const FVector TraceEnd = End + Direction * Half;
		SkarnTrace::DoSweepTrace(OutHits, Start, TraceEnd, Profile, TileShape(Profile, TileSize));
		// A trace that starts inside geometry (the tiles around overlapping tiles may lie in solid ground)
		// reports its own start as the impact point: that is no surface, and taken for one it would join
		// the tiles inside a wall or roof with the surfaces on both of its sides.
		const auto IsSurfaceHit = [](const FHitResult& Hit) { return !Hit.bStartPenetrating; };
		if (!OutHits.ContainsByPredicate(IsSurfaceHit))
		{
			OutRecord.AddTraceResult(FromTile, ToTile, ToTile, FVector::ZeroVector, FVector::ZeroVector, EImpactPointType::NoImpactPoint,
				ETileSurfaceType::Unknown, Start, EImpactPointComplexityType::NoData);
			return;
		}
		const FVector3f Direction3f(float(Direction.X), float(Direction.Y), float(Direction.Z));
		for (const FHitResult& Hit : OutHits)
		{
			if (!IsSurfaceHit(Hit))
			{
				continue;
			}
			const FKestruneTile HitTile = UTileFunctionLibrary::GetTileByWorld(Hit.ImpactPoint, TileSize);
			const FVector3f Normal3f(float(Hit.Normal.X), float(Hit.Normal.Y), float(Hit.Normal.Z));
			const float Dot = Normal3f.X * Direction3f.X + Normal3f.Y * Direction3f.Y + Normal3f.Z * Direction3f.Z;
			EImpactPointType Type = Dot >= 0.f ? EImpactPointType::FoundImpactPointOppositeNormal : EImpactPointType::FoundImpactPoint;
			if (HitTile != ToTile)
			{
				Type = EImpactPointType::FoundImpactPointWrongTile;
			}
			OutRecord.AddTraceResult(FromTile, ToTile, HitTile, Hit.ImpactPoint, Hit.Normal, Type, ETileSurfaceType::Unknown, Start,
				EImpactPointComplexityType::NoData);
		}
	}

	void CategorizeImpactPoints(FTileDataMap& OutMap, const FKestruneTile& FromTile, const FKestruneTile& ToTile, int32 TileSize,
		const FTraceProfile& Profile)
	{
		FKestruneTileData Record;
		TArray<FHitResult> Hits;
		IdentifyTileCollisionPoints(Record, Hits, FromTile, ToTile, TileSize, Profile);
		for (int32 I = 0; I < Record.Num(); ++I)
		{
			OutMap.FindOrAdd(Record.TraceHitTiles[I])
				.AddTraceResult(Record.TraceFromTiles[I], Record.TraceToTiles[I], Record.TraceHitTiles[I], Record.ImpactPoints[I],
					Record.ImpactNormals[I], Record.ImpactPointTypes[I], ETileSurfaceType::Unknown, Record.TracedFromPoints[I],
					EImpactPointComplexityType::NoData);
		}
	}

	void TraceForSurfacesFromNeighborTiles(FTileDataMap& OutMap, const TSet<FKestruneTile>& Excluded, const FTileDataMap& InMap,
		int32 TileSize, const FTraceProfile& Profile)
	{
		for (const auto& Pair : InMap)
		{
			for (const FKestruneTile& From : Pair.Value.TraceFromTiles)
			{
				if (!Excluded.Contains(From))
				{
					CategorizeImpactPoints(OutMap, From, Pair.Key, TileSize, Profile);
				}
			}
		}
	}

	void AnalyzeNeighboringTilesConnectivity(FTileDataMap& OutMap, const TSet<FKestruneOctreeGrid>& DeepestLevel,
		const FNavGenerationData& Data, const FVector& Origin)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::AnalyzeNeighboringTilesConnectivity");
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		const UNavGenerationDataTraceProfiles& Profiles = *Data.TraceProfiles;
		TSet<FKestruneTile> Blocked;
		for (const FKestruneOctreeGrid& Cell : DeepestLevel)
		{
			if (!Cell.IsFree())
			{
				Blocked.Add(Cell.OctreeTile.Tile);
			}
		}
		const FTraceShapeArgs OverlapShape = TileShape(Profiles.OctreeOverlapProfile, Data.TileSize);
		TArray<FKestruneTile> Neighbours;
		for (const FKestruneTile& Tile : Blocked)
		{
			Tile.GetSimpleNeighbours(Neighbours);
			for (const FKestruneTile& Neighbour : Neighbours)
			{
				if (Blocked.Contains(Neighbour))
				{
					continue;
				}
				if (!UTileFunctionLibrary::IsTileInsideGridTile(Neighbour, Origin, Data.GridSize, Data.TileSize))
				{
					TArray<FOverlapResult> Overlaps;
					const FVector Center = GetTileCenter(Neighbour, Data.TileSize);
					SkarnTrace::DoOverlappingTest(Overlaps, Center, Profiles.OctreeOverlapProfile, OverlapShape);
					if (!Overlaps.IsEmpty())
					{
						OutMap.FindOrAdd(Tile).AddTraceResult(Neighbour, Tile, Neighbour, FVector::ZeroVector, FVector::ZeroVector,
							EImpactPointType::IsOverlappingOutsideGrid, ETileSurfaceType::Unknown, Center, EImpactPointComplexityType::NoData);
						continue;
					}
				}
				CategorizeImpactPoints(OutMap, Neighbour, Tile, Data.TileSize, Profiles.NeighborTraceProfile);
			}
		}
	}

	void SortImpactPointTilesAndNeighbors(FTileDataMap& OutMap, TArray<FKestruneTile>& OutNoSurfaceTiles,
		TSet<FKestruneTile>& OutOverlappingTiles, TArray<FKestruneTile>& OutOppositeNormalTiles, const FTileDataMap& Connectivity,
		const FNavGenerationData& Data, const FVector& Origin)
	{
		OutMap.Reserve(Connectivity.Num());
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		const FTraceProfile& Profile = Data.TraceProfiles->NeighborTraceProfile;
		// The re-test asks whether the tile itself holds geometry. A line has no volume to test with, so a
		// line profile tests the tile's box (half a tile each way, as every shape of these passes). The
		// profile stays a line: with a box or sphere the traces of passes 0 and 1 would sweep a whole
		// tile's width and stop at the edges of the next column (a floor beside a step or a stair would
		// lose its surface), and with a line re-tested as a line no neighbour would ever count as
		// overlapping, so the tiles just outside the partition would never be traced.
		FTraceShapeArgs Shape = TileShape(Profile, Data.TileSize);
		if (Shape.CollisionShapeType == ETraceShape::Line)
		{
			Shape.CollisionShapeType = ETraceShape::Box;
		}
		for (const auto& Pair : Connectivity)
		{
			if (!UTileFunctionLibrary::IsTileInsideGridTile(Pair.Key, Origin, Data.GridSize, Data.TileSize))
			{
				continue;
			}
			const FKestruneTileData& Record = Pair.Value;
			for (int32 I = 0; I < Record.Num(); ++I)
			{
				const EImpactPointType Type = Record.ImpactPointTypes[I];
				const FKestruneTile& From = Record.TraceFromTiles[I];
				if (Type == EImpactPointType::IsOverlapping || Type == EImpactPointType::IsOverlappingOutsideGrid)
				{
					TArray<FOverlapResult> Overlaps;
					SkarnTrace::DoOverlappingTest(Overlaps, GetTileCenter(From, Data.TileSize), Profile, Shape);
					if (!Overlaps.IsEmpty())
					{
						OutOverlappingTiles.Add(From);
						continue;
					}
				}
				if (Type == EImpactPointType::NoImpactPoint)
				{
					OutNoSurfaceTiles.Add(Record.TraceHitTiles[I]);
				}
				else if (Type == EImpactPointType::FoundImpactPointOppositeNormal)
				{
					OutOppositeNormalTiles.Add(Record.TraceHitTiles[I]);
				}
				else
				{
					OutMap.FindOrAdd(Pair.Key).TraceFromTiles.Add(From);
				}
			}
		}
		OutNoSurfaceTiles.RemoveAll([&OutMap](const FKestruneTile& Tile) { return OutMap.Contains(Tile); });
	}

	void FilterInvalidNeighborGridTiles(FTileDataMap& OutMap, const FTileDataMap& InMap, const FKestruneTile& GridTile,
		const TSet<FKestruneTile>& SurfaceTiles, const FNavGenerationData& Data)
	{
		TSet<FKestruneTile> Border;
		CollectOwnBorderTiles(Border, SurfaceTiles, GridTile, Data);
		const FVector GridCenter = UTileFunctionLibrary::GetWorldByGridTile(GridTile, Data.GridSize, Data.TileSize, true);
		TArray<FKestruneTile> Neighbours;
		for (const auto& Pair : InMap)
		{
			if (UTileFunctionLibrary::IsTileInsideGridTile(Pair.Key, GridCenter, Data.GridSize, Data.TileSize))
			{
				continue;
			}
			Pair.Key.GetAllNeighboursExcludingCorners(Neighbours);
			if (Neighbours.ContainsByPredicate([&Border](const FKestruneTile& Tile) { return Border.Contains(Tile); }))
			{
				OutMap.Add(Pair.Key, Pair.Value);
			}
		}
	}
}
