// The world grid controller's debug drawing: the asset-driven view of all its partitions with the views of
// the controller as a whole, the memory estimate, and the runtime overlay of its registered characters.
// Game thread only; the island maps are taken under ControllerLock and read through their shared pointers.
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"

#include "Engine/GameFramework/Character.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

#include <algorithm>
#include <cstdlib>

namespace
{
	// A function-local static is built on first use and then shared by Debug_SetIslandColorRandom
	// and Debug_MakeIslandColor. Until something is set it stays empty, and Debug_MakeIslandColor
	// falls back to std::rand.
	TFunction<int32()>& IslandColorRandom()
	{
		static TFunction<int32()> Random;
		return Random;
	}

	// The centre of a tile at the controller's tile size, raised by Raise tiles.
	FVector RaisedTileCenter(const FKestruneTile& Tile, int32 TileSize, int32 Raise)
	{
		// The tile size is widened before any multiplication, so large tile indexes do not
		// overflow 32 bits. With TileSize 100, tile (2, -1, 0) and Raise 2 give (250, -50, 50)
		// plus 200 on Z, so (250, -50, 250).
		const double Size = double(TileSize);
		return FVector(double(Tile.X) * Size + Size / 2.0, double(Tile.Y) * Size + Size / 2.0, double(Tile.Z) * Size + Size / 2.0)
			+ FVector::UpVector * (double(Raise) * Size);
	}

	FVector GridTileCenter(const FKestruneTile& GridTile, int32 GridSize, int32 TileSize)
	{
		// The edge is multiplied as double for the same reason. With GridSize 10 and TileSize 100
		// the edge is 1000, and grid tile X = -1 has its centre at -1000 + 500 = -500.
		const double Length = double(GridSize) * double(TileSize);
		return FVector(double(GridTile.X) * Length + Length / 2.0, double(GridTile.Y) * Length + Length / 2.0,
			double(GridTile.Z) * Length + Length / 2.0);
	}

	// (R - 25, G - 25, B + 25, 255), each channel wrapping as 8 bits.
	FColor ShiftedColor(const FColor& Color)
	{
		// The uint8 casts do the wrapping: R = 10 becomes -15 and then 241, and B = 240 becomes
		// 265 and then 9. A dark red or a bright blue channel therefore jumps to the other end of
		// its range instead of being clamped.
		return FColor(uint8(Color.R - 25), uint8(Color.G - 25), uint8(Color.B + 25), 255);
	}
}

// Replaces the random source for island colours in all controllers, since the source is one static
// and not a member. Passing an empty function brings std::rand back.
void UGX_WorldGridController::Debug_SetIslandColorRandom(TFunction<int32()> InRandom)
{
	IslandColorRandom() = MoveTemp(InRandom);
}

FColor UGX_WorldGridController::Debug_MakeIslandColor()
{
	const auto Channel = []()
	{
		const TFunction<int32()>& Random = IslandColorRandom();
		// The mask keeps 15 bits, so the value lies in 0 to 32767 whatever the source returns,
		// negative numbers included. The factor maps that range onto a byte: 16384 gives 128.004
		// and so 128, and 32767 gives just under 256 and so 255.
		const int32 Value = (Random ? Random() : std::rand()) & 0x7FFF;
		return uint8(std::min(int32(double(Value) * 0.007812738), 255));
	};
	// The channels are drawn in separate statements because C++ leaves the evaluation order of
	// function arguments open. The fixed order blue, green, red makes a repeatable random source
	// give repeatable colours; swapping the lines changes them.
	const uint8 B = Channel();
	const uint8 G = Channel();
	const uint8 R = Channel();
	return FColor(R, G, B, 255);
}

void UGX_WorldGridController::Debug_ShowDebugData(UNavDebugData& NavDebugData)
{
	// The duration is a setting shared by the NavGridDebug code, so it is written before the pass
	// opens and before the first draw call below.
	NavGridDebug::DrawDuration = NavDebugData.DrawDuration;
	// The pass needs a name: an unnamed temporary would be destroyed at the end of this statement,
	// whereas this one lives until every view below has been drawn.
	const NavGridDebug::FDrawPass Pass;
	for (const auto& Pair : Grids)
	{
		if (IsValid(Pair.Value))
		{
			Pair.Value->Debug_ShowDebugData(NavDebugData);
		}
	}
	// The lookup goes through the centre of the focus grid tile, half an edge away from each
	// border, so rounding cannot tip it into a neighbour. Without a partition there the result is
	// null, which Debug_DrawBorders accepts by drawing nothing.
	const UKestruneNavGrid* FocusGrid = GetNavGridByWorld(GridTileCenter(NavDebugData.FocusGridTile, NavGenerationData.GridSize, NavGenerationData.TileSize));
	Debug_DrawBorders(NavDebugData, FocusGrid);
	Debug_TilePartConnections(NavDebugData);
	Debug_ShowGridTilePartIslands(NavDebugData);
	Debug_DrawGridExtents(NavDebugData);
}

