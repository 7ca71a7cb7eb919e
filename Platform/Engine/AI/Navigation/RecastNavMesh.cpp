/*
 * Answers point and path queries on a Detour navigation mesh. A query turns its filter into
 * Detour's form and projects its points onto the mesh, because Detour's searches start from a
 * polygon reference. A path query then finds a corridor of polygons, asks the link proxy about
 * generated links in it, pulls the corridor tight into points and fills a path object. Queries
 * fail until tiles are built. They share the random stream and the mesh's polygon flags, so scope
 * objects undo what a query changes there.
 */
#include "Engine/AI/Navigation/RecastNavMesh.h"

#include "Core/Math/MathUtility.h"
#include "Engine/AI/Navigation/BaseGeneratedNavLinksProxy.h"
#include "Engine/AI/Navigation/RecastNavMeshPrivate.h"
#include "Engine/World/World.h"
#include "Object/UObject/UObjectGlobals.h"

#include <recastnavigation/DetourNode.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <vector>

using namespace RecastNavMeshPrivate;

namespace
{
	// Tries of Detour's random point before the point is walked toward the circle instead.
	constexpr int32 RandomPointTries = 8;
	constexpr int32 MaxProjectionCandidates = 256;
	// Slack of the projection box against float rounding (world units).
	constexpr double ProjectionTolerance = 0.05;
	// Searches again without a link its proxy refuses, at most this many times.
	constexpr int32 MaxLinkRefusals = 8;

	// Detour takes a plain function for random numbers: the stream of the query that runs.
	thread_local FRandomStream* GActiveRandomStream = nullptr;

	// Gives the middle value 0.5 when no query has set a stream, so Detour still gets a number
	// within its expected range.
	float RandomFromActiveStream()
	{
		return GActiveRandomStream ? GActiveRandomStream->FRand() : 0.5f;
	}

	// Puts the previous stream back on exit, so scopes can nest. The stream is held by pointer and
	// must outlive the scope.
	struct FScopedRandomStream
	{
		explicit FScopedRandomStream(FRandomStream& Stream) : Previous(GActiveRandomStream) { GActiveRandomStream = &Stream; }
		~FScopedRandomStream() { GActiveRandomStream = Previous; }
		FRandomStream* Previous;
	};

	double Dist2D(const FVector& A, const FVector& B)
	{
		return FVector::Dist2D(A, B);
	}

	// Zero is accepted. INVALID_NAVEXTENT is negative and fails here, so a caller that allows it
	// has to test for it separately.
	bool IsValidQueryExtent(const FVector& Extent)
	{
		return !Extent.ContainsNaN() && Extent.X >= 0.0 && Extent.Y >= 0.0 && Extent.Z >= 0.0;
	}

	// Polygons whose flags a query took away (links a proxy refused), given back when it ends.
	struct FScopedPolyFlags
	{
		explicit FScopedPolyFlags(dtNavMesh& InMesh) : Mesh(InMesh) {}
		~FScopedPolyFlags()
		{
			// Undone in reverse order: if a polygon was disabled twice, its first saved flags are
			// written last and win over the zero saved second.
			for (auto It = Saved.rbegin(); It != Saved.rend(); ++It)
			{
				Mesh.setPolyFlags(It->first, It->second);
			}
		}
		void Disable(dtPolyRef Ref)
		{
			unsigned short Flags = 0;
			if (dtStatusSucceed(Mesh.getPolyFlags(Ref, &Flags)))
			{
				Saved.emplace_back(Ref, Flags);
				// Detour's filter needs at least one included flag on a polygon, so zero flags
				// shut it out whatever the filter includes. The mesh itself changes, which is why
				// the destructor must restore it.
				Mesh.setPolyFlags(Ref, 0);
			}
		}
		dtNavMesh& Mesh;
		std::vector<std::pair<dtPolyRef, unsigned short>> Saved;
	};
}

