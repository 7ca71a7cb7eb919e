#include "Engine/AI/Navigation/RecastNavMesh.h"

#include "Core/Math/MathUtility.h"
#include "Engine/World/World.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourNode.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <vector>

// Recast works Y up: (X, Y, Z) of the world is (X, Z, -Y) there, a rotation, so windings and face
// normals carry over.
namespace
{
	constexpr uint16 WalkableFlag = 1;
	constexpr int32 MaxQueryNodes = 32768;
	// Polygons of a path corridor and points of a string-pulled path.
	constexpr int32 MaxPathPolys = 4096;
	// Tries of Detour's random point before the point is walked toward the circle instead.
	constexpr int32 RandomPointTries = 8;
	constexpr int32 MaxProjectionCandidates = 256;
	// Slack of the projection box against float rounding (world units).
	constexpr double ProjectionTolerance = 0.05;

	void ToRecast(const FVector& V, float* Out)
	{
		Out[0] = float(V.X);
		Out[1] = float(V.Z);
		Out[2] = float(-V.Y);
	}

	FVector FromRecast(const float* V)
	{
		return FVector(V[0], -V[2], V[1]);
	}

	struct FRecastContext final : public rcContext
	{
		FRecastContext() : rcContext(true) {}

	protected:
		void doLog(const rcLogCategory Category, const char* Message, const int Length) override
		{
			if (Category == RC_LOG_ERROR)
			{
				UE_LOG(LogNavigation, Warning, TEXT("Navigation mesh generation: %.*s"), Length, Message);
			}
		}
	};

	// Detour takes a plain function for random numbers: the stream of the query that runs.
	thread_local FRandomStream* GActiveRandomStream = nullptr;

	float RandomFromActiveStream()
	{
		return GActiveRandomStream ? GActiveRandomStream->FRand() : 0.5f;
	}

	struct FScopedRandomStream
	{
		explicit FScopedRandomStream(FRandomStream& Stream) : Previous(GActiveRandomStream) { GActiveRandomStream = &Stream; }
		~FScopedRandomStream() { GActiveRandomStream = Previous; }
		FRandomStream* Previous;
	};

	// Detour's filter from ours.
	dtQueryFilter MakeDetourFilter(const FNavigationQueryFilter& Filter)
	{
		dtQueryFilter Out;
		Out.setIncludeFlags(Filter.GetIncludeFlags());
		Out.setExcludeFlags(Filter.GetExcludeFlags());
		for (int32 Area = 0; Area < FNavigationQueryFilter::MaxAreas && Area < DT_MAX_AREAS; ++Area)
		{
			Out.setAreaCost(Area, Filter.GetAreaCost(Area));
		}
		return Out;
	}

	double Dist2D(const FVector& A, const FVector& B)
	{
		return FVector::Dist2D(A, B);
	}
}

struct ARecastNavMesh::FImpl
{
	dtNavMesh* NavMesh = nullptr;
	dtNavMeshQuery* Query = nullptr;

	~FImpl()
	{
		dtFreeNavMeshQuery(Query);
		dtFreeNavMesh(NavMesh);
	}

	// Detour filter with the excluded areas left out of the include set.
	dtQueryFilter Filter(const FNavigationQueryFilter& InFilter) const
	{
		dtQueryFilter Out = MakeDetourFilter(InFilter);
		if (InFilter.IsAreaExcluded(RC_WALKABLE_AREA))
		{
			Out.setIncludeFlags(Out.getIncludeFlags() & ~WalkableFlag);
		}
		return Out;
	}
};

ARecastNavMesh::ARecastNavMesh()
{
	DefaultQueryFilter = MakeShared<FNavigationQueryFilter>();
}

ARecastNavMesh::~ARecastNavMesh() = default;

void ARecastNavMesh::Destroyed()
{
	Impl.reset();
	Super::Destroyed();
}

bool ARecastNavMesh::IsBuilt() const
{
	return Impl != nullptr;
}

