/*
 * Turns raw surface hits of tiles into places where a character capsule can stand, working on maps
 * from tile to trace results. Nearby hits are merged first, then classified by slope, then tested
 * with a capsule overlap, and finally the doubtful walkable ones are searched for a free spot.
 * Each stage reads the map of the stage before and writes its own, except the classification,
 * which edits its map in place. Surfaces marked Unknown are the link between stages: merging and
 * the spot search write them, and AnalyzeTileSurfaceTypes has to run afterwards to resolve them.
 */
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridSurfaces.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"

#include <cmath>

namespace SkarnNavGrid
{
	namespace
	{
		// One cluster of similar hits within a tile. Points and normals are kept as sums with a
		// count, so the mean can be taken at any moment; the remaining fields come from the hit
		// that opened the group and are not averaged.
		struct FMergeGroup
		{
			FVector PointSum = FVector::ZeroVector;
			FVector NormalSum = FVector::ZeroVector;
			FVector TracedFrom = FVector::ZeroVector;
			FKestruneTile From;
			FKestruneTile To;
			FKestruneTile Hit;
			// Wide enough for any number of results of one tile.
			int32 Count = 0;
			EImpactPointType Type = EImpactPointType::NotSet;
			EImpactPointComplexityType Complexity = EImpactPointComplexityType::NoData;
		};

		void CopyResult(FKestruneTileData& Out, const FKestruneTileData& In, int32 I, EImpactPointType Type, ETileSurfaceType Surface,
			const FVector& TracedFrom, EImpactPointComplexityType Complexity)
		{
			Out.AddTraceResult(In.TraceFromTiles[I], In.TraceToTiles[I], In.TraceHitTiles[I], In.ImpactPoints[I], In.ImpactNormals[I], Type,
				Surface, TracedFrom, Complexity);
		}
	}

