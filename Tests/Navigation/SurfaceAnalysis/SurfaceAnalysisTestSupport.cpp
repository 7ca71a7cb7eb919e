/*
 * Builds small test worlds, runs the surface analysis on one partition at a time and boils the
 * result down to values a test can compare. A scene owns the world and the navigation data;
 * geometry is added through its builder first, then the scene makes a grid for the partition
 * around a location and runs a worker on it to the end. The free functions only read the finished
 * worker: they list walkable tiles, look up connections and digest the whole result into one
 * number.
 */
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"

#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Engine/World/World.h"
#include "Object/UObject/Object.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
	FTraceProfile MakeProfile(ETraceShape Shape)
	{
		FTraceProfile Profile;
		Profile.CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
		Profile.ShapeType = Shape;
		Profile.TraceType = ETraceType::Multi;
		return Profile;
	}

	// FNV-1a over raw bytes.
	struct FHasher
	{
		uint64 Value = 1469598103934665603ull;
		void Bytes(const void* Data, size_t Size)
		{
			const unsigned char* P = static_cast<const unsigned char*>(Data);
			for (size_t I = 0; I < Size; ++I)
			{
				Value = (Value ^ P[I]) * 1099511628211ull;
			}
		}
		// Hashes the object's raw memory, so it suits only types without padding, such as numbers
		// and enums. The overloads below win for vectors and tiles and feed them in member by
		// member.
		template <typename T>
		void Add(const T& V) { Bytes(&V, sizeof(T)); }
		void Add(const FVector& V) { Add(V.X); Add(V.Y); Add(V.Z); }
		void Add(const FKestruneTile& T) { Add(T.X); Add(T.Y); Add(T.Z); }
		void Add(const FKestruneOctreeTile& T) { Add(T.Tile); Add(T.TileSize); Add(T.Size); }
	};
}

UNavGenerationDataTraceProfiles* MakeSmallCharacterTraceProfiles(UObject* Outer)
{
	UNavGenerationDataTraceProfiles* Profiles = NewObject<UNavGenerationDataTraceProfiles>(Outer);
	Profiles->OctreeOverlapProfile = MakeProfile(ETraceShape::Box);
	Profiles->NeighborTraceProfile = MakeProfile(ETraceShape::Line);
	Profiles->SurfaceTraceProfile = MakeProfile(ETraceShape::Line);
	Profiles->CharacterCapsuleOverlapProfile = MakeProfile(ETraceShape::Capsule);
	Profiles->GridConnectionProfile = MakeProfile(ETraceShape::Capsule);
	return Profiles;
}

// Builder is given the world in the initializer list, so TestWorld has to be constructed before
// it.
FSurfaceAnalysisScene::FSurfaceAnalysisScene(int32 GridSize) : Builder(TestWorld.Get())
{
	// The debug world is shared by all scenes: a later scene replaces it and any scene's
	// destructor clears it, so scenes should live one after another.
	NavGridDebug::DebugWorld = TestWorld.Get();
	Profiles = MakeSmallCharacterTraceProfiles(TestWorld.Get());
	NavData.GridSize = GridSize;
	// Copies of NavData point to this same profile object, so a change made through one copy shows
	// in the others.
	NavData.TraceProfiles = Profiles;
}

FSurfaceAnalysisScene::~FSurfaceAnalysisScene()
{
	NavGridDebug::DebugWorld.Reset();
}

UKestruneNavGrid* FSurfaceAnalysisScene::MakeGrid(const FVector& Location)
{
	// Any location inside a partition gives the same grid, because it is snapped to the
	// partition's corner: with 16 tiles of 100 units, (800, 800, 800) falls in grid tile (0, 0,
	// 0).
	const FKestruneTile GridTile = UTileFunctionLibrary::GetGridTileByWorld(Location, NavData.GridSize, NavData.TileSize);
	const FVector Corner = UTileFunctionLibrary::GetWorldByGridTile(GridTile, NavData.GridSize, NavData.TileSize, false);
	UKestruneNavGrid* Grid = NewObject<UKestruneNavGrid>(TestWorld.Get());
	Grid->Initialize(nullptr, FIntVector(int32(Corner.X), int32(Corner.Y), int32(Corner.Z)), NavData, FString());
	return Grid;
}

TSharedPtr<FInspectableAnalyzerWorker> FSurfaceAnalysisScene::Analyze(const FVector& Location)
{
	UKestruneNavGrid* Grid = MakeGrid(Location);
	TSharedPtr<FInspectableAnalyzerWorker> Worker = MakeShared<FInspectableAnalyzerWorker>();
	Worker->Analyze(Grid, NavData);
	// Runs on the calling thread, so the worker is finished on return. It must follow Analyze,
	// which hands over the grid and the data.
	Worker->DoThreadedWork();
	return Worker;
}