bool ARecastNavMesh::RebuildAll(const TArray<FBox>& Bounds)
{
	Impl.reset();
	FBox Total(ForceInit);
	for (const FBox& Box : Bounds)
	{
		Total += Box;
	}
	UWorld* World = GetWorld();
	if (World == nullptr || !Total.IsValid)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: no navigation bounds to build in"), *GetName());
		return false;
	}
	if (CellSize <= 0.f || CellHeight <= 0.f || NavDataConfig.AgentRadius < 0.f || NavDataConfig.AgentHeight <= 0.f)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: invalid generation settings (cell size %f, cell height %f, agent %f x %f)"), *GetName(),
			CellSize, CellHeight, NavDataConfig.AgentRadius, NavDataConfig.AgentHeight);
		return false;
	}

	const FNavigationGeometry Geometry = FNavigationGeometry::Gather(*World, Total);
	if (Geometry.NumTriangles() == 0)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: no static collision inside the navigation bounds"), *GetName());
		return false;
	}
	std::vector<float> Vertices(size_t(Geometry.Vertices.Num()) * 3);
	for (int32 Index = 0; Index < Geometry.Vertices.Num(); ++Index)
	{
		ToRecast(Geometry.Vertices[Index], &Vertices[size_t(Index) * 3]);
	}
	const int32 NumTriangles = Geometry.NumTriangles();

	rcConfig Config{};
	Config.cs = CellSize;
	Config.ch = CellHeight;
	Config.walkableSlopeAngle = AgentMaxSlope;
	Config.walkableHeight = int(std::ceil(NavDataConfig.AgentHeight / CellHeight));
	Config.walkableClimb = int(std::floor(FMath::Max(NavDataConfig.AgentStepHeight, 0.f) / CellHeight));
	Config.walkableRadius = int(std::ceil(NavDataConfig.AgentRadius / CellSize));
	Config.maxEdgeLen = int(1200.f / CellSize);
	Config.maxSimplificationError = MaxSimplificationError;
	Config.minRegionArea = int(MinRegionArea / (CellSize * CellSize));
	Config.mergeRegionArea = int(MergeRegionSize / (CellSize * CellSize));
	Config.maxVertsPerPoly = 6;
	Config.detailSampleDist = CellSize * 6.f;
	Config.detailSampleMaxError = CellHeight;
	// Recast's box of the bounds: the world's Y runs along -Z there.
	ToRecast(FVector(Total.Min.X, Total.Max.Y, Total.Min.Z), Config.bmin);
	ToRecast(FVector(Total.Max.X, Total.Min.Y, Total.Max.Z), Config.bmax);
	rcCalcGridSize(Config.bmin, Config.bmax, Config.cs, &Config.width, &Config.height);
	if (Config.width <= 0 || Config.height <= 0 || Config.width > 0xffff || Config.height > 0xffff)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: navigation bounds of %d x %d cells cannot be built as one tile"), *GetName(), Config.width,
			Config.height);
		return false;
	}

	FRecastContext Context;
	struct FRecastData
	{
		rcHeightfield* Solid = rcAllocHeightfield();
		rcCompactHeightfield* Compact = rcAllocCompactHeightfield();
		rcContourSet* Contours = rcAllocContourSet();
		rcPolyMesh* PolyMesh = rcAllocPolyMesh();
		rcPolyMeshDetail* Detail = rcAllocPolyMeshDetail();
		~FRecastData()
		{
			rcFreeHeightField(Solid);
			rcFreeCompactHeightfield(Compact);
			rcFreeContourSet(Contours);
			rcFreePolyMesh(PolyMesh);
			rcFreePolyMeshDetail(Detail);
		}
	} Data;

	std::vector<unsigned char> Areas(size_t(NumTriangles), RC_NULL_AREA);
	const int32* Indices = Geometry.Indices.GetData();
	bool bBuilt = rcCreateHeightfield(&Context, *Data.Solid, Config.width, Config.height, Config.bmin, Config.bmax, Config.cs, Config.ch);
	if (bBuilt)
	{
		rcMarkWalkableTriangles(&Context, Config.walkableSlopeAngle, Vertices.data(), Geometry.Vertices.Num(), Indices, NumTriangles, Areas.data());
		bBuilt = rcRasterizeTriangles(&Context, Vertices.data(), Geometry.Vertices.Num(), Indices, Areas.data(), NumTriangles, *Data.Solid,
			Config.walkableClimb);
	}
	if (bBuilt)
	{
		rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Data.Solid);
		rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Data.Solid);
		rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Data.Solid);
		bBuilt = rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Data.Solid, *Data.Compact)
			&& rcErodeWalkableArea(&Context, Config.walkableRadius, *Data.Compact) && rcBuildDistanceField(&Context, *Data.Compact)
			&& rcBuildRegions(&Context, *Data.Compact, 0, Config.minRegionArea, Config.mergeRegionArea)
			&& rcBuildContours(&Context, *Data.Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Data.Contours)
			&& rcBuildPolyMesh(&Context, *Data.Contours, Config.maxVertsPerPoly, *Data.PolyMesh)
			&& rcBuildPolyMeshDetail(&Context, *Data.PolyMesh, *Data.Compact, Config.detailSampleDist, Config.detailSampleMaxError, *Data.Detail);
	}
	if (!bBuilt)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: navigation mesh generation failed"), *GetName());
		return false;
	}
	rcPolyMesh& Mesh = *Data.PolyMesh;
	if (Mesh.npolys == 0)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: nothing walkable inside the navigation bounds"), *GetName());
		return false;
	}
	for (int32 Poly = 0; Poly < Mesh.npolys; ++Poly)
	{
		Mesh.flags[Poly] = Mesh.areas[Poly] == RC_WALKABLE_AREA ? WalkableFlag : 0;
	}

	dtNavMeshCreateParams Params{};
	Params.verts = Mesh.verts;
	Params.vertCount = Mesh.nverts;
	Params.polys = Mesh.polys;
	Params.polyAreas = Mesh.areas;
	Params.polyFlags = Mesh.flags;
	Params.polyCount = Mesh.npolys;
	Params.nvp = Mesh.nvp;
	Params.detailMeshes = Data.Detail->meshes;
	Params.detailVerts = Data.Detail->verts;
	Params.detailVertsCount = Data.Detail->nverts;
	Params.detailTris = Data.Detail->tris;
	Params.detailTriCount = Data.Detail->ntris;
	Params.walkableHeight = NavDataConfig.AgentHeight;
	Params.walkableRadius = NavDataConfig.AgentRadius;
	Params.walkableClimb = float(Config.walkableClimb) * CellHeight;
	rcVcopy(Params.bmin, Mesh.bmin);
	rcVcopy(Params.bmax, Mesh.bmax);
	Params.cs = Config.cs;
	Params.ch = Config.ch;
	Params.buildBvTree = true;

	unsigned char* NavData = nullptr;
	int NavDataSize = 0;
	if (!dtCreateNavMeshData(&Params, &NavData, &NavDataSize))
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: the navigation mesh data could not be made (%d polygons)"), *GetName(), Mesh.npolys);
		return false;
	}
	auto NewImpl = std::make_unique<FImpl>();
	NewImpl->NavMesh = dtAllocNavMesh();
	NewImpl->Query = dtAllocNavMeshQuery();
	if (NewImpl->NavMesh == nullptr || dtStatusFailed(NewImpl->NavMesh->init(NavData, NavDataSize, DT_TILE_FREE_DATA)))
	{
		dtFree(NavData);
		UE_LOG(LogNavigation, Warning, TEXT("%s: the navigation mesh could not be set up"), *GetName());
		return false;
	}
	if (NewImpl->Query == nullptr || dtStatusFailed(NewImpl->Query->init(NewImpl->NavMesh, MaxQueryNodes)))
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: the navigation mesh query could not be set up"), *GetName());
		return false;
	}
	Impl = std::move(NewImpl);
	UE_LOG(LogNavigation, Log, TEXT("%s: built %d polygons from %d triangles"), *GetName(), Mesh.npolys, NumTriangles);
	return true;
}

