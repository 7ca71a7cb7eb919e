#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugConnectionViews.h"

#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugAirViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

namespace NavGridDebug
{
	namespace
	{
		constexpr float HeadSize20 = 1.f;
		constexpr float PointSizePerMultiplier = 8.f;
		// Air cells of a part that hold no ground: blue 185, the other channels (alpha too) 0.
		constexpr FColor AirOnlyCellColor(0, 0, 185, 0);
	}

	void DrawTileBox(const FKestruneTile& Tile, int32 TileSize, const FColor& Color, float Thickness, float SizeMultiplier)
	{
		DrawBox(SkarnNavGrid::GetTileCenter(Tile, TileSize), Color, float(TileSize) / 2.f * SizeMultiplier, Thickness);
	}

	namespace
	{
		// The drawing of one connection type's connections.
		class FConnectionDrawing
		{
		public:
			FConnectionDrawing(const FTileConnectionView& View, float HeightOffset)
				// A multiplier of 0 would put the arrow's end at infinity: no arrow then.
				: bArrows(View.ConnectionValues.Show && View.ConnectionValues.DebugData.SizeMultiplier != 0.f), bPoints(View.PointValues.Show),
				  Arrow(View.ConnectionValues.DebugData), Point(View.PointValues.DebugData), Up(0.0, 0.0, HeightOffset), Type(View.ConnectionType)
			{
			}

			[[nodiscard]] bool DrawsAnything() const { return bArrows || bPoints; }
			[[nodiscard]] bool Takes(const FKestrunePathConnection& Connection) const { return DrawsAnything() && Connection.PathConnection == Type; }

			void Draw(const FKestrunePathConnection& Connection) const
			{
				const FVector Start = Connection.FromPoint + Up;
				if (bArrows)
				{
					const FVector Direction = (Connection.ConnectingPoint - Connection.FromPoint).GetSafeNormal(1e-8);
					const float Length = Connection.ConnectionDistance / Arrow.SizeMultiplier;
					DrawArrow(Start, Start + Direction * Length, Arrow.Color, Arrow.Thickness, HeadSize20);
				}
				if (bPoints)
				{
					DrawPoint(Start, Point.Color, Point.SizeMultiplier * PointSizePerMultiplier);
				}
			}

		private:
			bool bArrows;
			bool bPoints;
			const FNavDebugData_Values& Arrow;
			const FNavDebugData_Values& Point;
			FVector Up;
			EPathConnectionType Type;
		};
	}

