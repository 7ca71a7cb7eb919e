/*
 * Shows why two chosen tiles do or do not connect by looking up their data and running the grid's
 * own climb and walk tests on them. The climbing views go from two locations to two tile records,
 * pick the closest usable pair of impact points and draw a sweep between them. The walking view
 * takes its two points by index from the path tiles instead, records every step of the walk and
 * draws one of them. All inputs come in as const references, and points or shapes that a test
 * changes are local copies.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugClimbWalkViews.h"

#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Physics/HitResult.h"

#include <algorithm>
#include <limits>

namespace NavGridDebug
{
	namespace
	{
		// The climb arrow is drawn this far above the stepped points, clear of the surface.
		const FVector ClimbArrowLift(0.0, 0.0, 10.0);

		// Used only to compare distances, so the root is left out: (0, 0, 0) and (3, 4, 0) give
		// 25. Each coordinate is narrowed to float before the subtraction, which can decide
		// between nearly equal pairs far from the origin.
		float SquaredDistance(const FVector& A, const FVector& B)
		{
			const float DX = float(A.X) - float(B.X);
			const float DY = float(A.Y) - float(B.Y);
			const float DZ = float(A.Z) - float(B.Z);
			return DX * DX + DY * DY + DZ * DZ;
		}

		// How many points of a record the climbing views can use: each needs its surface type, point and normal.
		int32 NumUsablePoints(const FKestruneTileData& Record)
		{
			// The three arrays are read with one shared index. With 4 types, 4 points and 3
			// normals only indices 0 to 2 can be used; an empty array gives 0 and the search loops
			// do not run.
			return std::min({Record.SurfaceTypes.Num(), Record.ImpactPoints.Num(), Record.ImpactNormals.Num()});
		}

		// The two records of the tiles of Start and End; false when either has none.
		bool FindRecords(const FTileRecordMap& Records, const FVector& Start, const FVector& End, int32 TileSize, const FKestruneTileData*& OutStart,
			const FKestruneTileData*& OutEnd)
		{
			// Both outputs are written even when the result is false, and either may then be null.
			// The pointers lead into Records, so they hold only while that map is left unchanged.
			OutStart = Records.Find(UTileFunctionLibrary::GetTileByWorld(Start, TileSize));
			OutEnd = Records.Find(UTileFunctionLibrary::GetTileByWorld(End, TileSize));
			return OutStart != nullptr && OutEnd != nullptr;
		}
	}

	// Compares every usable start point with every usable end point. If only start point 1 is
	// climbable and its squared distances to end points 0, 1 and 2 are 25, 9 and 9, the result is
	// (1, 1): 9 beats 25, and the second 9 is not strictly smaller.
	TOptional<FClimbingPair> FindClosestClimbingPair(const FKestruneTileData& StartRecord, const FKestruneTileData& EndRecord)
	{
		TOptional<FClimbingPair> Best;
		float BestDistance = std::numeric_limits<float>::max();
		const int32 NumStart = NumUsablePoints(StartRecord);
		const int32 NumEnd = NumUsablePoints(EndRecord);
		for (int32 Start = 0; Start < NumStart; ++Start)
		{
			if (StartRecord.SurfaceTypes[Start] != ETileSurfaceType::Climbable)
			{
				continue;
			}
			for (int32 End = 0; End < NumEnd; ++End)
			{
				const ETileSurfaceType EndType = EndRecord.SurfaceTypes[End];
				// The end may also be walkable, since a climb can finish on ground that is walked
				// on. The start has to be climbable.
				if (EndType != ETileSurfaceType::Climbable && EndType != ETileSurfaceType::Walkable)
				{
					continue;
				}
				const float Distance = SquaredDistance(StartRecord.ImpactPoints[Start], EndRecord.ImpactPoints[End]);
				// Strictly smaller only: the first of equal pairs stays.
				if (!Best.IsSet() || Distance < BestDistance)
				{
					BestDistance = Distance;
					Best = FClimbingPair{Start, End};
				}
			}
		}
		return Best;
	}

	void ShowCapsuleTraces(const FTileRecordMap& Records, const UNavDebugData& Asset, const FNavGenerationData& Data,
		const FNavDebugDataSimple_Values& View)
	{
		if (!View.Show || Data.TraceProfiles == nullptr)
		{
			return;
		}
		const FKestruneTileData* StartRecord = nullptr;
		const FKestruneTileData* EndRecord = nullptr;
		if (!FindRecords(Records, Asset.GetStartLocation(), Asset.GetEndLocation(), Data.TileSize, StartRecord, EndRecord))
		{
			return;
		}
		// Without a climbable start point no pair can exist, so this spares the search over all
		// pairs.
		if (!StartRecord->SurfaceTypes.Contains(ETileSurfaceType::Climbable))
		{
			return;
		}
		const TOptional<FClimbingPair> Pair = FindClosestClimbingPair(*StartRecord, *EndRecord);
		if (!Pair.IsSet())
		{
			return;
		}
		const float Radius = Data.GetRadius(false);
		const int32 I = Pair->StartIndex;
		const int32 J = Pair->EndIndex;
		// Moves the point off the surface along its normal. With a radius of 35, a point at height
		// 100 and a normal of (0, 0, 1), the sweep starts at height 135.
		const FVector A = StartRecord->ImpactPoints[I] + StartRecord->ImpactNormals[I] * double(Radius);
		const FVector B = EndRecord->ImpactPoints[J] + EndRecord->ImpactNormals[J] * double(Radius);
		const FTraceShapeArgs Shape{Data.TraceProfiles->NeighborTraceProfile.ShapeType, Radius / 2.f, Radius};
		// The hit flag is fixed because this view asks for no trace result; it only shows where
		// the sweep lies.
		DrawShapeSweep(A, B, FLinearColor(View.DebugData.Color), Shape, /*bHit=*/true);
	}

	void ShowClimbToAlgorithm(const FTileRecordMap& Records, const UNavDebugData& Asset, const FNavDebugDataSimple_Values& View,
		const FNavGenerationData& Data)
	{
		const AActor* StartActor = Asset.StartTile.Get();
		const AActor* EndActor = Asset.EndTile.Get();
		if (!View.Show || StartActor == nullptr || EndActor == nullptr || Data.TraceProfiles == nullptr)
		{
			return;
		}
		const FKestruneTileData* StartRecord = nullptr;
		const FKestruneTileData* EndRecord = nullptr;
		if (!FindRecords(Records, StartActor->GetActorLocation(), EndActor->GetActorLocation(), Data.TileSize, StartRecord, EndRecord))
		{
			return;
		}
		const TOptional<FClimbingPair> Pair = FindClosestClimbingPair(*StartRecord, *EndRecord);
		if (!Pair.IsSet())
		{
			return;
		}
		const float Radius = Data.GetRadius(false);
		const float HalfHeight = Data.GetHalfHeight(false);
		const int32 I = Pair->StartIndex;
		const int32 J = Pair->EndIndex;
		// Copies, because the climb step below moves both points and the records have to stay as
		// they are.
		FVector A = StartRecord->ImpactPoints[I];
		FVector B = EndRecord->ImpactPoints[J];
		const FTraceProfile& Profile = Data.TraceProfiles->NeighborTraceProfile;
		// The step moves both points and may narrow the shape; both are drawn as it left them.
		FTraceShapeArgs Shape{Profile.ShapeType, Radius / 2.f, Radius};
		TArray<FHitResult> Hits;
		// The pair search accepts climbable and walkable ends alike, so the step is told which of
		// the two it got. Hits is only filled for the call and not read afterwards.
		const bool bClimbed = SkarnNavGrid::TryClimbStep(Hits, A, B, StartRecord->ImpactNormals[I], EndRecord->ImpactNormals[J],
			EndRecord->SurfaceTypes[J] == ETileSurfaceType::Walkable, HalfHeight, Profile, Shape);
		const FColor Color = bClimbed ? View.DebugData.Color : FColor::Red;
		DrawArrow(A + ClimbArrowLift, B + ClimbArrowLift, Color, View.DebugData.Thickness, View.DebugData.SizeMultiplier);
		DrawShapeSweep(A, B, FLinearColor(Color), Shape, /*bHit=*/bClimbed);
	}

	void ShowWalkToAlgorithm(const FPathTileRecordMap& PathTiles, const UNavDebugData& Asset, const FNavGenerationData& Data)
	{
		const AActor* StartActor = Asset.StartTile.Get();
		const AActor* EndActor = Asset.EndTile.Get();
		if (StartActor == nullptr || EndActor == nullptr || Data.TraceProfiles == nullptr)
		{
			return;
		}
		const int32 TileSize = Data.TileSize;
		const FKestruneTile StartTile = UTileFunctionLibrary::GetTileByWorld(StartActor->GetActorLocation(), TileSize);
		const FKestruneTile EndTile = UTileFunctionLibrary::GetTileByWorld(EndActor->GetActorLocation(), TileSize);
		const FNavDebugData_TileData& Selected = Asset.ShowSelectedTiles;
		// Drawn before the path tiles are looked up, so the selection stays visible when one of
		// the tiles has no path data.
		if (Selected.ShowTiles)
		{
			DrawTileBox(StartTile, TileSize, Selected.TileColor);
			DrawTileBox(EndTile, TileSize, Selected.TileColor);
		}
		const FKestrunePathTileData* StartPathTile = PathTiles.Find(StartTile);
		const FKestrunePathTileData* EndPathTile = PathTiles.Find(EndTile);
		if (StartPathTile == nullptr || EndPathTile == nullptr)
		{
			return;
		}
		const TArray<FVector>& StartPoints = StartPathTile->GetImpactPointLocations();
		const TArray<FVector>& EndPoints = EndPathTile->GetImpactPointLocations();
		// The indices are set on the asset and know nothing of the tiles now selected, so they are
		// checked against both arrays. Negative values fail as well.
		if (!StartPoints.IsValidIndex(Asset.UseImpactPointIndexStartTile) || !EndPoints.IsValidIndex(Asset.UseImpactPointIndexEndTile))
		{
			return;
		}
		const FVector From = StartPoints[Asset.UseImpactPointIndexStartTile];
		const FVector To = EndPoints[Asset.UseImpactPointIndexEndTile];
		const float Radius = Data.GetRadius(true);
		const float HalfHeight = Data.GetHalfHeight(true);
		const UNavGenerationDataTraceProfiles& Profiles = *Data.TraceProfiles;

		FMultiTraceResults Trace;
		// Asks the walk to keep its steps. The drawing below reads them by step index.
		Trace.bRecord = true;
		// Run synchronously, since the result and the recorded steps are used right after the
		// call. With ShowTraceStep at 4 the step limit is 7.
		const bool bWalks = SkarnNavGrid::CanWalkTo(Trace, From, To, Profiles.GridConnectionProfile, Profiles.DistanceToTargetThreshold,
			Data.MaxWalkableSlopeAngle, Data.MaxStepHeight, Radius, HalfHeight, Asset.ShowTraceStep + 3, /*bAsync=*/false);

		const FNavDebugData_TileData& Walk = Asset.ShowWalkToAlgorithm;
		if (Walk.ShowTiles)
		{
			// The sphere's radius is the same threshold that the walk test was given, so it shows
			// how near to the target the walk has to come.
			const FTraceShapeArgs Arrival{ETraceShape::Sphere, Profiles.DistanceToTargetThreshold, 0.f};
			DrawOverlapShape(To, Walk.TileColor.Thickness, FColor::Red, Walk.TileColor.Color, Arrival, /*bOverlapped=*/!bWalks);
		}

		const int32 Step = Asset.ShowTraceStep;
		// A negative step, or one the walk did not get to, leaves only the tiles and the arrival
		// sphere on screen.
		if (Step < 0 || Step >= Trace.Positions.Num() || Step >= Trace.SecondPositions.Num())
		{
			return;
		}
		const FVector& SweepStart = Trace.Positions[Step];
		const FVector& SweepEnd = Trace.SecondPositions[Step];
		// The recorded arrays are separate and each length is checked on its own; a step that
		// lacks one of the entries loses its normal arrow but still gets its sweep.
		if (Selected.ShowNormals && Step < Trace.HitResults.Num() && Step < Trace.Points.Num() && Step < Trace.Normals.Num())
		{
			const FVector& Impact = Trace.HitResults[Step].ImpactPoint;
			DrawArrow(Impact, Impact + Trace.Points[Step] * Trace.Normals[Step], Selected.NormalColor.Color, Selected.NormalColor.Thickness,
				Selected.NormalColor.SizeMultiplier);
		}
		if (Step < Trace.HitResults.Num())
		{
			const FHitResult& Hit = Trace.HitResults[Step];
			ShowImpactPoint(SweepStart, Hit.ImpactPoint, Hit.ImpactNormal, Walk);
		}
		if (Walk.ShowTraces)
		{
			const FTraceShapeArgs Shape = Profiles.GridConnectionProfile.GetShapeArgs(Radius, HalfHeight);
			// With 5 recorded positions and a successful walk, step 4 gets the trace colour, while
			// step 3 is red although the walk succeeded.
			const bool bLastStepOfWalk = bWalks && Step == Trace.Positions.Num() - 1;
			const FLinearColor Color = bLastStepOfWalk ? FLinearColor(ToTraceColor(Walk.TraceColor)) : FLinearColor(FColor::Red);
			DrawShapeSweep(SweepStart, SweepEnd, Color, Shape, /*bHit=*/true);
		}
	}
}