// Detour's filter has no list of excluded areas, so an exclusion is expressed through the flag
// bits that the area's polygons carry.
dtQueryFilter RecastNavMeshPrivate::MakeDetourFilter(const FNavigationQueryFilter& Filter)
{
	dtQueryFilter Out;
	uint16 Excluded = Filter.GetExcludeFlags();
	uint16 Included = Filter.GetIncludeFlags();
	for (int32 Area = 0; Area < FNavigationQueryFilter::MaxAreas && Area < DT_MAX_AREAS; ++Area)
	{
		Out.setAreaCost(Area, Filter.GetAreaCost(Area));
		if (Filter.HasExcludedAreas() && Filter.IsAreaExcluded(Area))
		{
			const uint16 AreaFlags = FNavigationAreaIds::GetAreaFlags(uint8(Area));
			if (AreaFlags == FNavigationAreaIds::DefaultAreaFlag && Area != FNavigationAreaIds::DefaultArea)
			{
				UE_LOG(LogNavigation, Warning, TEXT("Area %d shares the default area's flag and cannot be excluded on its own"), Area);
				continue;
			}
			// Excluded polygons of an area fail the include test when the area's bit is all they carry.
			Included &= uint16(~AreaFlags);
			// For an area flag of 4, Included goes from 0xffff to 0xfffb and Excluded gains 4. The
			// exclude bit also rejects polygons that carry further flags, which would still pass
			// the include test.
			Excluded |= AreaFlags;
		}
	}
	// A link carries its own flag beside its area's: keep links of included areas.
	Out.setIncludeFlags(Included);
	Out.setExcludeFlags(Excluded);
	return Out;
}

// Collects the polygons touching the box, takes the closest point on each and keeps the nearest
// one inside the box. OutLocation is written on success only.
bool RecastNavMeshPrivate::ProjectWithFilter(const ARecastNavMesh::FImpl& Impl, const FVector& Point, const FVector& QueryExtent,
	const dtQueryFilter& DetourFilter, FNavLocation& OutLocation)
{
	float Center[3];
	// Recast's up axis is Y, so the world's Z extent goes second.
	float HalfExtents[3] = {float(QueryExtent.X), float(QueryExtent.Z), float(QueryExtent.Y)};
	ToRecast(Point, Center);
	// Detour's nearest polygon is the nearest of those whose bounds touch the box, wherever its nearest
	// point lies: only points inside the box count here.
	dtPolyRef Candidates[MaxProjectionCandidates];
	int NumCandidates = 0;
	if (dtStatusFailed(Impl.Query->queryPolygons(Center, HalfExtents, &DetourFilter, Candidates, &NumCandidates, MaxProjectionCandidates)))
	{
		return false;
	}
	dtPolyRef BestRef = 0;
	double BestDistSquared = 0.0;
	FVector Best;
	for (int Index = 0; Index < NumCandidates; ++Index)
	{
		float Closest[3];
		if (dtStatusFailed(Impl.Query->closestPointOnPoly(Candidates[Index], Center, Closest, nullptr)))
		{
			continue;
		}
		const FVector OnPoly = FromRecast(Closest);
		const FVector Offset = (OnPoly - Point).GetAbs();
		// With an extent of 50 in X, a closest point 80 away is skipped although its polygon's
		// bounds touch the box; one 50.03 away passes thanks to the tolerance.
		if (Offset.X > QueryExtent.X + ProjectionTolerance || Offset.Y > QueryExtent.Y + ProjectionTolerance
			|| Offset.Z > QueryExtent.Z + ProjectionTolerance)
		{
			continue;
		}
		const double DistSquared = FVector::DistSquared(OnPoly, Point);
		// Reference 0 is no polygon in Detour, so it marks that nothing was found yet. On equal
		// distances the earlier candidate stays.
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

ARecastNavMesh::ARecastNavMesh()
{
	// Set from the start because the queries dereference it without a check when the caller passes
	// no filter.
	DefaultQueryFilter = MakeShared<FNavigationQueryFilter>();
}

ARecastNavMesh::~ARecastNavMesh() = default;

void ARecastNavMesh::Destroyed()
{
	// Without Impl the mesh counts as not built, so a query that still arrives after this returns
	// a failure instead of touching Detour data.
	Impl.reset();
	GeneratedLinks.Reset();
	Super::Destroyed();
}

const dtNavMesh* ARecastNavMesh::GetDetourNavMesh() const
{
	return Impl != nullptr ? Impl->NavMesh : nullptr;
}

bool ARecastNavMesh::IsBuilt() const
{
	// Having Impl is not enough: a mesh without a single tile is treated as not built.
	return Impl != nullptr && !Impl->Tiles.empty();
}

// Swaps in a new filter instead of editing the current one, so whoever still shares the old filter
// keeps its costs unchanged.
void ARecastNavMesh::RefreshDefaultFilter()
{
	TSharedRef<FNavigationQueryFilter> Filter = MakeShared<FNavigationQueryFilter>();
	for (const uint8 AreaId : FNavigationAreaIds::GetKnownAreaIds())
	{
		Filter->SetAreaCost(AreaId, FNavigationAreaIds::GetAreaCost(AreaId));
	}
	DefaultQueryFilter = Filter;
}

// Searches linearly and returns null for an unknown id. The result points into GeneratedLinks, so
// do not keep it across a change of that array.
const FGeneratedNavLink* ARecastNavMesh::FindGeneratedLink(FNavLinkId LinkId) const
{
	return GeneratedLinks.FindByPredicate([LinkId](const FGeneratedNavLink& Link) { return Link.Id == LinkId; });
}

UBaseGeneratedNavLinksProxy* ARecastNavMesh::GetGeneratedLinksProxy() const
{
	UClass* ProxyClass = NavLinkJumpDownConfig.LinkProxyClass.Get() ? NavLinkJumpDownConfig.LinkProxyClass.Get() : UBaseGeneratedNavLinksProxy::StaticClass();
	// One proxy serves all generated links. It is created on first use and replaced when it is no
	// longer valid or the configured class has changed; without a configured class the base class
	// is used.
	if (LinksProxy == nullptr || !IsValid(LinksProxy) || LinksProxy->GetClass() != ProxyClass)
	{
		LinksProxy = NewObject<UBaseGeneratedNavLinksProxy>(const_cast<ARecastNavMesh*>(this), ProxyClass);
	}
	return LinksProxy;
}

UBaseGeneratedNavLinksProxy* ARecastNavMesh::GetLinkProxy(FNavLinkId LinkId) const
{
	// An unknown id returns null before the proxy is asked for, so it does not cause one to be
	// created.
	return FindGeneratedLink(LinkId) ? GetGeneratedLinksProxy() : nullptr;
}

bool ARecastNavMesh::ProjectPoint(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent,
	FSharedConstNavQueryFilter Filter, const UObject* Querier) const
{
	// INVALID_NAVEXTENT must pass although it is negative, because it requests the default extent.
	if (Point.ContainsNaN() || (!IsValidQueryExtent(Extent) && !Extent.Equals(INVALID_NAVEXTENT)))
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: ProjectPoint of %s with extent %s: not a finite point or a negative extent"), *GetName(),
			*Point.ToString(), *Extent.ToString());
		return false;
	}
	if (!IsBuilt())
	{
		return false;
	}
	return ProjectWithFilter(*Impl, Point, GetQueryExtent(Extent).GetAbs(), MakeDetourFilter(Filter.IsValid() ? *Filter : *DefaultQueryFilter),
		OutLocation);
}