	void ShowTileConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FNavDebugDataSimple_Values& ConnectionValues,
		const FNavDebugDataSimple_Values& PointValues, float HeightOffset, EPathConnectionType ConnectionType)
	{
		const FConnectionDrawing Drawing(FTileConnectionView{ConnectionValues, PointValues, ConnectionType}, HeightOffset);
		if (!Drawing.DrawsAnything())
		{
			return;
		}
		for (const auto& Tile : PathTiles)
		{
			for (const auto& Entry : Tile.Value.Connections)
			{
				for (const FKestrunePathConnection& Connection : Entry.Value)
				{
					if (Drawing.Takes(Connection))
					{
						Drawing.Draw(Connection);
					}
				}
			}
		}
	}

	void ShowTileConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FTileConnectionView& First,
		const FTileConnectionView& Second, float HeightOffset)
	{
		const FConnectionDrawing FirstDrawing(First, HeightOffset);
		const FConnectionDrawing SecondDrawing(Second, HeightOffset);
		if (!SecondDrawing.DrawsAnything())
		{
			ShowTileConnections(PathTiles, First.ConnectionValues, First.PointValues, HeightOffset, First.ConnectionType);
			return;
		}
		// One walk: the first type is drawn as it is met, the second's connections are kept and drawn after.
		TArray<const FKestrunePathConnection*> Later;
		for (const auto& Tile : PathTiles)
		{
			for (const auto& Entry : Tile.Value.Connections)
			{
				for (const FKestrunePathConnection& Connection : Entry.Value)
				{
					if (FirstDrawing.Takes(Connection))
					{
						FirstDrawing.Draw(Connection);
					}
					if (SecondDrawing.Takes(Connection))
					{
						Later.Add(&Connection);
					}
				}
			}
		}
		for (const FKestrunePathConnection* Connection : Later)
		{
			SecondDrawing.Draw(*Connection);
		}
	}

	void ShowOneWayConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FNavDebugData_TileData& Values)
	{
		if (!Values.ShowImpactPointArrows)
		{
			return;
		}
		const FNavDebugData_Values& Arrow = Values.ImpactPointArrowColor;
		for (const auto& Tile : PathTiles)
		{
			for (const auto& Entry : Tile.Value.Connections)
			{
				const FKestrunePathTileData* Other = PathTiles.Find(Entry.Key);
				if (Other == nullptr || Other->Connections.Contains(Tile.Key))
				{
					continue;
				}
				for (const FKestrunePathConnection& Connection : Entry.Value)
				{
					DrawArrow(Connection.ConnectingPoint, GetScaledOffsetLocation(Connection.ConnectingPoint, Connection.FromPoint, Arrow.SizeMultiplier),
						Arrow.Color, Arrow.Thickness, Arrow.SizeMultiplier);
				}
			}
		}
	}

	void ShowBorderTileConnections(const TMap<FKestruneTile, FKestruneBorderTile>& BorderTiles, const FNavDebugDataSimple_Values& Values, int32 TileSize)
	{
		if (!Values.Show)
		{
			return;
		}
		const FNavDebugData_Values& Style = Values.DebugData;
		for (const auto& Pair : BorderTiles)
		{
			DrawTileBox(Pair.Key, TileSize, Style);
			const FVector From = SkarnNavGrid::GetTileCenter(Pair.Key, TileSize);
			for (const FKestruneTile& Outer : Pair.Value.ConnectedOuterBorderTiles)
			{
				DrawArrow(From, SkarnNavGrid::GetTileCenter(Outer, TileSize), Style.Color, Style.Thickness, Style.SizeMultiplier);
				DrawTileBox(Outer, TileSize, FColor::White, Style.Thickness, Style.SizeMultiplier);
			}
		}
	}

	void ShowFloodFill(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const TMap<int32, FColor>& IslandColors,
		const FNavDebugData_TileData& Values, int32 TileSize)
	{
		if (!Values.ShowTiles)
		{
			return;
		}
		for (const auto& Pair : PathTiles)
		{
			const int32 IslandId = Pair.Value.IslandId;
			const FColor* Stored = IslandColors.Find(IslandId);
			const FColor Color = Stored != nullptr ? *Stored : FColor::MakeRandomSeededColor(IslandId);
			DrawTileBox(Pair.Key, TileSize, Color, Values.TileColor.Thickness, Values.TileColor.SizeMultiplier);
		}
	}

	void DrawValuesBox(const FVector& Location, int32 Size, const FNavDebugDataSimple_Values& Values)
	{
		if (Values.Show)
		{
			DrawBox(Location, Values.DebugData.Color, float(Size) * Values.DebugData.SizeMultiplier, Values.DebugData.Thickness);
		}
	}

	void ShowGridConnections(const FVector& GridOrigin, int32 GridLength, const TArray<FKestruneTile>& Tiles, const FColor& Color)
	{
		// A grid length of 0 gives the tile (0, 0, 0).
		const FKestruneTile OriginTile = UTileFunctionLibrary::GetGridTileByWorld(GridOrigin, 1, GridLength);
		const float HalfLength = float(GridLength) / 2.f;
		for (const FKestruneTile& Tile : Tiles)
		{
			DrawLine(GridOrigin, GridOrigin + OriginTile.GetDirectionTo(Tile) * HalfLength, Color, 2.f);
		}
	}

	void ShowGridTilePart(const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts, const FNavDebugDataSimple_Values& Values, int32 TileSize)
	{
		if (!Values.Show)
		{
			return;
		}
		const FNavDebugData_Values& Style = Values.DebugData;
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			if (!Part.IsValid())
			{
				continue;
			}
			const auto& GroundAirTiles = Part->GetGroundAirTiles();
			for (const auto& Pair : GroundAirTiles)
			{
				DrawOctreeBox(Pair.Key, FColor::Cyan, Style.Thickness, Style.SizeMultiplier);
			}
			for (const auto& Pair : Part->GetPathTiles())
			{
				DrawTileBox(Pair.Key, TileSize, Style);
			}
			for (const auto& Pair : Part->GetAirTiles())
			{
				if (!GroundAirTiles.Contains(Pair.Key))
				{
					DrawOctreeBox(Pair.Key, AirOnlyCellColor, Style.Thickness, Style.SizeMultiplier);
				}
			}
		}
	}
}