bool ARecastNavMesh::ProjectPoint(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent,
	FSharedConstNavQueryFilter Filter, const UObject* Querier) const
{
	if (Impl == nullptr)
	{
		return false;
	}
	const FVector QueryExtent = GetQueryExtent(Extent).GetAbs();
	const dtQueryFilter DetourFilter = Impl->Filter(Filter.IsValid() ? *Filter : *DefaultQueryFilter);
	float Center[3];
	float HalfExtents[3] = {float(QueryExtent.X), float(QueryExtent.Z), float(QueryExtent.Y)};
	ToRecast(Point, Center);
	// Detour's nearest polygon is the nearest of those whose bounds touch the box, wherever its nearest
	// point lies: only points inside the box count here.
	dtPolyRef Candidates[MaxProjectionCandidates];
	int NumCandidates = 0;
	if (dtStatusFailed(Impl->Query->queryPolygons(Center, HalfExtents, &DetourFilter, Candidates, &NumCandidates, MaxProjectionCandidates)))
	{
		return false;
	}
	dtPolyRef BestRef = 0;
	double BestDistSquared = 0.0;
	FVector Best;
	for (int Index = 0; Index < NumCandidates; ++Index)
	{
		float Closest[3];
		if (dtStatusFailed(Impl->Query->closestPointOnPoly(Candidates[Index], Center, Closest, nullptr)))
		{
			continue;
		}
		const FVector OnPoly = FromRecast(Closest);
		const FVector Offset = (OnPoly - Point).GetAbs();
		if (Offset.X > QueryExtent.X + ProjectionTolerance || Offset.Y > QueryExtent.Y + ProjectionTolerance
			|| Offset.Z > QueryExtent.Z + ProjectionTolerance)
		{
			continue;
		}
		const double DistSquared = FVector::DistSquared(OnPoly, Point);
		if (BestRef == 0 || DistSquared < BestDistSquared)
		{
			BestRef = Candidates[Index];
			BestDistSquared = DistSquared;
			Best = OnPoly;
		}
	}
	if (BestRef == 0)
	{
		return false;
	}
	OutLocation = FNavLocation(Best, BestRef);
	return true;
}