	// Greedy clustering in the order of the results: a hit joins the first group whose current
	// mean is near enough and points a similar way, otherwise it opens a new one. The mean moves
	// as hits join, so order matters. With a tolerance of 10 and equal normals, hits at x = 0, 8,
	// 13 form one group (means 0, 4, 7), but 13, 0, 8 form two, since 0 is too far from 13 and 8
	// then joins 13.
	void CombineSimilarImpactPointResults(FTileDataMap& OutMap, const FTileDataMap& InMap, const FNavGenerationData& Data)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::CombineSimilarImpactPointResults");
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		const float Tolerance = Data.TraceProfiles->MergeImpactPointsTolerance;
		// Squared once here so that the comparison in the inner loop needs no square root.
		const double DistanceSquared = double(Tolerance * Tolerance);
		const float NormalTolerance = Data.TraceProfiles->MergeNormalsTolerance;
		TArray<FMergeGroup> Groups;
		for (const auto& Pair : InMap)
		{
			const FKestruneTileData& Record = Pair.Value;
			// Reset keeps the allocation for the next tile, and the reservation covers the worst
			// case of one group per hit.
			Groups.Reset();
			Groups.Reserve(Record.Num());
			for (int32 I = 0; I < Record.Num(); ++I)
			{
				// A trace that hit nothing has no surface to merge. A tile with only such results
				// ends up without groups and is absent from OutMap.
				if (Record.ImpactPointTypes[I] == EImpactPointType::NoImpactPoint)
				{
					continue;
				}
				const FVector& Point = Record.ImpactPoints[I];
				const FVector& Normal = Record.ImpactNormals[I];
				FMergeGroup* Found = nullptr;
				for (FMergeGroup& Group : Groups)
				{
					const FVector Mean = Group.PointSum / double(Group.Count);
					const FVector MeanNormal = Group.NormalSum / double(Group.Count);
					const float Dot = float(MeanNormal.X) * float(Normal.X) + float(MeanNormal.Y) * float(Normal.Y) + float(MeanNormal.Z) * float(Normal.Z);
					if ((Mean - Point).SizeSquared() <= DistanceSquared && Dot >= NormalTolerance)
					{
						Found = &Group;
						break;
					}
				}
				if (Found != nullptr)
				{
					Found->PointSum += Point;
					Found->NormalSum += Normal;
					++Found->Count;
					continue;
				}
				FMergeGroup& Group = Groups.AddDefaulted_GetRef();
				Group.PointSum = Point;
				Group.NormalSum = Normal;
				Group.Count = 1;
				Group.TracedFrom = Record.TracedFromPoints[I];
				Group.From = Record.TraceFromTiles[I];
				Group.To = Record.TraceToTiles[I];
				Group.Hit = Record.TraceHitTiles[I];
				Group.Type = Record.ImpactPointTypes[I];
				Group.Complexity = Record.ImpactPointComplexityType[I];
			}
			// A tile already in OutMap keeps its earlier record, so OutMap should be empty for a
			// fresh result.
			if (Groups.IsEmpty() || OutMap.Contains(Pair.Key))
			{
				continue;
			}
			FKestruneTileData Merged;
			for (const FMergeGroup& Group : Groups)
			{
				// The mean of differing unit normals is shorter than one, so it is turned back
				// into a direction. The surface is Unknown because the merged normal has not been
				// classified yet.
				Merged.AddTraceResult(Group.From, Group.To, Group.Hit, Group.PointSum / double(Group.Count),
					GetDirection(FVector::ZeroVector, Group.NormalSum / double(Group.Count)), Group.Type, ETileSurfaceType::Unknown, Group.TracedFrom,
					Group.Complexity);
			}
			OutMap.Add(Pair.Key, std::move(Merged));
		}
	}

	// Uses the angle in degrees between the normal and straight up. With limits of 45 and 120, a
	// floor (0, 0, 1) gives 0 and is Walkable, a wall (1, 0, 0) gives 90 and is Climbable, and a
	// ceiling (0, 0, -1) gives 180 and is Hangable.
	ETileSurfaceType ClassifySurface(const FVector& Normal, const FNavGenerationData& Data)
	{
		// A dot product a rounding step outside [-1, 1] is the nearest valid angle, not an unclassified one.
		const float Dot = FMath::Clamp(float(FVector::UpVector | Normal), -1.f, 1.f);
		const float Angle = std::acos(Dot) * 57.2957763671875f;
		if (Angle <= Data.MaxWalkableSlopeAngle)
		{
			return ETileSurfaceType::Walkable;
		}
		if (Angle < Data.MaxHangingAngle)
		{
			return ETileSurfaceType::Climbable;
		}
		if (Angle > Data.MaxHangingAngle)
		{
			return ETileSurfaceType::Hangable;
		}
		return ETileSurfaceType::Unknown;
	}

	// Surfaces that already have a class are left alone, so a second run only touches results that
	// were written as Unknown in between.
	void AnalyzeTileSurfaceTypes(FTileDataMap& Map, const FNavGenerationData& Data)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::AnalyzeTileSurfaceTypes");
		for (auto& Pair : Map)
		{
			FKestruneTileData& Record = Pair.Value;
			for (int32 I = 0; I < Record.Num(); ++I)
			{
				if (Record.SurfaceTypes[I] == ETileSurfaceType::Unknown)
				{
					Record.SetSurfaceType(ClassifySurface(Record.ImpactNormals[I], Data), I);
				}
			}
		}
	}

	// Appends one result to OutRecord for each result of InRecord, in the same order. Only
	// walkable surfaces are tested against the world; climbable ones are accepted as found points,
	// and the rest are copied as they are.
	void DoStandingOverlapTest(FKestruneTileData& OutRecord, const FKestruneTileData& InRecord, float HalfHeight, const FTraceProfile& Profile,
		const FTraceShapeArgs& Shape)
	{
		for (int32 I = 0; I < InRecord.Num(); ++I)
		{
			const ETileSurfaceType Surface = InRecord.SurfaceTypes[I];
			ensureMsgf(Surface != ETileSurfaceType::Unknown, TEXT("UKestruneNavGrid::EvaluateWalkingImpactPoints:: A surface that is unknown slipped through"));
			if (Surface == ETileSurfaceType::Climbable)
			{
				CopyResult(OutRecord, InRecord, I, EImpactPointType::FoundImpactPoint, Surface, InRecord.TracedFromPoints[I],
					EImpactPointComplexityType::NoOverlap);
			}
			else if (Surface == ETileSurfaceType::Walkable)
			{
				TArray<FOverlapResult> Overlaps;
				// The shape's centre is raised by its half height plus one unit, so that a capsule
				// on flat ground does not report the floor it stands on. With a half height of 88
				// the centre is 89 above the impact point and the bottom 1 above it.
				const FVector Location = InRecord.ImpactPoints[I] + FVector(0.0, 0.0, double(HalfHeight) + 1.0);
				SkarnTrace::DoOverlappingTest(Overlaps, Location, Profile, Shape);
				const bool bOverlaps = !Overlaps.IsEmpty();
				// Without an overlap the old type survives, so an opposite-normal hit still
				// reaches the spot search of the trace stage. The impact point replaces the trace
				// start here.
				CopyResult(OutRecord, InRecord, I, bOverlaps ? EImpactPointType::IsOverlapping : InRecord.ImpactPointTypes[I], Surface,
					InRecord.ImpactPoints[I], bOverlaps ? EImpactPointComplexityType::Overlap : EImpactPointComplexityType::NoOverlap);
			}
			else
			{
				CopyResult(OutRecord, InRecord, I, InRecord.ImpactPointTypes[I], Surface, InRecord.TracedFromPoints[I],
					InRecord.ImpactPointComplexityType[I]);
			}
		}
	}

	void EvaluateStandingImpactPointsByOverlap(FTileDataMap& OutMap, const FTileDataMap& InMap, const FNavGenerationData& Data)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::EvaluateStandingImpactPointsByOverlap");
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		OutMap.Reserve(InMap.Num());
		const FTraceProfile& Profile = Data.TraceProfiles->CharacterCapsuleOverlapProfile;
		const float Radius = Data.GetRadius(true);
		const float HalfHeight = Data.GetHalfHeight(true);
		// A half height of -1 means there is none to use, and the radius takes its place in the
		// shape.
		const FTraceShapeArgs Shape = SkarnTrace::MakeShape(Profile.ShapeType, Radius, HalfHeight == -1.f ? Radius : HalfHeight);
		for (const auto& Pair : InMap)
		{
			FKestruneTileData& Out = OutMap.Add(Pair.Key, FKestruneTileData());
			DoStandingOverlapTest(Out, Pair.Value, HalfHeight, Profile, Shape);
		}
	}

	// Only walkable results whose type is overlapping or opposite normal are searched for a
	// standing spot; the others pass through. Expects the output of
	// EvaluateStandingImpactPointsByOverlap, which sets the overlapping type.
	void EvaluateStandingImpactPointsByTraces(FTileDataMap& OutMap, const FTileDataMap& InMap, const FNavGenerationData& Data)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::EvaluateStandingImpactPointsByTraces");
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		OutMap.Reserve(InMap.Num());
		const UNavGenerationDataTraceProfiles& Profiles = *Data.TraceProfiles;
		const float Radius = Data.GetRadius(true);
		const float HalfHeight = Data.GetHalfHeight(true);
		for (const auto& Pair : InMap)
		{
			const FKestruneTileData& In = Pair.Value;
			FKestruneTileData& Out = OutMap.FindOrAdd(Pair.Key);
			for (int32 I = 0; I < In.Num(); ++I)
			{
				const EImpactPointType Type = In.ImpactPointTypes[I];
				if (In.SurfaceTypes[I] != ETileSurfaceType::Walkable)
				{
					CopyResult(Out, In, I, Type, In.SurfaceTypes[I], In.TracedFromPoints[I], In.ImpactPointComplexityType[I]);
					continue;
				}
				if (Type == EImpactPointType::FoundImpactPointOppositeNormal || Type == EImpactPointType::IsOverlapping)
				{
					FMultiTraceResults Record;
					bool bOnlyWalkable = false;
					const bool bFound = TryFindStandingSpot(Record, bOnlyWalkable, In.ImpactPoints[I], Profiles.CharacterCapsuleOverlapProfile,
						Data.MaxWalkableSlopeAngle, Data.MaxStepHeight, Profiles.CapsuleTries, Radius, HalfHeight, float(Data.TileSize));
					if (!bFound || !Record.ResultLocation.IsSet())
					{
						// The failed result stays in the record. A later classification gives it a
						// slope class from its old normal, so the IsOverlapping type is what still
						// tells that no spot was found.
						CopyResult(Out, In, I, EImpactPointType::IsOverlapping, ETileSurfaceType::Unknown, In.TracedFromPoints[I],
							EImpactPointComplexityType::Overlap);
					}
					else
					{
						// The spot may lie on a different slope than the original hit, hence
						// Unknown, to be classified again. If the search gave no normal, the
						// original one is kept.
						Out.AddTraceResult(In.TraceFromTiles[I], In.TraceToTiles[I], In.TraceHitTiles[I], Record.ResultLocation.GetValue(),
							Record.ResultNormal.Get(In.ImpactNormals[I]), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Unknown,
							In.TracedFromPoints[I], bOnlyWalkable ? EImpactPointComplexityType::NoOverlap : EImpactPointComplexityType::CorrectedOverlap);
					}
					continue;
				}
				// The check only reports; the result is still copied below as walkable.
				ensureMsgf(Type == EImpactPointType::FoundImpactPoint || Type == EImpactPointType::FoundImpactPointWrongTile,
					TEXT("%s a tile with wrong impact point slipped through"), TEXT("SkarnNavGrid::EvaluateStandingImpactPointsByTraces"));
				CopyResult(Out, In, I, Type, ETileSurfaceType::Walkable, In.TracedFromPoints[I], EImpactPointComplexityType::NoOverlap);
			}
		}
	}
}