// Draws the seam between Grid and its neighbours. GetBorderTilesForGrid pairs the tiles across
// each shared face; ShowTiles shows the ones on Grid's own side and ShowTraces the ones facing
// them. A border tile without a partner on the other side appears in neither set.
void UGX_WorldGridController::Debug_DrawBorders(const UNavDebugData& NavDebugData, const UKestruneNavGrid* Grid) const
{
	if (Grid == nullptr || !IsValid(Grid))
	{
		return;
	}
	TSet<FKestruneTile> Facing;
	TSet<FKestruneTile> Own;
	GetBorderTilesForGrid(Facing, Own, Grid);
	const FNavDebugData_TileData& View = NavDebugData.ShowValidBorderTiles;
	const int32 TileSize = NavGenerationData.TileSize;
	// The half size is measured from the box centre: TileSize 100 with a multiplier of 0.9 gives
	// 45, a box of 90 that leaves a gap of 10 to the next tile's box.
	const float HalfSize = float(TileSize) * 0.5f * View.TileColor.SizeMultiplier;
	if (View.ShowTiles)
	{
		for (const FKestruneTile& Tile : Own)
		{
			NavGridDebug::DrawBox(RaisedTileCenter(Tile, TileSize, 0), View.TileColor.Color, HalfSize, View.TileColor.Thickness);
		}
	}
	if (View.ShowTraces)
	{
		const FColor TraceColor = NavGridDebug::ToTraceColor(View.TraceColor);
		for (const FKestruneTile& Tile : Facing)
		{
			NavGridDebug::DrawBox(RaisedTileCenter(Tile, TileSize, 0), TraceColor, HalfSize, View.TileColor.Thickness);
		}
	}
}

// Draws each live part as a box over its centre tile, with an arrow and a box for each part it
// connects to. A part reached from several others gets its neighbour box drawn once for each of
// those connections.
void UGX_WorldGridController::Debug_TilePartConnections(const UNavDebugData& NavDebugData) const
{
	const FNavDebugData_TileData& View = NavDebugData.ShowGridTilePartConnections;
	if (!View.ShowTiles && !View.ShowImpactPointArrows)
	{
		return;
	}
	const TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> Islands = GetIslandIdToGridTileParts();
	if (!Islands.IsValid())
	{
		return;
	}
	const int32 TileSize = NavGenerationData.TileSize;
	const float HalfSize = float(TileSize) * View.TileColor.SizeMultiplier * 0.5f;
	const FColor NeighbourColor = ShiftedColor(View.TileColor.Color);
	for (const auto& Island : *Islands)
	{
		for (const TWeakPtr<FKestruneGridTilePart>& WeakPart : Island.Value)
		{
			// The map holds its parts weakly, so a part may be gone by now and is then skipped.
			// The pinned pointer keeps a live one in existence while its connections are walked.
			const TSharedPtr<FKestruneGridTilePart> Part = WeakPart.Pin();
			if (!Part.IsValid())
			{
				continue;
			}
			// A part is drawn two tiles up as the source of connections and one tile up as their
			// target. The two boxes of one part thus stay apart, and an arrow between parts of
			// equal height falls by one tile towards its target.
			const FVector From = RaisedTileCenter(Part->GetCenterTile(), TileSize, 2);
			if (View.ShowTiles)
			{
				NavGridDebug::DrawBox(From, View.TileColor.Color, HalfSize, View.TileColor.Thickness);
			}
			for (const auto& Connection : Part->GetGridTilePartConnections())
			{
				if (!Connection.Key.IsValid())
				{
					continue;
				}
				const FVector To = RaisedTileCenter(Connection.Key->GetCenterTile(), TileSize, 1);
				if (View.ShowTiles)
				{
					NavGridDebug::DrawBox(To, NeighbourColor, HalfSize, View.TileColor.Thickness);
				}
				if (View.ShowImpactPointArrows)
				{
					NavGridDebug::DrawArrow(From, To, View.ImpactPointArrowColor.Color, View.ImpactPointArrowColor.Thickness,
						View.ImpactPointArrowColor.SizeMultiplier);
				}
			}
		}
	}
}

