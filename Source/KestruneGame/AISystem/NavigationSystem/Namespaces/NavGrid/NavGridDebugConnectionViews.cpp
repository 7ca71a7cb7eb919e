/*
 * Draws how the tiles of a partition link to each other, to border tiles and to neighbouring
 * partitions, and how they group into islands and parts. Connection views walk the nested maps
 * from path tile to neighbour to single connection and leave the choice and the drawing to a small
 * helper set up once per call. The one-way view first builds a lookup over the same map, because
 * it has to ask of every link whether the other side links back. That lookup holds pointers into
 * the map, so the map must not change while it is in use. The remaining views go straight from
 * their input to boxes, arrows and lines.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugConnectionViews.h"

#include "Core/Math/MathUtility.h"

#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugAirViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <vector>

namespace NavGridDebug
{
	namespace
	{
		constexpr float HeadSize20 = 1.f;
		// Turns a size multiplier into a point size: a multiplier of 2 gives 16.
		constexpr float PointSizePerMultiplier = 8.f;
		// Air cells of a part that hold no ground: blue 185, the other channels (alpha too) 0.
		constexpr FColor AirOnlyCellColor(0, 0, 185, 0);
	}

	void DrawTileBox(const FKestruneTile& Tile, int32 TileSize, const FColor& Color, float Thickness, float SizeMultiplier)
	{
		// A tile of 100 units with a multiplier of 0.9 gives a half size of 45, which leaves a gap
		// of 10 units between the boxes of adjacent tiles.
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
			// False for every connection when neither arrows nor points are shown, so a walk made
			// for the other type needs no extra test.
			[[nodiscard]] bool Takes(const FKestrunePathConnection& Connection) const { return DrawsAnything() && Connection.PathConnection == Type; }

			void Draw(const FKestrunePathConnection& Connection) const
			{
				const FVector Start = Connection.FromPoint + Up;
				if (bArrows)
				{
					// Connections whose two points coincide get a zero direction, so the arrow
					// shrinks to its start instead of dividing by a zero length.
					const FVector Direction = (Connection.ConnectingPoint - Connection.FromPoint).GetSafeNormal(1e-8);
					// The multiplier divides here, so a larger value shortens the arrow: a
					// distance of 100 with a multiplier of 2 gives 50. The constructor has already
					// turned arrows off for a multiplier of 0.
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
		// With nothing to draw for the second type there is nothing to keep for later, and the
		// single-type overload does the rest. It also returns at once if the first type is hidden
		// too.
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
					// A separate test, not an else: when both views name the same type, a
					// connection is drawn for the first and kept for the second.
					if (SecondDrawing.Takes(Connection))
					{
						// Stores addresses of connections inside PathTiles, which stay valid
						// because the map is const here and is not changed before the second loop.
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

	namespace
	{
		// Which tiles each path tile connects to, for the one-way test: the path tiles numbered in map order in
		// a dense box over them, and for each the bits of the neighbours (of the 27 offsets) its connection
		// map names. A tile that also names tiles further away carries FarBit and is asked its map for those.
		class FConnectedTiles
		{
		public:
			// The 27 neighbour offsets take bits 0 to 26, so this is the first free bit of the
			// mask.
			static constexpr uint32 FarBit = 1u << 27;
			// Boxes above this many cells are left to the maps.
			static constexpr int64 MaxCells = int64(1) << 24;

			explicit FConnectedTiles(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles)
			{
				// Leaves bDense false, so Find falls back to the map. The bounds below would make
				// no sense without at least one tile.
				if (PathTiles.IsEmpty())
				{
					return;
				}
				FKestruneTile Min(MAX_int32, MAX_int32, MAX_int32);
				FKestruneTile Max(MIN_int32, MIN_int32, MIN_int32);
				for (const auto& Tile : PathTiles)
				{
					Min = FKestruneTile(FMath::Min(Min.X, Tile.Key.X), FMath::Min(Min.Y, Tile.Key.Y), FMath::Min(Min.Z, Tile.Key.Z));
					Max = FKestruneTile(FMath::Max(Max.X, Tile.Key.X), FMath::Max(Max.Y, Tile.Key.Y), FMath::Max(Max.Z, Tile.Key.Z));
				}
				// Widened to 64 bits before subtracting, since tiles at opposite ends of the int32
				// range would overflow it.
				const int64 SizeX = int64(Max.X) - Min.X + 1;
				const int64 SizeY = int64(Max.Y) - Min.Y + 1;
				const int64 SizeZ = int64(Max.Z) - Min.Z + 1;
				// X and Y are checked first so that their product fits in 64 bits; dividing by
				// SizeZ avoids the product of all three. For 300 x 300 x 200 tiles, 90000 is above
				// 16777216 / 200 = 83886, so the box is refused. A SizeZ above the limit makes the
				// quotient 0 and is refused too.
				if (SizeX > MaxCells || SizeY > MaxCells || SizeX * SizeY > MaxCells / SizeZ)
				{
					return;
				}
				Origin = Min;
				Size = FKestruneTile(int32(SizeX), int32(SizeY), int32(SizeZ));
				// -1 marks a cell of the box that holds no path tile.
				Cells.assign(size_t(SizeX * SizeY * SizeZ), -1);
				Tiles.reserve(size_t(PathTiles.Num()));
				Masks.reserve(size_t(PathTiles.Num()));
				for (const auto& Tile : PathTiles)
				{
					// Taken before the push_back calls below, so the number is the position this
					// tile gets in both Tiles and Masks. The two have to grow together.
					Cells[size_t(CellOf(Tile.Key))] = int32(Tiles.size());
					uint32 Mask = 0;
					for (const auto& Entry : Tile.Value.Connections)
					{
						const int32 Bit = NeighborBit(Entry.Key - Tile.Key);
						// One bit answers for a direct neighbour. All targets further away share
						// FarBit, which says only that some exist, not which.
						Mask |= Bit >= 0 ? 1u << Bit : FarBit;
					}
					Tiles.push_back(&Tile.Value);
					Masks.push_back(Mask);
				}
				// Set last, so each early return above leaves the object in its map-based mode.
				bDense = true;
			}

			// The path tile at Tile, if any, and whether it has a connection toward Toward.
			// Null: Tile is no path tile.
			[[nodiscard]] const FKestrunePathTileData* Find(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FKestruneTile& Tile,
				const FKestruneTile& Toward, bool& bConnectsBack) const
			{
				if (!bDense)
				{
					const FKestrunePathTileData* Other = PathTiles.Find(Tile);
					bConnectsBack = Other != nullptr && Other->Connections.Contains(Toward);
					return Other;
				}
				const int64 Cell = CellOf(Tile);
				const int32 Index = Cell >= 0 ? Cells[size_t(Cell)] : -1;
				// Covers both a tile outside the box and an empty cell inside it. bConnectsBack is
				// left as the caller set it, so the null result has to be tested first.
				if (Index < 0)
				{
					return nullptr;
				}
				const uint32 Mask = Masks[size_t(Index)];
				const int32 Bit = NeighborBit(Toward - Tile);
				// A neighbour is settled by its bit alone. For a tile further away the map is
				// searched only when FarBit is set.
				bConnectsBack = Bit >= 0 ? (Mask & (1u << Bit)) != 0 : (Mask & FarBit) != 0 && Tiles[size_t(Index)]->Connections.Contains(Toward);
				return Tiles[size_t(Index)];
			}

		private:
			// The bit of a neighbour offset (each axis -1, 0 or 1), else -1.
			static int32 NeighborBit(const FKestruneTile& Offset)
			{
				// The cast folds two comparisons into one: an offset of -2 becomes -1, which wraps
				// to a huge unsigned value and fails just as an offset of 2 does.
				if (uint32(Offset.X + 1) > 2u || uint32(Offset.Y + 1) > 2u || uint32(Offset.Z + 1) > 2u)
				{
					return -1;
				}
				// Reads the shifted offset as a base 3 number: (-1, -1, -1) gives 0, (1, 0, 0)
				// gives 14 and (1, 1, 1) gives 26.
				return (Offset.X + 1) + 3 * (Offset.Y + 1) + 9 * (Offset.Z + 1);
			}

			// The cell of Tile in the box, or -1 outside it.
			[[nodiscard]] int64 CellOf(const FKestruneTile& Tile) const
			{
				const int64 X = int64(Tile.X) - Origin.X;
				const int64 Y = int64(Tile.Y) - Origin.Y;
				const int64 Z = int64(Tile.Z) - Origin.Z;
				if (X < 0 || Y < 0 || Z < 0 || X >= Size.X || Y >= Size.Y || Z >= Size.Z)
				{
					return -1;
				}
				// X runs fastest, then Y, then Z. In a box of 4 x 5 x 6, the cell at (1, 2, 3)
				// from the origin is 1 + 4 * (2 + 5 * 3) = 69.
				return X + Size.X * (Y + int64(Size.Y) * Z);
			}

			bool bDense = false;
			FKestruneTile Origin;
			FKestruneTile Size;
			std::vector<int32> Cells;
			std::vector<const FKestrunePathTileData*> Tiles;
			std::vector<uint32> Masks;
		};
	}

	void ShowOneWayConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FNavDebugData_TileData& Values)
	{
		if (!Values.ShowImpactPointArrows)
		{
			return;
		}
		const FNavDebugData_Values& Arrow = Values.ImpactPointArrowColor;
		const FConnectedTiles Connected(PathTiles);
		for (const auto& Tile : PathTiles)
		{
			for (const auto& Entry : Tile.Value.Connections)
			{
				bool bConnectsBack = false;
				// Skips targets that are no path tiles here, as nothing is known of their links,
				// and targets that name this tile in their connection map. The key alone counts,
				// even if its list of connections is empty.
				if (Connected.Find(PathTiles, Entry.Key, Tile.Key, bConnectsBack) == nullptr || bConnectsBack)
				{
					continue;
				}
				for (const FKestrunePathConnection& Connection : Entry.Value)
				{
					// Drawn from the far point back toward this tile, along the direction that has
					// no connection. The multiplier sets both the arrow's reach and its head size.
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
			// Seeding with the island id gives all tiles of an island the same colour, and the
			// same one again on later calls, when none is stored.
			const FColor Color = Stored != nullptr ? *Stored : FColor::MakeRandomSeededColor(IslandId);
			DrawTileBox(Pair.Key, TileSize, Color, Values.TileColor.Thickness, Values.TileColor.SizeMultiplier);
		}
	}

	void DrawValuesBox(const FVector& Location, int32 Size, const FNavDebugDataSimple_Values& Values)
	{
		if (Values.Show)
		{
			// Size is used as the half size without halving, so a size of 50 with a multiplier of
			// 1 gives a box 100 units wide.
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
			// Half the grid length keeps the line short of the neighbour's centre: with a length
			// of 3200 the direction is scaled by 1600.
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
				// Cells that hold ground were already drawn in cyan; drawing them again here would
				// put a blue box on the same spot.
				if (!GroundAirTiles.Contains(Pair.Key))
				{
					DrawOctreeBox(Pair.Key, AirOnlyCellColor, Style.Thickness, Style.SizeMultiplier);
				}
			}
		}
	}
}