bool ARecastNavMesh::GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
	FSharedConstNavQueryFilter Filter, const UObject* Querier) const
{
	// Written as a negated comparison so that a NaN radius is refused too; infinity is caught by
	// the last test.
	if (Origin.ContainsNaN() || !(Radius >= 0.f) || !std::isfinite(Radius))
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: GetRandomReachablePointInRadius around %s with radius %f: not a finite point or a negative radius"),
			*GetName(), *Origin.ToString(), Radius);
		return false;
	}
	if (!IsBuilt())
	{
		return false;
	}
	FNavLocation Start;
	// The circle is centred on the projected point, not on Origin, and the search starts from that
	// point's polygon.
	if (!ProjectPoint(Origin, Start, INVALID_NAVEXTENT, Filter, Querier))
	{
		return false;
	}
	const dtQueryFilter DetourFilter = MakeDetourFilter(Filter.IsValid() ? *Filter : *DefaultQueryFilter);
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
		// Measured in the horizontal plane, so a point up or down a slope counts by its ground
		// distance alone.
		if (Dist2D(Candidate, Start.Location) <= Radius)
		{
			OutResult = FNavLocation(Candidate, Ref);
			return true;
		}
	}
	// Uses the last rejected draw as a direction. With Radius 500, a draw 800 away along X and a
	// random factor of 0.4, the target lies 200 along X from the start, at the start's height.
	const FVector Toward = FromRecast(Found) - Start.Location;
	const FVector Direction = FVector(Toward.X, Toward.Y, 0.0).GetSafeNormal();
	const FVector Target = Start.Location + Direction * (double(Radius) * double(RandomStream.FRand()));
	float TargetPos[3];
	ToRecast(Target, TargetPos);
	float Result[3];
	dtPolyRef Visited[64];
	int VisitedCount = 0;
	// Moving along the surface stops at the mesh's borders, so the result stays connected to the
	// start. If the move fails, the start itself is a valid answer.
	if (dtStatusFailed(Impl->Query->moveAlongSurface(Start.NodeRef, StartPos, TargetPos, &DetourFilter, Result, Visited, &VisitedCount, 64))
		|| VisitedCount == 0)
	{
		OutResult = Start;
		return true;
	}
	// The move does not fit its result to the surface height, so it is looked up in the last
	// visited polygon. Should that fail, Height still holds the old value.
	float Height = Result[1];
	Impl->Query->getPolyHeight(Visited[VisitedCount - 1], Result, &Height);
	Result[1] = Height;
	OutResult = FNavLocation(FromRecast(Result), Visited[VisitedCount - 1]);
	return true;
}