// Shows which island each part belongs to: lines along the connections come from the
// island-to-parts map, boxes from the part-to-island map. Either half is left out when its map is
// null. The asset is not const because new island colours are stored in it.
void UGX_WorldGridController::Debug_ShowGridTilePartIslands(UNavDebugData& NavDebugData) const
{
	const FNavDebugData_TileData& View = NavDebugData.ShowGridTilePartIslands;
	if (!View.ShowTiles && !View.ShowImpactPointArrows)
	{
		return;
	}
	const TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> Islands = GetIslandIdToGridTileParts();
	const TSharedPtr<FWorldGridTaskData::FGridTilePartToIslandIdMap> PartIslands = GetGridTilePartToIslandId();
	// Looks up the island's colour and makes one the first time the island is seen, so its lines
	// and boxes match and later calls reuse it. The colour is returned by value, since a later Add
	// may move the elements of the map.
	const auto ColorOf = [&NavDebugData](int32 Island) -> FColor
	{
		if (const FColor* Stored = NavDebugData.GridTilePartIslandColors.Find(Island))
		{
			return *Stored;
		}
		return NavDebugData.GridTilePartIslandColors.Add(Island, Debug_MakeIslandColor());
	};
	const int32 TileSize = NavGenerationData.TileSize;
	if (View.ShowImpactPointArrows && Islands.IsValid())
	{
		for (const auto& Island : *Islands)
		{
			const FColor Color = ColorOf(Island.Key);
			for (const TWeakPtr<FKestruneGridTilePart>& WeakPart : Island.Value)
			{
				const TSharedPtr<FKestruneGridTilePart> Part = WeakPart.Pin();
				if (!Part.IsValid())
				{
					continue;
				}
				const FVector From = RaisedTileCenter(Part->GetCenterTile(), TileSize, 2);
				for (const auto& Connection : Part->GetGridTilePartConnections())
				{
					if (!Connection.Key.IsValid())
					{
						continue;
					}
					// Both ends are raised by two tiles here, so the line keeps the slope between
					// the two centre tiles, unlike the arrows of Debug_TilePartConnections.
					const FVector Toward = RaisedTileCenter(Connection.Key->GetCenterTile(), TileSize, 2);
					NavGridDebug::DrawLine(From, NavGridDebug::GetScaledOffsetLocation(From, Toward, View.ImpactPointArrowColor.SizeMultiplier), Color,
						View.ImpactPointArrowColor.Thickness);
				}
			}
		}
	}
	if (View.ShowTiles && PartIslands.IsValid())
	{
		const float HalfSize = float(TileSize) * View.TileColor.SizeMultiplier;
		for (const auto& Pair : *PartIslands)
		{
			const TSharedPtr<FKestruneGridTilePart> Part = Pair.Key.Pin();
			if (Part.IsValid())
			{
				NavGridDebug::DrawBox(RaisedTileCenter(Part->GetCenterTile(), TileSize, 1), ColorOf(Pair.Value), HalfSize, View.TileColor.Thickness);
			}
		}
	}
}

// Outlines the grid tiles around the focus grid tile that have no partition. The range counts grid
// tiles to each side, so (1, 1, 0) visits 3 x 3 x 1 = 9 of them, and a negative component visits
// none. The work grows with the product of all three axes.
void UGX_WorldGridController::Debug_DrawGridExtents(const UNavDebugData& NavDebugData) const
{
	if (!NavDebugData.ShowGridTiles)
	{
		return;
	}
	const FIntVector& Range = NavDebugData.ShowGridTileRange;
	const int32 GridSize = NavGenerationData.GridSize;
	const int32 TileSize = NavGenerationData.TileSize;
	const float HalfExtent = float(double(GridSize) * double(TileSize) / 2.0);
	for (int32 X = -Range.X; X <= Range.X; ++X)
	{
		for (int32 Y = -Range.Y; Y <= Range.Y; ++Y)
		{
			for (int32 Z = -Range.Z; Z <= Range.Z; ++Z)
			{
				const FKestruneTile GridTile(NavDebugData.FocusGridTile.X + X, NavDebugData.FocusGridTile.Y + Y, NavDebugData.FocusGridTile.Z + Z);
				// Only the key is tested, so a grid tile whose entry holds an invalid partition
				// still counts as present and gets no box.
				if (!Grids.Contains(GridTile))
				{
					NavGridDebug::DrawBox(GridTileCenter(GridTile, GridSize, TileSize), FColor::Blue, HalfExtent, 8.f);
				}
			}
		}
	}
}

// Adds up the figures the partitions report for themselves. The part and island maps of the
// controller are not counted, and without a valid partition the result is 0.
float UGX_WorldGridController::Debug_GetSize() const
{
	float Kilobytes = 0.f;
	for (const auto& Pair : Grids)
	{
		if (IsValid(Pair.Value))
		{
			Kilobytes += Pair.Value->Debug_GetSize();
		}
	}
	return Kilobytes;
}

