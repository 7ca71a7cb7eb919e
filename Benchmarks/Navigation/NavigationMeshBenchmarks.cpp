// The engine navigation mesh on the seeded voxel terrain: synchronous path queries (projection, Detour's
// polygon search and string pulling) over 200 start and goal pairs, against a plain reference A*
// (binary heap, closed array) over the same polygon graph, on the bare terrain (argument 0: its smooth
// slopes make a mesh of a few large polygons) and with a seeded field of boxes on it (argument 1); and
// the build of the tiles around 8 navigation invokers on a larger stretch of the same terrain.
//
// Both searches are measured on one graph metric for the cost check: a polygon is its centroid, a step
// between linked polygons costs the distance between their centroids times the area cost of the one
// entered. The reference is optimal on that graph; Detour's corridor, found on its own edge-midpoint
// metric, is costed on the same graph afterwards (counters "OptimalShare", "MaxExcess").
#include "Core/Math/RandomStream.h"
#include "Engine/AI/Navigation/NavigationInvokerComponent.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"
#include "TestSupport/SeededTerrain.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <benchmark/benchmark.h>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

namespace
{
	constexpr int32 NumPairs = 200;

	// The polygon graph of a Detour mesh, with dense indices.
	struct FPolyGraph
	{
		std::vector<dtPolyRef> Refs;
		std::unordered_map<dtPolyRef, int32> IndexOf;
		std::vector<FVector> Centroids;
		std::vector<float> EnterCost;
		// Neighbours in CSR form.
		std::vector<int32> FirstEdge;
		std::vector<int32> Edges;

		explicit FPolyGraph(const dtNavMesh& Mesh)
		{
			for (int TileIndex = 0; TileIndex < Mesh.getMaxTiles(); ++TileIndex)
			{
				const dtMeshTile* Tile = Mesh.getTile(TileIndex);
				if (Tile == nullptr || Tile->header == nullptr)
				{
					continue;
				}
				const dtPolyRef Base = Mesh.getPolyRefBase(Tile);
				for (int Poly = 0; Poly < Tile->header->polyCount; ++Poly)
				{
					const dtPoly& P = Tile->polys[Poly];
					FVector Sum(0.0, 0.0, 0.0);
					for (int Vertex = 0; Vertex < P.vertCount; ++Vertex)
					{
						const float* V = &Tile->verts[P.verts[Vertex] * 3];
						Sum += FVector(V[0], -V[2], V[1]);
					}
					IndexOf.emplace(Base | dtPolyRef(Poly), int32(Refs.size()));
					Refs.push_back(Base | dtPolyRef(Poly));
					Centroids.push_back(Sum / double(FMath::Max<int>(P.vertCount, 1)));
					EnterCost.push_back(1.f);
				}
			}
			FirstEdge.assign(Refs.size() + 1, 0);
			for (size_t Index = 0; Index < Refs.size(); ++Index)
			{
				FirstEdge[Index] = int32(Edges.size());
				const dtMeshTile* Tile = nullptr;
				const dtPoly* Poly = nullptr;
				Mesh.getTileAndPolyByRefUnsafe(Refs[Index], &Tile, &Poly);
				for (unsigned int Link = Poly->firstLink; Link != DT_NULL_LINK; Link = Tile->links[Link].next)
				{
					const auto Found = IndexOf.find(Tile->links[Link].ref);
					if (Found != IndexOf.end())
					{
						Edges.push_back(Found->second);
					}
				}
			}
			FirstEdge[Refs.size()] = int32(Edges.size());
		}

		double StepCost(int32 From, int32 To) const { return FVector::Dist(Centroids[size_t(From)], Centroids[size_t(To)]) * EnterCost[size_t(To)]; }

		double CorridorCost(const TArray<NavNodeRef>& Corridor) const
		{
			double Cost = 0.0;
			for (int32 Index = 1; Index < Corridor.Num(); ++Index)
			{
				Cost += StepCost(IndexOf.at(dtPolyRef(Corridor[Index - 1])), IndexOf.at(dtPolyRef(Corridor[Index])));
			}
			return Cost;
		}
	};

	// The reference: A* with a binary heap (lazy deletion) and a closed array, over the polygon graph.
	struct FReferenceAStar
	{
		const FPolyGraph& Graph;
		std::vector<double> Best;
		std::vector<uint8> Closed;

