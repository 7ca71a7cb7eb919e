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

	void ShowTileConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FNavDebugDataSimple_Values& ConnectionValues,
		const FNavDebugDataSimple_Values& PointValues, float HeightOffset, EPathConnectionType ConnectionType)
	{
		// A multiplier of 0 would put the arrow's end at infinity: no arrow then.
		const bool bArrows = ConnectionValues.Show && ConnectionValues.DebugData.SizeMultiplier != 0.f;
		if (!bArrows && !PointValues.Show)
		{
			return;
		}
		const FNavDebugData_Values& Arrow = ConnectionValues.DebugData;
		const FNavDebugData_Values& Point = PointValues.DebugData;
		const FVector Up(0.0, 0.0, HeightOffset);
		for (const auto& Tile : PathTiles)
		{
			for (const auto& Entry : Tile.Value.Connections)
			{
				for (const FKestrunePathConnection& Connection : Entry.Value)
				{
					if (Connection.PathConnection != ConnectionType)
					{
						continue;
					}
					const FVector Start = Connection.FromPoint + Up;
					if (bArrows)
					{
						const FVector Direction = (Connection.ConnectingPoint - Connection.FromPoint).GetSafeNormal(1e-8);
						const float Length = Connection.ConnectionDistance / Arrow.SizeMultiplier;
						DrawArrow(Start, Start + Direction * Length, Arrow.Color, Arrow.Thickness, HeadSize20);
					}
					if (PointValues.Show)
					{
						DrawPoint(Start, Point.Color, Point.SizeMultiplier * PointSizePerMultiplier);
					}
				}
			}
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
