/*
 * Draws how a standing spot is searched for and how that search went per tile.
 * ShowImpactPointTraceTest checks its inputs, lets TryFindStandingSpot fill a local
 * FMultiTraceResults and then draws from it in three stages: the result, the height corrections
 * and one chosen try. Each stage checks the lengths of the arrays it reads, because they need not
 * match. ShowTileComplexity runs no trace; it reduces the complexity values already stored in a
 * record to one box colour.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugStandingViews.h"

#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "Physics/HitResult.h"

#include <algorithm>

namespace NavGridDebug
{
	namespace
	{
		// How far a correction's normal reaches per unit of the normal style's size multiplier.
		constexpr double CorrectionNormalLength = 10.0;
	}

	void ShowImpactPointTraceTest(const FTileRecordMap& Records, const UNavDebugData& Asset, const FNavGenerationData& Data)
	{
		const TOptional<FKestruneTile> FocusTile = Asset.GetFocusedTile();
		if (!FocusTile.IsSet())
		{
			return;
		}
		const FKestruneTileData* Record = Records.Find(FocusTile.GetValue());
		if (Record == nullptr)
		{
			return;
		}
		const int32 Index = Asset.UseImpactPointIndex;
		// The surface type is checked against its own array, since that can be shorter than
		// ImpactPoints.
		if (Index < 0 || Index >= Record->ImpactPoints.Num() || !Record->SurfaceTypes.IsValidIndex(Index)
			|| Record->SurfaceTypes[Index] != ETileSurfaceType::Walkable)
		{
			return;
		}
		if (Data.TraceProfiles == nullptr)
		{
			return;
		}
		const FVector ImpactPoint = Record->ImpactPoints[Index];
		const float Radius = Data.GetRadius(true);
		const float HalfHeight = Data.GetHalfHeight(true);
		const FTraceProfile& Profile = Data.TraceProfiles->CharacterCapsuleOverlapProfile;
		// The drawn capsule gets half of the half height, 45 for a value of 90, while the test
		// below is handed the full value.
		const FTraceShapeArgs Capsule = Profile.GetShapeArgs(Radius, HalfHeight / 2.f);

		FMultiTraceResults Trace;
		// The drawing below lives on the recorded arrays, so recording is switched on before the
		// test runs.
		Trace.bRecord = true;
		bool bOnlyWalkableHits = false;
		// A failed test does not end the function: bStands just picks the colour of the last
		// sweep, and whatever was recorded is still drawn.
		const bool bStands = SkarnNavGrid::TryFindStandingSpot(Trace, bOnlyWalkableHits, ImpactPoint, Profile, Data.MaxWalkableSlopeAngle,
			Data.MaxStepHeight, Data.TraceProfiles->CapsuleTries, Radius, HalfHeight, float(Data.TileSize));

		// The result.
		const FNavDebugData_TileData& Result = Asset.SeventhPass_ShowResult;
		if (Trace.ResultLocation.IsSet() && Trace.ResultNormal.IsSet())
		{
			ShowImpactPoint(ImpactPoint, Trace.ResultLocation.GetValue(), Trace.ResultNormal.GetValue(), Result);
		}
		// Last() needs a non-empty array, hence both checks.
		if (Result.ShowTraces && !Trace.Positions.IsEmpty() && !Trace.SecondPositions.IsEmpty())
		{
			const FLinearColor Color = bStands ? FLinearColor(ToTraceColor(Result.TraceColor)) : FLinearColor(FColor::Red);
			DrawShapeSweep(Trace.Positions.Last(), Trace.SecondPositions.Last(), Color, Capsule, /*bHit=*/true);
		}

		// The height corrections of the first sweep's usable hits.
		const FNavDebugData_TileData& Corrections = Asset.SeventhPass_TraceOverlapTest;
		const int32 NumCorrections = std::min({Trace.HitPoints.Num(), Trace.HitNormals.Num(), Trace.OverlapLocations.Num()});
		for (int32 Hit = 0; Hit < NumCorrections; ++Hit)
		{
			const FVector& HitPoint = Trace.HitPoints[Hit];
			// For a unit normal and a size multiplier of 3 the line is 30 units long.
			const FVector NormalTip =
				HitPoint + Trace.HitNormals[Hit] * double(Corrections.NormalColor.SizeMultiplier) * CorrectionNormalLength;
			if (Corrections.ShowImpactPoints)
			{
				DrawPoint(HitPoint, Corrections.ImpactPointsColor.Color, Corrections.ImpactPointsColor.SizeMultiplier);
			}
			if (Corrections.ShowNormals)
			{
				DrawLine(HitPoint, NormalTip, Corrections.NormalColor.Color, Corrections.NormalColor.Thickness);
			}
			if (Corrections.ShowImpactPointArrows)
			{
				// Keeps X and Y of the tested point and takes Z from the hit, so the arrow shows
				// the pure height difference: from Z 100 to a hit at Z 118 it rises 18 units.
				DrawArrow(ImpactPoint, FVector(ImpactPoint.X, ImpactPoint.Y, HitPoint.Z), Corrections.ImpactPointArrowColor.Color,
					Corrections.ImpactPointArrowColor.Thickness, Corrections.ImpactPointArrowColor.SizeMultiplier);
			}
			if (Corrections.ShowTraces)
			{
				const FVector& Location = Trace.OverlapLocations[Hit];
				// bOnlyWalkableHits describes the whole test, so the corrections share one colour:
				// red as soon as the flag is false.
				DrawShapeSweep(Location, Location + FVector(0.0, 0.0, HalfHeight / 2.f), bOnlyWalkableHits ? Corrections.TraceColor : FLinearColor::Red,
					Capsule, /*bHit=*/true);
			}
		}

		// One try in detail.
		const FNavDebugData_TileData& TryView = Asset.SeventhPass_TraceTest;
		const int32 Try = Asset.ShowTraceTestTry;
		// An index outside the recorded tries, such as -1, hides this stage only; the result and
		// corrections are already drawn.
		if (Try < 0 || Try >= Trace.Positions.Num() || Try >= Trace.SecondPositions.Num())
		{
			return;
		}
		const FVector& SweepStart = Trace.Positions[Try];
		const FVector& SweepEnd = Trace.SecondPositions[Try];
		// A try can have a sweep without a hit result; then just the sweep is drawn.
		if (Try < Trace.HitResults.Num())
		{
			if (Try < Trace.Points.Num() && Try < Trace.Normals.Num() && Try < Trace.Floats.Num())
			{
				const FVector& Contact = Trace.Points[Try];
				DrawPoint(Contact, FColor::Orange, TryView.ImpactPointsColor.SizeMultiplier);
				// The recorded float is the arrow's length along the normal: 12 with an upward
				// unit normal puts the tip 12 units above the contact.
				DrawArrow(Contact, Contact + Trace.Normals[Try] * double(Trace.Floats[Try]), TryView.ImpactPointArrowColor.Color,
					TryView.ImpactPointArrowColor.Thickness, TryView.ImpactPointArrowColor.SizeMultiplier);
			}
			const FHitResult& Hit = Trace.HitResults[Try];
			ShowImpactPoint(SweepStart, Hit.ImpactPoint, Hit.ImpactNormal, TryView);
		}
		if (TryView.ShowTraces)
		{
			DrawShapeSweep(SweepStart, SweepEnd + FVector(0.0, 0.0, HalfHeight / 2.f), FLinearColor(ToTraceColor(TryView.TraceColor)), Capsule,
				/*bHit=*/true);
		}
	}

	void ShowTileComplexity(const FTileRecordMap& Records, const FNavDebugData_TileData& View, const FNavGenerationData& Data,
		const TOptional<FKestruneTile>& FocusTile)
	{
		if (!View.ShowTiles)
		{
			return;
		}
		for (const TPair<FKestruneTile, FKestruneTileData>& Record : Records)
		{
			if (FocusTile.IsSet() && FocusTile.GetValue() != Record.Key)
			{
				continue;
			}
			const FKestruneTileData& Points = Record.Value;
			// Stays unset when no value below picks a colour, and then the tile gets no box.
			TOptional<FColor> Color;
			for (int32 Index = 0; Index < Points.ImpactPointComplexityType.Num(); ++Index)
			{
				const EImpactPointComplexityType Complexity = Points.ImpactPointComplexityType[Index];
				if (Complexity == EImpactPointComplexityType::Overlap)
				{
					Color = FColor::Red;
					// Nothing can outrank red, so the scan ends here and later corrected points
					// are not marked.
					break;
				}
				if (Complexity == EImpactPointComplexityType::NoOverlap)
				{
					Color = FColor::Green;
				}
				else if (Complexity == EImpactPointComplexityType::CorrectedOverlap)
				{
					// Fills in a colour only if none is set, so it cannot replace green, whereas
					// green replaces it. Corrected, NoOverlap, Corrected ends green.
					if (!Color.IsSet())
					{
						Color = View.TileColor.Color;
					}
					if (View.ShowImpactPoints && Index < Points.ImpactPoints.Num())
					{
						DrawPoint(Points.ImpactPoints[Index], View.ImpactPointsColor.Color, View.ImpactPointsColor.SizeMultiplier);
					}
				}
			}
			if (Color.IsSet())
			{
				DrawTileBox(Record.Key, Data.TileSize, FNavDebugData_Values(Color.GetValue(), View.TileColor.Thickness, View.TileColor.SizeMultiplier));
			}
		}
	}
}