bool ARecastNavMesh::GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
	FSharedConstNavQueryFilter Filter, const UObject* Querier) const
{
	if (Impl == nullptr || !(Radius >= 0.f))
	{
		return false;
	}
	FNavLocation Start;
	if (!ProjectPoint(Origin, Start, INVALID_NAVEXTENT, Filter, Querier))
	{
		return false;
	}
	const dtQueryFilter DetourFilter = Impl->Filter(Filter.IsValid() ? *Filter : *DefaultQueryFilter);
	float StartPos[3];
	ToRecast(Start.Location, StartPos);
	const FScopedRandomStream ActiveStream(RandomStream);

	// Detour picks a polygon the circle reaches, then a point anywhere in it: a point outside the circle
	// is drawn again, and walked back along the surface toward the circle when the draws run out.
	dtPolyRef Ref = 0;
	float Found[3];
	for (int32 Try = 0; Try < RandomPointTries; ++Try)
	{
		if (dtStatusFailed(Impl->Query->findRandomPointAroundCircle(Start.NodeRef, StartPos, Radius, &DetourFilter, &RandomFromActiveStream,
				&Ref, Found)) || Ref == 0)
		{
			return false;
		}
		const FVector Candidate = FromRecast(Found);
		if (Dist2D(Candidate, Start.Location) <= Radius)
		{
			OutResult = FNavLocation(Candidate, Ref);
			return true;
		}
	}
	const FVector Toward = FromRecast(Found) - Start.Location;
	const FVector Direction = FVector(Toward.X, Toward.Y, 0.0).GetSafeNormal();
	const FVector Target = Start.Location + Direction * (double(Radius) * double(RandomStream.FRand()));
	float TargetPos[3];
	ToRecast(Target, TargetPos);
	float Result[3];
	dtPolyRef Visited[64];
	int VisitedCount = 0;
	if (dtStatusFailed(Impl->Query->moveAlongSurface(Start.NodeRef, StartPos, TargetPos, &DetourFilter, Result, Visited, &VisitedCount, 64))
		|| VisitedCount == 0)
	{
		OutResult = Start;
		return true;
	}
	float Height = Result[1];
	Impl->Query->getPolyHeight(Visited[VisitedCount - 1], Result, &Height);
	Result[1] = Height;
	OutResult = FNavLocation(FromRecast(Result), Visited[VisitedCount - 1]);
	return true;
}

