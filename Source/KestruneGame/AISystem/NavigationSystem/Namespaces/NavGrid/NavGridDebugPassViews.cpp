/*
 * Turns recorded trace data into debug boxes, points, arrows, lines and shapes. The pass functions
 * walk the records, choose a style by impact point type or surface type, box the tile and hand
 * single points to ShowImpactPoint, which works out the arrow and normal geometry for them.
 * ShortestOf and explicit index checks keep reads inside the parallel arrays. Where a focus tile
 * is passed, IsOnFocus decides which records get point details. Sets, lookup tables and box styles
 * are locals, so nothing here carries over from one call to the next.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"

#include "Core/Containers/Set.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugConnectionViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"

#include <algorithm>
#include <initializer_list>

namespace NavGridDebug
{
	namespace
	{
		// The arrows of these views have the primitives' plain head (size factor 1: 20 units).
		constexpr float PlainArrowHead = 1.f;
		// How far short of the trace start the impact point arrow ends.
		constexpr double ArrowStartGap = 5.0;
		// The normal line's shift along +Y when points and arrows would cover it.
		const FVector NormalShift(0.0, 1.0, 0.0);
		constexpr float OverlapShapeThickness = 0.25f;

		// Points that practically coincide give the zero vector, so offsets along this direction
		// vanish instead of becoming invalid numbers.
		FVector SafeDirection(const FVector& From, const FVector& To)
		{
			return (To - From).GetSafeNormal(1e-8);
		}

		bool IsOverlapType(EImpactPointType Type)
		{
			return Type == EImpactPointType::IsOverlapping || Type == EImpactPointType::IsOverlappingOutsideGrid;
		}

		// Includes NoImpactPoint although nothing was hit. NotSet belongs neither here nor to the
		// overlap types, so a NotSet point does not switch a record's box on.
		bool IsSurfaceHitType(EImpactPointType Type)
		{
			return Type == EImpactPointType::NoImpactPoint || Type == EImpactPointType::FoundImpactPoint
				|| Type == EImpactPointType::FoundImpactPointWrongTile || Type == EImpactPointType::FoundImpactPointOppositeNormal;
		}

		// Without a focus tile each tile passes.
		bool IsOnFocus(const FKestruneTile& Tile, const TOptional<FKestruneTile>& FocusTile)
		{
			return !FocusTile.IsSet() || FocusTile.GetValue() == Tile;
		}

		// Lengths 4, 3 and 5 give 3, so indices 0 to 2 are valid in all three arrays. The list
		// must not be empty, as std::min needs at least one value.
		int32 ShortestOf(std::initializer_list<int32> Lengths)
		{
			return std::min(Lengths);
		}
	}

	FVector GetDebugTileCenter(const FKestruneTile& Tile, int32 TileSize)
	{
		return SkarnNavGrid::GetTileCenter(Tile, TileSize);
	}

	void DrawTileBox(const FKestruneTile& Tile, int32 TileSize, const FNavDebugData_Values& Style)
	{
		DrawTileBox(Tile, TileSize, Style.Color, Style.Thickness, Style.SizeMultiplier);
	}

	FColor ToTraceColor(const FLinearColor& Color)
	{
		return Color.ToFColor(false);
	}

	// ArrowEnd is carried from step to step, so the order of the blocks matters. With From at Z
	// 100, the impact at Z 0 and size multipliers of 10 and 20 for the two arrows, the impact
	// arrow ends at 100 - 5 - 10 = 85 and the normal arrow at 65. With the impact arrow switched
	// off, the normal arrow ends at 75.
	void ShowImpactPoint(const FVector& From, const FVector& ImpactPoint, const FVector& Normal, const FNavDebugData_TileData& View)
	{
		const FVector Direction = SafeDirection(ImpactPoint, From);
		FVector ArrowEnd = From - ArrowStartGap * Direction;
		if (View.ShowImpactPoints)
		{
			DrawPoint(ImpactPoint, View.ImpactPointsColor.Color, View.ImpactPointsColor.Thickness);
		}
		if (View.ShowImpactPointArrows)
		{
			ArrowEnd -= double(View.ImpactPointArrowColor.SizeMultiplier) * Direction;
			DrawArrow(ImpactPoint, ArrowEnd, View.ImpactPointArrowColor.Color, View.ImpactPointArrowColor.Thickness, PlainArrowHead);
		}
		FVector NormalStart = ImpactPoint;
		FVector NormalEnd = ImpactPoint + double(View.NormalColor.SizeMultiplier) * Normal;
		if (View.ShowNormals)
		{
			// The impact arrow is already drawn at this point and stays where it is. ArrowEnd
			// moves along with the normal line so that both ends of a following normal arrow are
			// shifted alike.
			if (View.ShowImpactPoints && View.ShowImpactPointArrows)
			{
				NormalStart += NormalShift;
				NormalEnd += NormalShift;
				ArrowEnd += NormalShift;
			}
			DrawLine(NormalStart, NormalEnd, View.NormalColor.Color, View.NormalColor.Thickness);
		}
		if (View.ShowNormalArrows)
		{
			ArrowEnd -= double(View.NormalArrowColor.SizeMultiplier) * Direction;
			DrawArrow(NormalEnd, ArrowEnd, View.NormalArrowColor.Color, View.NormalArrowColor.Thickness, PlainArrowHead);
		}
	}

	void ShowAllTilesAndImpactPoints(const FTileRecordMap& Records, const FNavDebugData_TileData& View, int32 TileSize)
	{
		for (const TPair<FKestruneTile, FKestruneTileData>& Record : Records)
		{
			const FKestruneTileData& Data = Record.Value;
			if (View.ShowTiles)
			{
				DrawTileBox(Record.Key, TileSize, View.TileColor);
			}
			// A record with one of these arrays empty still gets its box, but no points.
			const int32 Count = ShortestOf({Data.TraceFromTiles.Num(), Data.ImpactPoints.Num(), Data.ImpactNormals.Num()});
			for (int32 Index = 0; Index < Count; ++Index)
			{
				ShowImpactPoint(GetDebugTileCenter(Data.TraceFromTiles[Index], TileSize), Data.ImpactPoints[Index], Data.ImpactNormals[Index], View);
			}
		}
	}

	void ShowImpactPointPass(const FTileRecordMap& Records, const UNavDebugData::FImpactPointViews& Views, int32 TileSize,
		const TOptional<FKestruneTile>& FocusTile)
	{
		// The views by point type, looked up once for the call instead of once per point.
		constexpr int32 NumTypes = int32(EImpactPointType::IsOverlappingOutsideGrid) + 1;
		const FNavDebugData_TileData* ViewByType[NumTypes] = {};
		// The pointers refer to entries inside Views, which must stay unmodified until the loops
		// below are done.
		for (int32 Type = 0; Type < NumTypes; ++Type)
		{
			ViewByType[Type] = Views.Find(EImpactPointType(Type));
		}
		// An overlapping point boxes the tile it was traced from once for the whole call.
		TSet<FKestruneTile> DrawnFromTiles;
		for (const TPair<FKestruneTile, FKestruneTileData>& Record : Records)
		{
			const FKestruneTile& Tile = Record.Key;
			const FKestruneTileData& Data = Record.Value;
			// The record's own box: off until a surface point with a shown tile style turns it on; overlapping
			// points may change its colour and size.
			bool bBoxOn = false;
			FNavDebugData_Values BoxStyle;
			// Normals and positions are left out of this limit, so boxes still follow points that
			// lack them; those two arrays are checked just before the point is drawn.
			const int32 Count = ShortestOf({Data.ImpactPointTypes.Num(), Data.TraceFromTiles.Num()});
			for (int32 Index = 0; Index < Count; ++Index)
			{
				const EImpactPointType Type = Data.ImpactPointTypes[Index];
				// A value past the last enumerator would index outside the table, so it is treated
				// like a type without a view.
				const FNavDebugData_TileData* View = int32(Type) < NumTypes ? ViewByType[int32(Type)] : nullptr;
				if (View == nullptr)
				{
					continue;
				}
				const FKestruneTile& FromTile = Data.TraceFromTiles[Index];
				if (IsOverlapType(Type))
				{
					bool bAlreadyDrawn = false;
					DrawnFromTiles.Add(FromTile, &bAlreadyDrawn);
					if (bAlreadyDrawn)
					{
						// Leaves out the rest of this point as well: the record's box is not
						// redrawn and the impact point is not shown.
						continue;
					}
					if (View->ShowTiles)
					{
						DrawTileBox(FromTile, TileSize, View->TileColor);
						// Thickness is not copied, so it stays as the last surface point set it.
						// After a surface style of thickness 3, an overlapping point with a red
						// view leads to a red record box that is still 3 thick. Before such a
						// surface point the new colour has no visible effect, because bBoxOn is
						// still false.
						BoxStyle.Color = View->TileColor.Color;
						BoxStyle.SizeMultiplier = View->TileColor.SizeMultiplier;
					}
				}
				else if (IsSurfaceHitType(Type) && View->ShowTiles)
				{
					bBoxOn = true;
					BoxStyle = View->TileColor;
				}
				if (bBoxOn)
				{
					DrawTileBox(Tile, TileSize, BoxStyle);
				}
				if (IsOnFocus(Tile, FocusTile) && Index < Data.ImpactNormals.Num() && Index < Data.ImpactPoints.Num())
				{
					ShowImpactPoint(GetDebugTileCenter(FromTile, TileSize), Data.ImpactPoints[Index], Data.ImpactNormals[Index], *View);
				}
			}
		}
	}

	// Box and point depend on different data: a surface type with a view is boxed even if the
	// other arrays are too short to draw its point.
	void ShowSurfaceTypePass(const FTileRecordMap& Records, const UNavDebugData::FSurfaceTypeViews& Views, int32 TileSize,
		const TOptional<FKestruneTile>& FocusTile)
	{
		for (const TPair<FKestruneTile, FKestruneTileData>& Record : Records)
		{
			const FKestruneTile& Tile = Record.Key;
			const FKestruneTileData& Data = Record.Value;
			TArray<ETileSurfaceType> Handled;
			for (int32 Index = 0; Index < Data.SurfaceTypes.Num(); ++Index)
			{
				const ETileSurfaceType SurfaceType = Data.SurfaceTypes[Index];
				if (Handled.Contains(SurfaceType))
				{
					continue;
				}
				// Marked before the view and the arrays are checked, so the first occurrence
				// stands for its type even when it cannot be drawn. For types A, A, B just the
				// indices 0 and 2 are considered.
				Handled.Add(SurfaceType);
				const FNavDebugData_TileData* View = Views.Find(SurfaceType);
				if (View == nullptr)
				{
					continue;
				}
				if (View->ShowTiles)
				{
					DrawTileBox(Tile, TileSize, View->TileColor);
				}
				if (Index < Data.ImpactNormals.Num() && Index < Data.ImpactPoints.Num() && Index < Data.TraceFromTiles.Num()
					&& IsOnFocus(Tile, FocusTile))
				{
					ShowImpactPoint(GetDebugTileCenter(Data.TraceFromTiles[Index], TileSize), Data.ImpactPoints[Index], Data.ImpactNormals[Index],
						*View);
				}
			}
		}
	}

	void ShowGroundEvaluationPass(const FTileRecordMap& Records, const UNavDebugData::FImpactPointViews& Views, const FNavGenerationData& Data,
		const TOptional<FKestruneTile>& FocusTile, ETileSurfaceType SurfaceType)
	{
		if (Data.TraceProfiles == nullptr)
		{
			// Without its profiles the grid is not drawn.
			return;
		}
		const float Radius = Data.GetRadius(true);
		float HalfHeight = Data.GetHalfHeight(true);
		// Exactly -1 is replaced by the radius. This has to happen before the value is used, since
		// it sets both the overlap shape's size and its lift when drawn.
		if (HalfHeight == -1.f)
		{
			HalfHeight = Radius;
		}
		const FTraceShapeArgs OverlapShape{Data.TraceProfiles->CharacterCapsuleOverlapProfile.ShapeType, Radius, HalfHeight};
		const int32 TileSize = Data.TileSize;
		// The views that apply to each point type, in map order, worked out once for the call: the NotSet view
		// to every point, the NoImpactPoint, FoundImpactPoint and IsOverlapping views to points of their own
		// type. The last list serves types outside the enum.
		constexpr int32 NumTypes = int32(EImpactPointType::IsOverlappingOutsideGrid) + 1;
		// Turns the views into one list per point type, so the point loop needs no map lookups.
		// With a NotSet and a FoundImpactPoint view, a FoundImpactPoint point gets both and is
		// drawn twice, while a point of another type gets the NotSet view alone. The extra slot at
		// NumTypes can match no named key, so it collects just the NotSet view.
		TArray<const FNavDebugData_TileData*> Applying[NumTypes + 1];
		for (const TPair<EImpactPointType, FNavDebugData_TileData>& Entry : Views)
		{
			const EImpactPointType Key = Entry.Key;
			for (int32 Type = 0; Type <= NumTypes; ++Type)
			{
				const bool bApplies = Key == EImpactPointType::NotSet
					|| ((Key == EImpactPointType::NoImpactPoint || Key == EImpactPointType::FoundImpactPoint || Key == EImpactPointType::IsOverlapping)
						&& int32(Key) == Type);
				if (bApplies)
				{
					Applying[Type].Add(&Entry.Value);
				}
			}
		}
		for (const TPair<FKestruneTile, FKestruneTileData>& Record : Records)
		{
			const FKestruneTile& Tile = Record.Key;
			const FKestruneTileData& Points = Record.Value;
			// Arrows in this pass lead back to the record's own tile centre, not to the centre of
			// a tile in TraceFromTiles as in the other passes.
			const FVector Center = GetDebugTileCenter(Tile, TileSize);
			const int32 Count = ShortestOf({Points.SurfaceTypes.Num(), Points.ImpactPointTypes.Num(), Points.ImpactPoints.Num(),
				Points.ImpactNormals.Num(), Points.TracedFromPoints.Num()});
			for (int32 Index = 0; Index < Count; ++Index)
			{
				if (Points.SurfaceTypes[Index] != SurfaceType)
				{
					continue;
				}
				const int32 Type = int32(Points.ImpactPointTypes[Index]);
				for (const FNavDebugData_TileData* Applies : Applying[Type < NumTypes ? Type : NumTypes])
				{
					const FNavDebugData_TileData& View = *Applies;
					if (View.ShowTiles)
					{
						DrawTileBox(Tile, TileSize, View.TileColor);
					}
					if (!IsOnFocus(Tile, FocusTile))
					{
						// Moves on to the next view, not the next point, so the remaining views
						// can still box this tile.
						continue;
					}
					ShowImpactPoint(Center, Points.ImpactPoints[Index], Points.ImpactNormals[Index], View);
					if (View.ShowTraces)
					{
						// The recorded position is raised by the half height: a traced point at Z
						// 10 with a half height of 90 places the shape at Z 100.
						DrawOverlapShape(Points.TracedFromPoints[Index] + FVector(0.0, 0.0, HalfHeight), OverlapShapeThickness, FColor::Red,
							ToTraceColor(View.TraceColor), OverlapShape, /*bOverlapped=*/false);
					}
				}
			}
		}
	}

	void ShowImpactPointsByType(const UNavDebugData::FImpactPointViews& Views, const FTileRecordMap& Records, const FTraceProfile& Profile,
		const FNavGenerationData& Data, const TOptional<FKestruneTile>& FocusTile)
	{
		const int32 TileSize = Data.TileSize;
		// Converted before dividing, so an odd tile size keeps its half: 25 gives 12.5.
		const float HalfTile = float(TileSize) / 2.f;
		const FTraceShapeArgs Shape{Profile.ShapeType, HalfTile, HalfTile};
		for (const TPair<FKestruneTile, FKestruneTileData>& Record : Records)
		{
			const FKestruneTile& Tile = Record.Key;
			// Tested before anything is drawn, so an off-focus record shows no traces either.
			if (!IsOnFocus(Tile, FocusTile))
			{
				continue;
			}
			const FKestruneTileData& Points = Record.Value;
			const FVector Center = GetDebugTileCenter(Tile, TileSize);
			const int32 Count =
				ShortestOf({Points.ImpactNormals.Num(), Points.ImpactPoints.Num(), Points.ImpactPointTypes.Num(), Points.TraceFromTiles.Num()});
			for (int32 Index = 0; Index < Count; ++Index)
			{
				const FVector From = GetDebugTileCenter(Points.TraceFromTiles[Index], TileSize);
				const EImpactPointType Type = Points.ImpactPointTypes[Index];
				const FNavDebugData_TileData* View = Views.Find(Type);
				if (View == nullptr)
				{
					continue;
				}
				if (View->ShowTraces)
				{
					// The sweep runs half a tile past the centre. With tile size 100, a start at X
					// 50 and a centre at X 150, it ends at X 200, the far side of the tile. If the
					// start is the tile's own centre, the direction is zero and the sweep has no
					// length.
					DrawShapeSweep(From, Center + SafeDirection(From, Center) * double(HalfTile), View->TraceColor, Shape, /*bHit=*/true);
				}
				// The position and normal stored for a NoImpactPoint entry are not used, so it
				// gets neither arrows nor a normal.
				if (Type != EImpactPointType::NoImpactPoint)
				{
					ShowImpactPoint(From, Points.ImpactPoints[Index], Points.ImpactNormals[Index], *View);
				}
				else if (View->ShowImpactPoints)
				{
					DrawPoint(Center, View->ImpactPointsColor.Color, View->ImpactPointsColor.Thickness);
				}
			}
		}
	}

	// The order of the last two parameters tells the overloads apart; this one adds the Show
	// switch and then forwards.
	void ShowTileSet(const TArray<FKestruneTile>& Tiles, const FNavDebugDataSimple_Values& View, int32 TileSize)
	{
		if (!View.Show)
		{
			return;
		}
		ShowTileSet(Tiles, TileSize, View.DebugData);
	}

	void ShowTileSet(const TArray<FKestruneTile>& Tiles, int32 TileSize, const FNavDebugData_Values& Style)
	{
		for (const FKestruneTile& Tile : Tiles)
		{
			DrawTileBox(Tile, TileSize, Style);
		}
	}
}
