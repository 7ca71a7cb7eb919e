/*
 * Turns the air data of a grid partition into debug boxes and arrows. Each view leaves before
 * touching the data when its values are hidden; otherwise it walks the parts, cells or path tiles
 * it was given, drops what the focus rules out where it takes one, and passes the rest to the box
 * and arrow primitives. The helpers in the unnamed namespace hold the focus test, the styled box
 * and the arrow scaling, so views that share them agree on these rules. No state is kept between
 * calls, so the views can be called in any order.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugAirViews.h"

#include "Core/Math/MathUtility.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

namespace NavGridDebug
{
	namespace
	{
		// Arrow head sizes as size factors of DrawArrow (x 20).
		constexpr float HeadSize20 = 1.f;
		constexpr float HeadSize10 = 0.5f;

		// An unset focus lets every cell through. The order of the test matters: GetValue is
		// reached only once the focus is known to be set.
		bool PassesFocus(const FKestruneOctreeTile& Cell, const TOptional<FVector>& FocusedLocation)
		{
			return !FocusedLocation.IsSet() || Cell.IsLocationInside(FocusedLocation.GetValue());
		}

		void DrawStyledOctreeBox(const FKestruneOctreeTile& Cell, const FNavDebugData_Values& Values)
		{
			DrawOctreeBox(Cell, Values.Color, Values.Thickness, Values.SizeMultiplier);
		}

		// An arrow from Start to the SizeMultiplier fraction of the way toward Target.
		void DrawArrowToward(const FVector& Start, const FVector& Target, const FNavDebugData_Values& Values, float HeadSizeFactor)
		{
			// With a size multiplier of 0.5, a start at (0, 0, 0) and a target at (100, 0, 0), the
			// arrow ends at (50, 0, 0).
			DrawArrow(Start, GetScaledOffsetLocation(Start, Target, Values.SizeMultiplier), Values.Color, Values.Thickness, HeadSizeFactor);
		}

		// The two cells touch or overlap: on every axis their centres lie at most half their edges apart.
		bool AreTouching(const FKestruneOctreeTile& A, const FKestruneOctreeTile& B)
		{
			const FVector Delta = A.GetLocation() - B.GetLocation();
			// Edges of 100 and 200 give a reach of 150, so centres exactly 150 apart on an axis
			// still count as sharing a face. Halving in double keeps the half unit of an odd sum.
			const double Reach = (double(A.GetOctreeSize()) + double(B.GetOctreeSize())) / 2.0;
			return FMath::Abs(Delta.X) <= Reach && FMath::Abs(Delta.Y) <= Reach && FMath::Abs(Delta.Z) <= Reach;
		}
	}

	void DrawOctreeBox(const FKestruneOctreeTile& Cell, const FColor& Color, float Thickness, float SizeMultiplier)
	{
		// DrawBox takes a half size: an edge of 200 with a multiplier of 0.9 gives 90. The edge
		// becomes a float before it is halved, so an odd edge keeps its fraction.
		DrawBox(Cell.GetLocation(), Color, float(Cell.GetOctreeSize()) / 2.f * SizeMultiplier, Thickness);
	}

	void ShowAirBorderTiles(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, const TOptional<FVector>& FocusedLocation)
	{
		if (!Values.Show)
		{
			return;
		}
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			if (!Part.IsValid())
			{
				continue;
			}
			for (const FKestruneOctreeTile& Cell : Part->GetValidBorderTiles())
			{
				if (PassesFocus(Cell, FocusedLocation))
				{
					DrawStyledOctreeBox(Cell, Values.DebugData);
				}
			}
		}
	}

	void ShowAirGridTileAirConnections(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, const TOptional<FVector>& FocusedLocation)
	{
		if (!Values.Show)
		{
			return;
		}
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			if (!Part.IsValid())
			{
				continue;
			}
			// The overload fills a map local to this loop pass, so the arrows below are drawn from
			// a copy and not from the part's own border data.
			TMap<FKestruneOctreeTile, FKestruneBorderAirTile> BorderCells;
			Part->GetValidBorderTiles(BorderCells);
			for (const auto& Pair : BorderCells)
			{
				if (!PassesFocus(Pair.Key, FocusedLocation))
				{
					continue;
				}
				const FVector From = Pair.Key.GetLocation();
				for (const FKestruneOctreeTile& Outer : Pair.Value.ConnectedOuterBorderTiles)
				{
					DrawArrowToward(From, Outer.GetLocation(), Values.DebugData, HeadSize20);
				}
			}
		}
	}

	void ShowAirGridTileConnections(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, int32 GridSize, int32 TileSize,
		const TOptional<FVector>& FocusedLocation)
	{
		if (!Values.Show)
		{
			return;
		}
		// The keys of the tile connections are partitions, not tiles, so their centres need the
		// edge of a whole partition: 32 tiles of 100 units give 3200.
		const int32 GridEdge = GridSize * TileSize;
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			if (!Part.IsValid())
			{
				continue;
			}
			for (const auto& Pair : Part->GetTileConnections())
			{
				const FVector GridCenter = SkarnNavGrid::GetTileCenter(Pair.Key, GridEdge);
				DrawBox(GridCenter, FColor::Magenta, float(TileSize), 4.f);
				for (const FKestruneOctreeTile& Cell : Pair.Value)
				{
					if (PassesFocus(Cell, FocusedLocation))
					{
						DrawArrowToward(Cell.GetLocation(), GridCenter, Values.DebugData, HeadSize20);
					}
				}
			}
		}
	}

	void ShowAirTileToGroundFlowField(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, const TMap<int32, FColor>& IslandColors,
		const TOptional<FVector>& FocusedLocation)
	{
		if (!Values.Show)
		{
			return;
		}
		const FNavDebugData_Values& Style = Values.DebugData;
		// Walks by index because the index sets the offset of the arrows. A null entry still uses
		// up its number, so part 2 starts 4 units along +X even when part 1 is null.
		for (int32 Index = 0; Index < Parts.Num(); ++Index)
		{
			const TSharedPtr<FKestruneGridTilePart>& Part = Parts[Index];
			if (!Part.IsValid())
			{
				continue;
			}
			// The arrows of different parts would lie on top of each other.
			const FVector PartOffset(2.0 * Index, 0.0, 0.0);
			// Looked up once, since all cells of a part share its island. Null means the map has
			// no colour for that island, and the choice below then falls back to the view's
			// colour.
			const FColor* IslandColor = IslandColors.Find(Part->GetIslandId());
			for (const auto& Pair : Part->GetAirTiles())
			{
				if (!PassesFocus(Pair.Key, FocusedLocation))
				{
					continue;
				}
				// The world grid tasks write the records under the part's lock while this runs.
				const FFlowFieldRecord FlowField = Part->GetAirTileFlowField(Pair.Key);
				const FVector Start = Pair.Key.GetLocation() + PartOffset;
				// The island colour is used only when the record has no ground tile and the island
				// has a colour; the null test comes first, so the pointer is never read when it is
				// null.
				const FColor& Color = FlowField.GroundTile.IsSet() || IslandColor == nullptr ? Style.Color : *IslandColor;
				DrawArrow(Start, GetScaledOffsetLocation(Start, FlowField.Location, Style.SizeMultiplier), Color, Style.Thickness, Style.Thickness);
			}
		}
	}

	void ShowAirToGroundTileConnections(const FAirTileMap& AirTiles, const FNavDebugDataSimple_Values& Values)
	{
		if (!Values.Show)
		{
			return;
		}
		const FNavDebugData_Values& Style = Values.DebugData;
		for (const auto& Pair : AirTiles)
		{
			const FVector From = Pair.Key.GetLocation();
			for (const FKestruneTile& Ground : Pair.Value.GroundTiles)
			{
				// The ground tile's centre is worked out with the tile size the air cell itself
				// carries, which is why this view needs no tile size parameter.
				DrawArrow(From, SkarnNavGrid::GetTileCenter(Ground, Pair.Key.TileSize), Style.Color, Style.Thickness, Style.SizeMultiplier);
			}
		}
	}

	void ShowNavigatableOctreeTileConnections(const TSharedPtr<FAirTileMap>& AirTiles, const FNavDebugDataSimple_Values& Values, int32 TileSize,
		const TOptional<FVector>& FocusedLocation)
	{
		if (!Values.Show || !AirTiles.IsValid())
		{
			return;
		}
		for (const auto& Pair : *AirTiles)
		{
			const FVector From = Pair.Key.GetLocation();
			// This view tests the focus against the cell's centre, its size and the caller's tile
			// size instead of using PassesFocus.
			if (FocusedLocation.IsSet()
				&& !SkarnNavGrid::IsLocationInsideTile(FocusedLocation.GetValue(), From, float(Pair.Key.Size), float(TileSize)))
			{
				continue;
			}
			// Connections are grouped by neighbour, and a neighbour reached through several points
			// gets one arrow for each of them.
			for (const auto& Neighbor : Pair.Value.AirConnections)
			{
				for (const FKestruneAirConnection& Connection : Neighbor.Value)
				{
					DrawArrowToward(From, Connection.ConnectingPoint, Values.DebugData, HeadSize10);
				}
			}
		}
	}

	void ShowNavigatableOctreeTiles(const TArray<FKestruneOctreeTile>& Cells, const FNavDebugDataSimple_Values& CellValues,
		const FNavDebugDataSimple_Values& CornerValues, const TOptional<FVector>& FocusedLocation, int32 GridSize)
	{
		// Either setting alone is enough to need the walk, so the view stops only when both are
		// hidden.
		if (!CellValues.Show && !CornerValues.Show)
		{
			return;
		}
		const FNavDebugData_Values& Cell = CellValues.DebugData;
		const FNavDebugData_Values& Corner = CornerValues.DebugData;
		for (const FKestruneOctreeTile& Octree : Cells)
		{
			if (!PassesFocus(Octree, FocusedLocation))
			{
				continue;
			}
			if (CornerValues.Show)
			{
				for (const FVector& Location : Octree.GetCornerLocations())
				{
					DrawBox(Location, Corner.Color, float(Octree.TileSize) / 2.f * Corner.SizeMultiplier, Corner.Thickness);
				}
				// Edge of a whole partition in world units. Half of it is the half size below, so
				// the box spans the full partition. That box takes the cell style, even when the
				// cell boxes themselves are hidden.
				const int32 GridEdge = Octree.TileSize * GridSize;
				for (const FKestruneTile& GridTile : Octree.GetAdjacentTiles(GridSize))
				{
					DrawBox(SkarnNavGrid::GetTileCenter(GridTile, GridEdge), Cell.Color, float(GridEdge) / 2.f, Cell.Thickness);
				}
			}
			if (CellValues.Show)
			{
				DrawStyledOctreeBox(Octree, Cell);
			}
		}
	}

	void ShowGroundToAirTileConnections(const FPathTileMap& PathTiles, const FNavDebugDataSimple_Values& Values)
	{
		if (!Values.Show)
		{
			return;
		}
		for (const auto& Pair : PathTiles)
		{
			const TArray<FVector>& Points = Pair.Value.GetImpactPointLocations();
			// The arrows start at the first impact point, so a path tile without points has to be
			// left out before Points[0] is read.
			if (Points.IsEmpty())
			{
				continue;
			}
			for (const FKestruneOctreeTile& Air : Pair.Value.TouchingAirTiles)
			{
				DrawArrowToward(Points[0], Air.GetLocation(), Values.DebugData, HeadSize10);
			}
		}
	}

	void ShowNeighborBorderAirTiles(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, int32 GridSize,
		const TOptional<FVector>& FocusedLocation)
	{
		if (!Values.Show)
		{
			return;
		}
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			if (!Part.IsValid())
			{
				continue;
			}
			// Stays default-constructed without a focus. It is not read then, because the test in
			// the inner loop asks for an unset focus first.
			FKestruneOctreeTile FocusCell;
			if (FocusedLocation.IsSet())
			{
				FocusCell = Part->GetAirTileAtLocation(FocusedLocation.GetValue(), GridSize);
				if (!FocusCell.IsValid())
				{
					continue;
				}
			}
			// The neighbour is asked for the cells it holds toward this part, and it finds them by
			// a weak pointer to the part. The border map of the part itself only supplies the
			// neighbours here.
			const TWeakPtr<FKestruneGridTilePart> Self(Part);
			for (const auto& Pair : Part->GetAirBorderTiles())
			{
				if (!Pair.Key.IsValid())
				{
					continue;
				}
				for (const FKestruneOctreeTile& Cell : Pair.Key->GetAirBorderTileConnections(Self))
				{
					// The focus cell belongs to this part and Cell to the neighbour, so the test
					// is whether the two touch, not whether Cell holds the location.
					if (!FocusedLocation.IsSet() || AreTouching(Cell, FocusCell))
					{
						DrawStyledOctreeBox(Cell, Values.DebugData);
					}
				}
			}
		}
	}
}
