/*
 * Builds small tile graphs and prices paths over them, so that planner results can be checked
 * against costs worked out apart from the planner. MakePart turns a tile list, such as one from
 * Rect, into a part, and Link joins finished parts. PathCost and OptimalCost both price steps
 * through FindData and StepCost, so a found path and the best possible one are measured by the
 * same rule.
 */
#include "Navigation/Planning/PlanningTestGraphs.h"

#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathConnection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "Navigation/LinkedPartsTestSupport.h"

#include <limits>
#include <queue>
#include <vector>

namespace PlanningTest
{
	// Tile (2, 1, 1) gives (250, 150, 100): half an edge is added on X and Y, none on Z.
	FVector FloorPoint(const FKestruneTile& Tile)
	{
		return FVector(Tile.X * TileSize + TileSize * 0.5, Tile.Y * TileSize + TileSize * 0.5, double(Tile.Z * TileSize));
	}

	TSharedPtr<FKestruneGridTilePart> MakePart(const FKestruneTile& GridTile, const TArray<FKestruneTile>& Tiles,
		const std::function<float(const FKestruneTile&)>& CostOf)
	{
		const TSet<FKestruneTile> Members(Tiles);
		FKestruneGridTilePart::FPathTileMap Map;
		for (const FKestruneTile& Tile : Tiles)
		{
			FKestrunePathTileData Data(Tile, TileSize);
			const int32 Point = Data.SetLocation(FloorPoint(Tile), FVector::UpVector);
			Data.SetSurfaceType(ETileSurfaceType::Walkable, Point);
			// Each tile adds only its outgoing connections; the neighbour adds the way back on its
			// own turn. Z is not varied, so tiles at different heights stay unconnected.
			for (const FKestruneTile& Offset : {FKestruneTile(1, 0, 0), FKestruneTile(-1, 0, 0), FKestruneTile(0, 1, 0), FKestruneTile(0, -1, 0)})
			{
				const FKestruneTile To(Tile.X + Offset.X, Tile.Y + Offset.Y, Tile.Z + Offset.Z);
				if (!Members.Contains(To))
				{
					continue;
				}
				FKestrunePathConnection Connection;
				Connection.FromPoint = FloorPoint(Tile);
				Connection.ConnectingPoint = FloorPoint(To);
				Connection.ConnectionDistance = float(TileSize);
				// The price belongs to the tile being entered, so the two directions between a
				// pair may differ. Without CostOf a step totals 2: cost 1 plus one tile edge of
				// distance.
				Connection.ConnectionCost = CostOf ? CostOf(To) : 1.f;
				Connection.PathConnection = EPathConnectionType::Walkable;
				Data.AddConnection(To, Connection);
			}
			Map.Add(Tile, Data);
		}
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, 0);
		Part->SetPathTiles(Map);
		// Link joins parts both ways; the links are broken when the test ends.
		return NavigationTest::UnlinkAtTestEnd(Part);
	}

	TArray<FKestruneTile> Rect(int32 X0, int32 Y0, int32 X1, int32 Y1, int32 Z, const std::function<bool(const FKestruneTile&)>& Skip)
	{
		TArray<FKestruneTile> Tiles;
		for (int32 X = X0; X <= X1; ++X)
		{
			for (int32 Y = Y0; Y <= Y1; ++Y)
			{
				const FKestruneTile Tile(X, Y, Z);
				if (!Skip || !Skip(Tile))
				{
					Tiles.Add(Tile);
				}
			}
		}
		return Tiles;
	}

	void Link(const TSharedPtr<FKestruneGridTilePart>& A, const TSharedPtr<FKestruneGridTilePart>& B, const FKestruneTile& Tile)
	{
		A->AddGridTilePartConnection(B, Tile);
		B->AddGridTilePartConnection(A, Tile);
		A->MergeWorkerThreadIntoMainThread();
		B->MergeWorkerThreadIntoMainThread();
	}

	namespace
	{
		// The first part in Parts that holds the tile wins, so their order matters where parts
		// overlap.
		const FKestrunePathTileData* FindData(const FKestruneTile& Tile, const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts)
		{
			for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
			{
				if (const FKestrunePathTileData* Data = Part->GetPathTileData(Tile))
				{
					return Data;
				}
			}
			return nullptr;
		}

		// Takes the cheapest of parallel connections. An unconnected tile gives the largest float,
		// so a path with a gap comes out huge, not negative.
		float StepCost(const FKestrunePathTileData& From, const FKestruneTile& To)
		{
			float Best = std::numeric_limits<float>::max();
			if (const TArray<FKestrunePathConnection>* Connections = From.Connections.Find(To))
			{
				for (const FKestrunePathConnection& Connection : *Connections)
				{
					Best = FMath::Min(Best, Connection.ConnectionCost + Connection.ConnectionDistance / float(TileSize));
				}
			}
			return Best;
		}
	}

	// Order must list every step, without merged waypoints. An empty or one-tile order costs 0; -1
	// means that a tile before the last is in none of the parts.
	float PathCost(const TArray<FKestruneTile>& Order, const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts)
	{
		float Cost = 0.f;
		for (int32 Index = 0; Index + 1 < Order.Num(); ++Index)
		{
			const FKestrunePathTileData* Data = FindData(Order[Index], Parts);
			if (Data == nullptr)
			{
				return -1.f;
			}
			Cost += StepCost(*Data, Order[Index + 1]);
		}
		return Cost;
	}

	float OptimalCost(const FKestruneTile& Start, const FKestruneTile& Goal, const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts)
	{
		TMap<FKestruneTile, float> Best;
		using FEntry = std::pair<float, FKestruneTile>;
		// A priority_queue keeps its largest element on top, so the comparison is reversed to pop
		// the cheapest entry.
		const auto Greater = [](const FEntry& A, const FEntry& B) { return A.first > B.first; };
		std::priority_queue<FEntry, std::vector<FEntry>, decltype(Greater)> Open(Greater);
		Best.Add(Start, 0.f);
		Open.push({0.f, Start});
		while (!Open.empty())
		{
			const FEntry Entry = Open.top();
			Open.pop();
			// A tile is pushed again when its cost drops, and the older, dearer entries are
			// skipped here.
			if (Entry.first > Best.FindRef(Entry.second))
			{
				continue;
			}
			// Tested on popping, not on pushing: with no negative step costs, only a popped cost
			// is final.
			if (Entry.second == Goal)
			{
				return Entry.first;
			}
			const FKestrunePathTileData* Data = FindData(Entry.second, Parts);
			if (Data == nullptr)
			{
				continue;
			}
			for (const auto& Neighbor : Data->Connections)
			{
				const float Cost = Entry.first + StepCost(*Data, Neighbor.Key);
				const float* Known = Best.Find(Neighbor.Key);
				if (Known == nullptr || Cost < *Known)
				{
					Best.Add(Neighbor.Key, Cost);
					Open.push({Cost, Neighbor.Key});
				}
			}
		}
		return -1.f;
	}
}