// Returns Invalid for points that are not finite or an unbuilt mesh, and Fail when the search
// finds no acceptable path.
FPathFindingResult ARecastNavMesh::FindPath(const FPathFindingQuery& Query) const
{
	if (Query.StartLocation.ContainsNaN() || Query.EndLocation.ContainsNaN())
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: FindPath from %s to %s: a point is not finite"), *GetName(), *Query.StartLocation.ToString(),
			*Query.EndLocation.ToString());
		return FPathFindingResult(ENavigationQueryResult::Invalid);
	}
	if (!IsBuilt())
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: FindPath before the navigation mesh was built"), *GetName());
		return FPathFindingResult(ENavigationQueryResult::Invalid);
	}
	const FSharedConstNavQueryFilter Filter = Query.QueryFilter.IsValid() ? Query.QueryFilter : DefaultQueryFilter;
	const UObject* Querier = Query.Owner.Get();
	const dtQueryFilter DetourFilter = MakeDetourFilter(*Filter);
	const FVector QueryExtent = NavDataConfig.DefaultQueryExtent.GetAbs();
	FNavLocation Start;
	if (!ProjectWithFilter(*Impl, Query.StartLocation, QueryExtent, DetourFilter, Start))
	{
		return FPathFindingResult(ENavigationQueryResult::Fail);
	}
	FNavLocation End;
	// A goal missed by the default box may get a second try with one four times as large: 50, 50,
	// 250 becomes 200, 200, 1000.
	if (!ProjectWithFilter(*Impl, Query.EndLocation, QueryExtent, DetourFilter, End))
	{
		// A goal off the mesh: the query may still head for the mesh point nearest to it.
		if (Query.bRequireNavigableEndLocation || !Query.bAllowPartialPaths
			|| !ProjectWithFilter(*Impl, Query.EndLocation, QueryExtent * 4.0, DetourFilter, End))
		{
			return FPathFindingResult(ENavigationQueryResult::Fail);
		}
	}

	float StartPos[3];
	float EndPos[3];
	ToRecast(Start.Location, StartPos);
	ToRecast(End.Location, EndPos);
	// Scratch of the query, kept between queries (not cleared: Detour writes what it returns).
	thread_local std::vector<dtPolyRef> Corridor(static_cast<size_t>(MaxPathPolys));
	thread_local std::vector<float> Straight(static_cast<size_t>(MaxPathPolys) * 3);
	thread_local std::vector<unsigned char> StraightFlags(static_cast<size_t>(MaxPathPolys));
	thread_local std::vector<dtPolyRef> StraightRefs(static_cast<size_t>(MaxPathPolys));
	int CorridorCount = 0;
	// Links the proxy refuses to this querier are taken out of the mesh for the rest of the query.
	FScopedPolyFlags RefusedLinks(*Impl->NavMesh);
	// Each pass searches, then disables every link in the corridor that the proxy refuses, and
	// searches again if there was one. At most eight searches run; a refusal in the eighth fails
	// the query.
	for (int32 Attempt = 0;; ++Attempt)
	{
		const dtStatus Status = Impl->Query->findPath(dtPolyRef(Start.NodeRef), dtPolyRef(End.NodeRef), StartPos, EndPos, &DetourFilter,
			Corridor.data(), &CorridorCount, MaxPathPolys);
		if (dtStatusFailed(Status) || CorridorCount == 0)
		{
			return FPathFindingResult(ENavigationQueryResult::Fail);
		}
		bool bRefused = false;
		// Without generated links the corridor is not scanned and no proxy is created.
		for (int Index = 0; Index < CorridorCount && !GeneratedLinks.IsEmpty(); ++Index)
		{
			const dtOffMeshConnection* Connection = Impl->NavMesh->getOffMeshConnectionByRef(Corridor[size_t(Index)]);
			if (Connection == nullptr)
			{
				continue;
			}
			// The neighbours in the corridor tell the proxy which way the link is crossed. At
			// either end of the corridor the missing neighbour is passed as INVALID_NAVNODEREF.
			const NavNodeRef From = Index > 0 ? Corridor[size_t(Index) - 1] : INVALID_NAVNODEREF;
			const NavNodeRef To = Index + 1 < CorridorCount ? Corridor[size_t(Index) + 1] : INVALID_NAVNODEREF;
			if (!GetGeneratedLinksProxy()->IsLinkPathfindingAllowedWithDirection(Querier, Connection->userId, From, To))
			{
				RefusedLinks.Disable(Corridor[size_t(Index)]);
				bRefused = true;
			}
		}
		if (!bRefused)
		{
			break;
		}
		if (Attempt + 1 >= MaxLinkRefusals)
		{
			return FPathFindingResult(ENavigationQueryResult::Fail);
		}
	}
	// True when the goal's polygon cannot be reached and also when the corridor was cut off at
	// MaxPathPolys. A goal moved onto the mesh by the larger box does not by itself make the path
	// partial.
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
		// The pool still holds the nodes of the last findPath and must be read before the next one
		// clears it. Its indices start at 1.
		for (int Index = 1; Nodes && Index <= Nodes->getNodeCount(); ++Index)
		{
			const dtNode* Node = Nodes->getNodeAtIdx(unsigned(Index));
			float Closest[3];
			if (Node == nullptr || Node->id == 0 || dtStatusFailed(Impl->Query->closestPointOnPoly(Node->id, EndPos, Closest, nullptr)))
			{
				continue;
			}
			const float DistSquared = rcVdistSqr(Closest, EndPos);
			// The margin keeps the corridor's own last polygon when another is equally near, as
			// with a shared edge, and saves a second search.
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
			// This search overwrites Corridor, so there is no first corridor to fall back on if it
			// fails or ends in another polygon.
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

	int StraightCount = 0;
	if (dtStatusFailed(Impl->Query->findStraightPath(StartPos, PathEnd, Corridor.data(), CorridorCount, Straight.data(), StraightFlags.data(),
			StraightRefs.data(), &StraightCount, MaxPathPolys)) || StraightCount == 0)
	{
		return FPathFindingResult(ENavigationQueryResult::Fail);
	}

	// The caller's path object is refilled when it is a navigation mesh path, otherwise a new one
	// is made. This comes after the last failure return, so a failed query leaves the caller's
	// path untouched.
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
		FNavPathPoint Point(FromRecast(&Straight[size_t(Index) * 3]), Ref);
		if (StraightFlags[size_t(Index)] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)
		{
			if (const dtOffMeshConnection* Connection = Impl->NavMesh->getOffMeshConnectionByRef(Ref))
			{
				// Detour flags the point where a link is entered, and the id stored there
				// identifies the link to cross.
				Point.LinkId = Connection->userId;
			}
		}
		Points.Add(Point);
		if (Index > 0)
		{
			// Each stretch at the travel cost of the polygon it starts in.
			unsigned char Area = RC_WALKABLE_AREA;
			const dtMeshTile* Tile = nullptr;
			const dtPoly* Poly = nullptr;
			// If the polygon cannot be resolved, Area keeps the walkable default.
			if (dtStatusSucceed(Impl->NavMesh->getTileAndPolyByRef(StraightRefs[size_t(Index) - 1], &Tile, &Poly)))
			{
				Area = Poly->getArea();
			}
			// A stretch of 300 at area cost 1 followed by one of 200 at cost 2 adds up to 700.
			Cost += FVector::Dist(Points[Index - 1].Location, Points[Index].Location) * double(DetourFilter.getAreaCost(Area));
		}
	}
	MeshPath->PathCorridor.Reserve(CorridorCount);
	for (int Index = 0; Index < CorridorCount; ++Index)
	{
		// Copied because Corridor is scratch that the thread's next query overwrites.
		MeshPath->PathCorridor.Add(Corridor[size_t(Index)]);
	}
	MeshPath->bStringPulled = true;
	MeshPath->SetCost(Cost);
	MeshPath->SetIsPartial(bPartial);
	MeshPath->SetNavigationDataUsed(this);
	MeshPath->SetQuerier(Querier);
	MeshPath->SetFilter(Filter);
	// Comes last, once the points, corridor, cost and filter are in place.
	MeshPath->MarkReady();

	FPathFindingResult Result(ENavigationQueryResult::Success);
	Result.Path = Path;
	return Result;
}