FPathFindingResult ARecastNavMesh::FindPath(const FPathFindingQuery& Query) const
{
	if (Query.StartLocation.ContainsNaN() || Query.EndLocation.ContainsNaN())
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: FindPath from %s to %s: a point is not finite"), *GetName(), *Query.StartLocation.ToString(),
			*Query.EndLocation.ToString());
		return FPathFindingResult(ENavigationQueryResult::Invalid);
	}
	if (Impl == nullptr)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: FindPath before the navigation mesh was built"), *GetName());
		return FPathFindingResult(ENavigationQueryResult::Invalid);
	}
	const FSharedConstNavQueryFilter Filter = Query.QueryFilter.IsValid() ? Query.QueryFilter : DefaultQueryFilter;
	const UObject* Querier = Query.Owner.Get();
	FNavLocation Start;
	if (!ProjectPoint(Query.StartLocation, Start, INVALID_NAVEXTENT, Filter, Querier))
	{
		return FPathFindingResult(ENavigationQueryResult::Fail);
	}
	FNavLocation End;
	if (!ProjectPoint(Query.EndLocation, End, INVALID_NAVEXTENT, Filter, Querier))
	{
		// A goal off the mesh: the query may still head for the mesh point nearest to it.
		const FVector WideExtent = NavDataConfig.DefaultQueryExtent * 4.0;
		if (Query.bRequireNavigableEndLocation || !Query.bAllowPartialPaths || !ProjectPoint(Query.EndLocation, End, WideExtent, Filter, Querier))
		{
			return FPathFindingResult(ENavigationQueryResult::Fail);
		}
	}

	const dtQueryFilter DetourFilter = Impl->Filter(*Filter);
	float StartPos[3];
	float EndPos[3];
	ToRecast(Start.Location, StartPos);
	ToRecast(End.Location, EndPos);
	std::vector<dtPolyRef> Corridor(MaxPathPolys);
	int CorridorCount = 0;
	const dtStatus Status = Impl->Query->findPath(Start.NodeRef, End.NodeRef, StartPos, EndPos, &DetourFilter, Corridor.data(),
		&CorridorCount, MaxPathPolys);
	if (dtStatusFailed(Status) || CorridorCount == 0)
	{
		return FPathFindingResult(ENavigationQueryResult::Fail);
	}
	const bool bPartial = Corridor[size_t(CorridorCount) - 1] != End.NodeRef;
	if (bPartial && !Query.bAllowPartialPaths)
	{
		return FPathFindingResult(ENavigationQueryResult::Fail);
	}
	float PathEnd[3];
	rcVcopy(PathEnd, EndPos);
	if (bPartial)
	{
		// Detour ends a partial path in the polygon whose entry point came nearest to the goal; the
		// path should end at the reachable point nearest to it, which may lie in another polygon that
		// search visited: find it, and search again toward it.
		const dtNodePool* Nodes = Impl->Query->getNodePool();
		dtPolyRef BestRef = Corridor[size_t(CorridorCount) - 1];
		Impl->Query->closestPointOnPoly(BestRef, EndPos, PathEnd, nullptr);
		float BestDistSquared = rcVdistSqr(PathEnd, EndPos);
		for (int Index = 1; Nodes && Index <= Nodes->getNodeCount(); ++Index)
		{
			const dtNode* Node = Nodes->getNodeAtIdx(unsigned(Index));
			float Closest[3];
			if (Node == nullptr || Node->id == 0 || dtStatusFailed(Impl->Query->closestPointOnPoly(Node->id, EndPos, Closest, nullptr)))
			{
				continue;
			}
			const float DistSquared = rcVdistSqr(Closest, EndPos);
			if (DistSquared < BestDistSquared - 1e-3f)
			{
				BestDistSquared = DistSquared;
				BestRef = Node->id;
				rcVcopy(PathEnd, Closest);
			}
		}
		if (BestRef != Corridor[size_t(CorridorCount) - 1])
		{
			int RetryCount = 0;
			if (dtStatusSucceed(Impl->Query->findPath(Start.NodeRef, BestRef, StartPos, PathEnd, &DetourFilter, Corridor.data(), &RetryCount,
					MaxPathPolys)) && RetryCount > 0 && Corridor[size_t(RetryCount) - 1] == BestRef)
			{
				CorridorCount = RetryCount;
			}
			else
			{
				return FPathFindingResult(ENavigationQueryResult::Fail);
			}
		}
	}

	std::vector<float> Straight(size_t(MaxPathPolys) * 3);
	std::vector<unsigned char> StraightFlags(static_cast<size_t>(MaxPathPolys));
	std::vector<dtPolyRef> StraightRefs(static_cast<size_t>(MaxPathPolys));
	int StraightCount = 0;
	if (dtStatusFailed(Impl->Query->findStraightPath(StartPos, PathEnd, Corridor.data(), CorridorCount, Straight.data(), StraightFlags.data(),
			StraightRefs.data(), &StraightCount, MaxPathPolys)) || StraightCount == 0)
	{
		return FPathFindingResult(ENavigationQueryResult::Fail);
	}

	FNavPathSharedPtr Path = Query.PathInstanceToFill;
	FNavMeshPath* MeshPath = Path.IsValid() ? Path->CastPath<FNavMeshPath>() : nullptr;
	if (MeshPath == nullptr)
	{
		TSharedRef<FNavMeshPath> NewPath = MakeShared<FNavMeshPath>();
		MeshPath = &NewPath.Get();
		Path = NewPath;
	}
	MeshPath->ResetForRepath();
	TArray<FNavPathPoint>& Points = MeshPath->GetPathPoints();
	Points.Reserve(StraightCount);
	double Cost = 0.0;
	for (int Index = 0; Index < StraightCount; ++Index)
	{
		// Detour leaves the last point's polygon unset: it is the corridor's last.
		const dtPolyRef Ref = StraightRefs[size_t(Index)] != 0 ? StraightRefs[size_t(Index)] : Corridor[size_t(CorridorCount) - 1];
		Points.Add(FNavPathPoint(FromRecast(&Straight[size_t(Index) * 3]), Ref));
		if (Index > 0)
		{
			// Each stretch at the travel cost of the polygon it starts in.
			unsigned char Area = RC_WALKABLE_AREA;
			const dtMeshTile* Tile = nullptr;
			const dtPoly* Poly = nullptr;
			if (dtStatusSucceed(Impl->NavMesh->getTileAndPolyByRef(StraightRefs[size_t(Index) - 1], &Tile, &Poly)))
			{
				Area = Poly->getArea();
			}
			Cost += FVector::Dist(Points[Index - 1].Location, Points[Index].Location) * double(DetourFilter.getAreaCost(Area));
		}
	}
	MeshPath->PathCorridor.Reserve(CorridorCount);
	for (int Index = 0; Index < CorridorCount; ++Index)
	{
		MeshPath->PathCorridor.Add(Corridor[size_t(Index)]);
	}
	MeshPath->bStringPulled = true;
	MeshPath->SetCost(Cost);
	MeshPath->SetIsPartial(bPartial);
	MeshPath->SetNavigationDataUsed(this);
	MeshPath->SetQuerier(Querier);
	MeshPath->SetFilter(Filter);
	MeshPath->MarkReady();

	FPathFindingResult Result(ENavigationQueryResult::Success);
	Result.Path = Path;
	return Result;
}