TArray<FKestruneTile> OwnWalkableTiles(const FInspectableAnalyzerWorker& Worker)
{
	TArray<FKestruneTile> Tiles;
	for (const auto& Pair : Worker.GetPathTiles())
	{
		// IsBorderTile is not the same as being listed in GetBorderTiles: a full floor still
		// counts 16 * 16 = 256 tiles here, although its edge tiles are in that list.
		if (!Pair.Value.IsBorderTile && Pair.Value.GetSurfaceTypes().Contains(ETileSurfaceType::Walkable))
		{
			Tiles.Add(Pair.Key);
		}
	}
	return Tiles;
}

// Looks in one direction only, from From to To. A pair of tiles can hold several connections, and
// one of the given type is enough.
bool HasConnection(const FInspectableAnalyzerWorker& Worker, const FKestruneTile& From, const FKestruneTile& To, EPathConnectionType Type)
{
	const FKestrunePathTileData* PathTile = Worker.GetPathTiles().Find(From);
	if (PathTile == nullptr)
	{
		return false;
	}
	const TArray<FKestrunePathConnection>* List = PathTile->Connections.Find(To);
	return List != nullptr && List->ContainsByPredicate([Type](const FKestrunePathConnection& C) { return C.PathConnection == Type; });
}

uint64 HashAnalysis(const FInspectableAnalyzerWorker& Worker)
{
	// Each entry is hashed on its own and the entry hashes are sorted, so that map order does not
	// count (it is itself deterministic, but the digest should not depend on it).
	std::vector<uint64> Entries;
	for (const auto& Pair : Worker.GetPathTiles())
	{
		FHasher H;
		H.Add(Pair.Key);
		const FKestrunePathTileData& Tile = Pair.Value;
		// The id goes in as it is, so equal islands numbered differently change the digest.
		H.Add(Tile.IslandId);
		H.Add(Tile.CostToEnter);
		H.Add(Tile.IsBorderTile);
		H.Add(Tile.IsClimbable);
		for (int32 I = 0; I < Tile.GetImpactPointLocations().Num(); ++I)
		{
			H.Add(Tile.GetImpactPointLocations()[I]);
			H.Add(Tile.GetImpactPointNormals()[I]);
			H.Add(Tile.GetSurfaceTypes()[I]);
		}
		for (const auto& Connection : Tile.Connections)
		{
			H.Add(Connection.Key);
			for (const FKestrunePathConnection& C : Connection.Value)
			{
				H.Add(C.FromPoint);
				H.Add(C.ConnectingPoint);
				H.Add(C.ConnectionCost);
				H.Add(C.ConnectionDistance);
				H.Add(C.PathConnection);
			}
		}
		for (const FKestruneOctreeTile& Air : Tile.TouchingAirTiles)
		{
			H.Add(Air);
		}
		Entries.push_back(H.Value);
	}
	for (const auto& Pair : Worker.GetAirTiles())
	{
		FHasher H;
		H.Add(Pair.Key);
		for (const auto& Connection : Pair.Value.AirConnections)
		{
			H.Add(Connection.Key);
		}
		// Each kind of entry after the path tiles is mixed with its own constant, so equal bytes
		// in two kinds do not give equal entries.
		Entries.push_back(H.Value ^ 0x5bd1e995ull);
	}
	for (const auto& Pair : Worker.GetBorderTiles())
	{
		FHasher H;
		H.Add(Pair.Key);
		H.Add(Pair.Value.IslandId);
		for (const FKestruneTile& Outer : Pair.Value.ConnectedOuterBorderTiles)
		{
			H.Add(Outer);
		}
		Entries.push_back(H.Value ^ 0x9e3779b97f4a7c15ull);
	}
	for (const auto& Pair : Worker.GetOutsideGridConnections())
	{
		FHasher H;
		H.Add(Pair.Key);
		for (const int32 Island : Pair.Value)
		{
			H.Add(Island);
		}
		Entries.push_back(H.Value ^ 0xc2b2ae3d27d4eb4full);
	}
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Worker.GetParts())
	{
		FHasher H;
		H.Add(Part->GetLocalIslandId());
		H.Add(Part->GetCenterTile());
		// Only the tile counts of a part are hashed.
		H.Add(Part->GetPathTiles().Num());
		H.Add(Part->GetAirTiles().Num());
		for (const FKestruneTile& Border : Part->GetBorderTiles())
		{
			H.Add(Border);
		}
		for (const auto& Face : Part->GetOuterBorderTilesToGridTiles())
		{
			H.Add(Face.Key);
			H.Add(Face.Value.Num());
		}
		Entries.push_back(H.Value ^ 0x165667b19e3779f9ull);
	}
	std::sort(Entries.begin(), Entries.end());
	FHasher Total;
	for (const uint64 Entry : Entries)
	{
		Total.Add(Entry);
	}
	return Total.Value;
}