		explicit FReferenceAStar(const FPolyGraph& InGraph) : Graph(InGraph), Best(InGraph.Refs.size()), Closed(InGraph.Refs.size()) {}

		// The cost of the cheapest way from Start to Goal, or a negative value for none.
		double Search(int32 Start, int32 Goal)
		{
			std::fill(Best.begin(), Best.end(), std::numeric_limits<double>::max());
			std::fill(Closed.begin(), Closed.end(), uint8(0));
			using FEntry = std::pair<double, int32>;
			std::priority_queue<FEntry, std::vector<FEntry>, std::greater<FEntry>> Open;
			const FVector& GoalAt = Graph.Centroids[size_t(Goal)];
			Best[size_t(Start)] = 0.0;
			Open.emplace(FVector::Dist(Graph.Centroids[size_t(Start)], GoalAt), Start);
			while (!Open.empty())
			{
				const int32 Node = Open.top().second;
				Open.pop();
				if (Closed[size_t(Node)])
				{
					continue;
				}
				if (Node == Goal)
				{
					return Best[size_t(Node)];
				}
				Closed[size_t(Node)] = 1;
				for (int32 Edge = Graph.FirstEdge[size_t(Node)]; Edge < Graph.FirstEdge[size_t(Node) + 1]; ++Edge)
				{
					const int32 Next = Graph.Edges[size_t(Edge)];
					if (Closed[size_t(Next)])
					{
						continue;
					}
					const double Cost = Best[size_t(Node)] + Graph.StepCost(Node, Next);
					if (Cost < Best[size_t(Next)])
					{
						Best[size_t(Next)] = Cost;
						Open.emplace(Cost + FVector::Dist(Graph.Centroids[size_t(Next)], GoalAt), Next);
					}
				}
			}
			return -1.0;
		}
	};

	struct FPair
	{
		FNavLocation Start;
		FNavLocation Goal;
	};

	// The seeded terrain with its mesh built, and 200 pairs of points that reach each other.
	struct FQueryScene
	{
		std::unique_ptr<FTestWorld> World;
		ARecastNavMesh* NavMesh = nullptr;
		std::unique_ptr<FPolyGraph> Graph;
		std::vector<FPair> Pairs;