void UGX_WorldGridController::Debug_DrawDebugRuntime()
{
	// The two overlays have separate switches. An early return in the first, for example with no
	// registered characters, does not keep the grid tile numbers from being drawn.
	Debug_DrawTilesRuntime();
	Debug_DrawGridTileNumbers();
}

void UGX_WorldGridController::Debug_DrawTilesRuntime() const
{
	if (RegisteredCharacters.IsEmpty()
		|| !(SkarnNavigationDebug::bShowGroundTile || SkarnNavigationDebug::bShowGridTileParts || SkarnNavigationDebug::bShowGoalGridTileParts))
	{
		return;
	}
	const NavGridDebug::FDrawPass Pass;
	const int32 TileSize = NavGenerationData.TileSize;
	const FGameplayTag& Filter = SkarnNavigationDebug::ShowNavForCharacterType;
	// One snapshot of the part map for every character, instead of one per character.
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> PartSnapshot =
		SkarnNavigationDebug::bShowGridTileParts ? GetGridTilesToGridTileParts() : nullptr;
	// The raw pointers serve only to compare identity, so that two characters standing on one part
	// draw it once. PartSnapshot keeps the parts alive during the loop, so no address can be
	// reused for another part.
	TSet<const FKestruneGridTilePart*> DrawnParts;
	DrawnParts.Reserve(RegisteredCharacters.Num());
	for (const auto& Pair : RegisteredCharacters)
	{
		const ACharacter* Character = Pair.Key;
		if (Character == nullptr || !IsValid(Character))
		{
			continue;
		}
		// An invalid filter tag lets every character through. MatchesTag also accepts child tags,
		// so a filter on a parent tag covers all character types below it.
		if (Filter.IsValid() && !UGX_CharacterFunctionLibrary::GetCharacterTag(Character).MatchesTag(Filter))
		{
			continue;
		}
		// The feet position is used because it lies at ground level, where rounding matters: feet
		// at Z = -0.4 round to 0 and stay in tile 0, while -0.6 rounds to -1 and falls into tile
		// -1.
		const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(UGX_CharacterFunctionLibrary::GetFeetTransform(Character).GetLocation(), TileSize);
		if (SkarnNavigationDebug::bShowGroundTile)
		{
			NavGridDebug::DrawBox(RaisedTileCenter(Tile, TileSize, 0), FColor::Blue, float(TileSize) * 0.45f, 2.f);
		}
		// The snapshot is null both when the part view is switched off and when no map has been
		// published, so this one test covers both cases.
		if (PartSnapshot.IsValid())
		{
			// The result points into an array of the snapshot, so it must not be kept longer than
			// PartSnapshot.
			const TSharedPtr<FKestruneGridTilePart>* Part = FindGridTilePartByTile(Tile, *PartSnapshot);
			if (Part != nullptr && !DrawnParts.Contains(Part->Get()))
			{
				(*Part)->Debug_DrawPathTiles();
				DrawnParts.Add(Part->Get());
			}
		}
	}
}

void UGX_WorldGridController::Debug_DrawGridTileNumbers() const
{
	if (!bDebugDrawGridTileNumbers)
	{
		return;
	}
	for (const auto& Pair : Grids)
	{
		if (IsValid(Pair.Value))
		{
			Pair.Value->Debug_DrawGridTileNumber();
		}
	}
}

// Entry of the runtime overlay for the whole system: it passes the call on to each valid world
// grid controller, which then decides by its own switches what to draw.
void UKestruneNavGridSystemController::Debug_DrawDebugRuntime()
{
	for (const auto& Pair : WorldGridControllers)
	{
		if (IsValid(Pair.Value))
		{
			Pair.Value->Debug_DrawDebugRuntime();
		}
	}
}

void FKestruneGridTilePart::Debug_DrawPathTiles() const
{
	// Slightly less than half a tile: TileSize 100 gives 49.25, so the boxes of adjacent tiles
	// stay 1.5 units apart and can be told from each other.
	const float HalfSize = float(TileSize) * 0.4925f;
	for (const auto& Pair : PathTiles)
	{
		const int32 Directions = Pair.Value.NumberOfDirections;
		// The limits are inclusive and tested from low to high: up to 2 directions is red, 3 and 4
		// orange, 5 and 6 yellow, 7 or more green. Reordering the tests would break the bands.
		const FColor Color = Directions <= 2 ? FColor::Red : Directions <= 4 ? FColor::Orange : Directions <= 6 ? FColor::Yellow : FColor::Green;
		NavGridDebug::DrawBox(SkarnNavGrid::GetTileCenter(Pair.Key, TileSize), Color, HalfSize, 1.f);
	}
}