		// With boxes: the seeded field of 600 boxes (steps and walls) over the terrain, for a graph
		// whose search is more than a handful of polygons.
		explicit FQueryScene(bool bBoxes)
		{
			RegisterNavigationClasses();
			World = std::make_unique<FTestWorld>();
			FTestSceneBuilder Scene(World->Get());
			SeededTerrain::Add(Scene);
			if (bBoxes)
			{
				const double Mid = (SeededTerrain::MinXY + SeededTerrain::MaxXY) * 0.5;
				const double Half = (SeededTerrain::MaxXY - SeededTerrain::MinXY) * 0.5 - 100.0;
				Scene.GroundBoxField(FVector(Mid, Mid, SeededTerrain::BaseHeight + 2.0 * SeededTerrain::Amplitude + 200.0), FVector2D(Half, Half), 600,
					SeededTerrain::Seed, 30.0, 90.0);
			}
			UNavigationSystemV1* System = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World->Get());
			System->ClearNavigationBounds();
			System->AddNavigationBounds(FBox(FVector(SeededTerrain::MinXY, SeededTerrain::MinXY, -500.0),
				FVector(SeededTerrain::MaxXY, SeededTerrain::MaxXY, SeededTerrain::BaseHeight + 2.0 * SeededTerrain::Amplitude + 500.0)));
			System->Build();
			NavMesh = Cast<ARecastNavMesh>(System->GetDefaultNavDataInstance());
			Graph = std::make_unique<FPolyGraph>(*NavMesh->GetDetourNavMesh());
			NavMesh->SetRandomSeed(SeededTerrain::Seed);
			FRandomStream Stream(SeededTerrain::Seed);
			FReferenceAStar Reference(*Graph);
			for (int32 Try = 0; Try < NumPairs * 200 && int32(Pairs.size()) < NumPairs; ++Try)
			{
				const FVector Probe(Stream.FRandRange(float(SeededTerrain::MinXY), float(SeededTerrain::MaxXY)),
					Stream.FRandRange(float(SeededTerrain::MinXY), float(SeededTerrain::MaxXY)), SeededTerrain::BaseHeight);
				FPair Pair;
				if (!NavMesh->ProjectPoint(Probe, Pair.Start, FVector(50.0, 50.0, 2000.0))
					|| !NavMesh->GetRandomReachablePointInRadius(Pair.Start.Location, 2500.f, Pair.Goal)
					|| FVector::Dist2D(Pair.Start.Location, Pair.Goal.Location) < 500.0)
				{
					continue;
				}
				if (Reference.Search(Graph->IndexOf.at(dtPolyRef(Pair.Start.NodeRef)), Graph->IndexOf.at(dtPolyRef(Pair.Goal.NodeRef))) >= 0.0)
				{
					Pairs.push_back(Pair);
				}
			}
		}
	};

	FQueryScene& QueryScene(bool bBoxes)
	{
		static FQueryScene Plain(false);
		static FQueryScene WithBoxes(true);
		return bBoxes ? WithBoxes : Plain;
	}

	void BM_FindPathSync(benchmark::State& State)
	{
		FQueryScene& Scene = QueryScene(State.range(0) != 0);
		int64 Found = 0;
		int32 Optimal = 0;
		double MaxExcess = 0.0;
		int64 Points = 0;
		for (const FPair& Pair : Scene.Pairs)
		{
			const FPathFindingResult Result = Scene.NavMesh->FindPath(FPathFindingQuery(nullptr, *Scene.NavMesh, Pair.Start.Location, Pair.Goal.Location));
			if (!Result.IsSuccessful())
			{
				continue;
			}
			FReferenceAStar Reference(*Scene.Graph);
			const double Best = Reference.Search(Scene.Graph->IndexOf.at(dtPolyRef(Pair.Start.NodeRef)), Scene.Graph->IndexOf.at(dtPolyRef(Pair.Goal.NodeRef)));
			const double Ours = Scene.Graph->CorridorCost(Result.Path->CastPath<FNavMeshPath>()->PathCorridor);
			const double Excess = Best > 0.0 ? Ours / Best - 1.0 : 0.0;
			Optimal += Excess <= 1e-6 ? 1 : 0;
			MaxExcess = FMath::Max(MaxExcess, Excess);
		}
		for (auto _ : State)
		{
			for (const FPair& Pair : Scene.Pairs)
			{
				const FPathFindingResult Result = Scene.NavMesh->FindPath(FPathFindingQuery(nullptr, *Scene.NavMesh, Pair.Start.Location, Pair.Goal.Location));
				Found += Result.IsSuccessful() ? 1 : 0;
				Points += Result.Path.IsValid() ? Result.Path->GetNumPoints() : 0;
				benchmark::DoNotOptimize(Result.Path.Get());
			}
		}
		State.SetItemsProcessed(State.iterations() * int64(Scene.Pairs.size()));
		State.counters["Pairs"] = double(Scene.Pairs.size());
		State.counters["FoundShare"] = double(Found) / double(FMath::Max<int64>(State.iterations() * int64(Scene.Pairs.size()), 1));
		State.counters["Polygons"] = double(Scene.NavMesh->GetNumPolygons());
		State.counters["OptimalShare"] = double(Optimal) / double(FMath::Max<size_t>(Scene.Pairs.size(), 1));
		State.counters["MaxExcess"] = MaxExcess;
		State.counters["PointsPerPath"] = double(Points) / double(FMath::Max<int64>(Found, 1));
	}
	BENCHMARK(BM_FindPathSync)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

	void BM_FindPath_ReferenceAStar(benchmark::State& State)
	{
		FQueryScene& Scene = QueryScene(State.range(0) != 0);
		FReferenceAStar Reference(*Scene.Graph);
		int64 Found = 0;
		for (auto _ : State)
		{
			for (const FPair& Pair : Scene.Pairs)
			{
				const double Cost = Reference.Search(Scene.Graph->IndexOf.at(dtPolyRef(Pair.Start.NodeRef)), Scene.Graph->IndexOf.at(dtPolyRef(Pair.Goal.NodeRef)));
				Found += Cost >= 0.0 ? 1 : 0;
				benchmark::DoNotOptimize(Cost);
			}
		}
		State.SetItemsProcessed(State.iterations() * int64(Scene.Pairs.size()));
		State.counters["FoundShare"] = double(Found) / double(FMath::Max<int64>(State.iterations() * int64(Scene.Pairs.size()), 1));
		State.counters["Polygons"] = double(Scene.Graph->Refs.size());
	}
	BENCHMARK(BM_FindPath_ReferenceAStar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

	// Detour's polygon search alone (no projection, no string pulling) between the same polygons: what
	// the query spends on the search itself, beside the reference's search.
	void BM_DetourSearchOnly(benchmark::State& State)
	{
		FQueryScene& Scene = QueryScene(State.range(0) != 0);
		dtNavMeshQuery* Query = dtAllocNavMeshQuery();
		Query->init(Scene.NavMesh->GetDetourNavMesh(), 8192);
		const dtQueryFilter Filter;
		std::vector<dtPolyRef> Corridor(4096);
		int64 Found = 0;
		for (auto _ : State)
		{
			for (const FPair& Pair : Scene.Pairs)
			{
				float Start[3] = {float(Pair.Start.Location.X), float(Pair.Start.Location.Z), float(-Pair.Start.Location.Y)};
				float End[3] = {float(Pair.Goal.Location.X), float(Pair.Goal.Location.Z), float(-Pair.Goal.Location.Y)};
				int Count = 0;
				Query->findPath(dtPolyRef(Pair.Start.NodeRef), dtPolyRef(Pair.Goal.NodeRef), Start, End, &Filter, Corridor.data(), &Count, 4096);
				Found += Count > 0 ? 1 : 0;
				benchmark::DoNotOptimize(Corridor.data());
			}
		}
		dtFreeNavMeshQuery(Query);
		State.SetItemsProcessed(State.iterations() * int64(Scene.Pairs.size()));
		State.counters["FoundShare"] = double(Found) / double(FMath::Max<int64>(State.iterations() * int64(Scene.Pairs.size()), 1));
	}
	BENCHMARK(BM_DetourSearchOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

	// 8 invokers (generation radius 1500) over a 12800 square of the seeded terrain: every iteration
	// drops the tiles and builds those around the invokers again.
	void BM_BuildAroundEightInvokers(benchmark::State& State)
	{
		RegisterNavigationClasses();
		FTestWorld World;
		FTestSceneBuilder Scene(World.Get());
		Scene.VoxelTerrain(SeededTerrain::Seed, FVoxelChunkRegion(FIntVector(-4, -4, 0), FIntVector(3, 3, 1)), SeededTerrain::BaseHeight,
			SeededTerrain::Amplitude);
		const FBox Terrain = Scene.Last().Bounds;
		UNavigationSystemV1* System = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World.Get());
		System->ClearNavigationBounds();
		System->bGenerateNavigationOnlyAroundNavigationInvokers = true;
		System->AddNavigationBounds(Terrain.ExpandBy(FVector(0.0, 0.0, 500.0)));
		FRandomStream Stream(SeededTerrain::Seed);
		for (int32 Index = 0; Index < 8; ++Index)
		{
			AActor* Actor = World->SpawnActor<AActor>();
			USceneComponent* Root = NewObject<USceneComponent>(Actor, USceneComponent::StaticClass());
			Actor->SetRootComponent(Root);
			Root->RegisterComponent();
			Actor->SetActorLocation(FVector(Stream.FRandRange(float(Terrain.Min.X) + 1500.f, float(Terrain.Max.X) - 1500.f),
				Stream.FRandRange(float(Terrain.Min.Y) + 1500.f, float(Terrain.Max.Y) - 1500.f), SeededTerrain::BaseHeight));
			UNavigationInvokerComponent* Invoker = NewObject<UNavigationInvokerComponent>(Actor, UNavigationInvokerComponent::StaticClass());
			Invoker->SetGenerationRadii(1500.f, 2500.f);
			Invoker->RegisterComponent();
		}
		System->UpdateInvokerTiles();
		ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(System->GetDefaultNavDataInstance());
		for (auto _ : State)
		{
			NavMesh->RemoveAllTiles();
			System->UpdateInvokerTiles();
		}
		State.counters["Tiles"] = double(NavMesh->GetBuiltTiles().Num());
		State.counters["Polygons"] = double(NavMesh->GetNumPolygons());
		State.counters["Links"] = double(NavMesh->GetGeneratedLinks().Num());
	}
	BENCHMARK(BM_BuildAroundEightInvokers)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
