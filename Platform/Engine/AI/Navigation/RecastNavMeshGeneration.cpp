// Building the navigation mesh: tiles made by Recast from the gathered geometry (on the worker pool,
// one tile per task, each over its own inputs), added to the Detour mesh on the game thread, then the
// generated links down ledges.

#include "Engine/AI/Navigation/RecastNavMesh.h"

#include "Core/Async/ParallelFor.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/Math/MathUtility.h"
#include "Engine/AI/Navigation/NavAreaBase.h"
#include "Engine/AI/Navigation/RecastNavMeshPrivate.h"
#include "Engine/World/World.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace RecastNavMeshPrivate;

namespace
{
	// Recast reports failures by logging, not by its return values, so the error texts are
	// gathered here for BuildTile to hand back. Each build has its own instance, so pool threads
	// share no log.
	struct FRecastContext final : public rcContext
	{
		FRecastContext() : rcContext(true) {}
		std::string Errors;

	protected:
		void doLog(const rcLogCategory Category, const char* Message, const int Length) override
		{
			// Warnings and progress messages are dropped; a tile that logs just those still counts
			// as built.
			if (Category == RC_LOG_ERROR)
			{
				Errors.append(Message, size_t(Length)).append("; ");
			}
		}
	};

	// Everything one tile's build reads; it owns or shares (read-only) all of it.
	struct FTileBuildInput
	{
		FIntPoint Tile;
		// The shared settings, with bmin and bmax set per tile to the tile's box including its
		// border.
		rcConfig Config{};
		std::shared_ptr<const std::vector<float>> Vertices;
		// Three indices per triangle into the shared Vertices. They are not renumbered per tile,
		// so they stay valid only with that array.
		std::vector<int> Triangles;
		std::vector<FNavigationAreaModifier> Modifiers;
		std::vector<FNavigationAreaModifier> SolidBoxes;
		float AgentHeight = 0.f;
		float AgentRadius = 0.f;
	};

	// There are three outcomes: polygons in Source, an Error, or neither, which means the tile was
	// built but has nothing walkable in it.
	struct FTileBuildOutput
	{
		FTileSource Source;
		bool bHasPolygons = false;
		std::string Error;
	};

	// The corners of a modifier's box seen from above (Recast X, Z), as a convex polygon, and its
	// height range, grown by Grow horizontally.
	void ModifierFootprint(const FNavigationAreaModifier& Modifier, double Grow, std::vector<float>& OutVerts, float& OutMinY, float& OutMaxY)
	{
		const FBox Bounds = Modifier.GetBounds();
		OutMinY = float(Bounds.Min.Z);
		OutMaxY = float(Bounds.Max.Z);
		// Gift wrapping over the eight corners' ground points.
		std::vector<std::pair<double, double>> Points;
		// Each bit of Corner picks the sign on one axis; corner 5 (binary 101) is +X, -Y, +Z.
		for (int32 Corner = 0; Corner < 8; ++Corner)
		{
			const FVector Local((Corner & 1) ? Modifier.HalfExtent.X : -Modifier.HalfExtent.X,
				(Corner & 2) ? Modifier.HalfExtent.Y : -Modifier.HalfExtent.Y, (Corner & 4) ? Modifier.HalfExtent.Z : -Modifier.HalfExtent.Z);
			const FVector World = Modifier.Center + Modifier.Rotation.RotateVector(Local);
			Points.emplace_back(World.X, -World.Y);
		}
		// The hull sweeps below need the points sorted by X, then Z. Removing duplicates matters
		// because an upright box puts its eight corners on four ground points.
		std::sort(Points.begin(), Points.end());
		Points.erase(std::unique(Points.begin(), Points.end()), Points.end());
		auto Cross = [](const std::pair<double, double>& O, const std::pair<double, double>& A, const std::pair<double, double>& B)
		{ return (A.first - O.first) * (B.second - O.second) - (A.second - O.second) * (B.first - O.first); };
		std::vector<std::pair<double, double>> Hull(Points.size() * 2);
		size_t K = 0;
		// This sweep builds the lower chain from left to right. The last point is popped while it
		// does not make a left turn, and the <= also drops points lying on a straight side.
		for (size_t I = 0; I < Points.size(); ++I)
		{
			while (K >= 2 && Cross(Hull[K - 2], Hull[K - 1], Points[I]) <= 0.0)
			{
				--K;
			}
			Hull[K++] = Points[I];
		}
		// The upper chain runs back from right to left. T stops the popping from eating into the
		// lower chain that is already finished.
		for (size_t I = Points.size() - 1, T = K + 1; I > 0; --I)
		{
			while (K >= T && Cross(Hull[K - 2], Hull[K - 1], Points[I - 1]) <= 0.0)
			{
				--K;
			}
			Hull[K++] = Points[I - 1];
		}
		// The last point repeats the first, so it is cut off. A footprint that is a single point
		// ends with no corners and one that is a line with two; both callers skip anything below
		// three.
		Hull.resize(K > 0 ? K - 1 : 0);
		double CX = 0.0;
		double CZ = 0.0;
		for (const auto& P : Hull)
		{
			CX += P.first;
			CZ += P.second;
		}
		CX /= double(FMath::Max<size_t>(Hull.size(), 1));
		CZ /= double(FMath::Max<size_t>(Hull.size(), 1));
		OutVerts.clear();
		for (const auto& P : Hull)
		{
			const double DX = P.first - CX;
			const double DZ = P.second - CZ;
			const double Length = std::sqrt(DX * DX + DZ * DZ);
			// Each corner moves Grow further from the middle of the hull. The length test avoids
			// dividing by zero for a corner that sits on the middle.
			const double Scale = Length > 1e-6 ? (Length + Grow) / Length : 1.0;
			OutVerts.push_back(float(CX + DX * Scale));
			// The height just fills the x, y, z layout; the real range goes out through OutMinY
			// and OutMaxY.
			OutVerts.push_back(OutMinY);
			OutVerts.push_back(float(CZ + DZ * Scale));
		}
	}

	// Called on pool threads: pure over Input.
	FTileBuildOutput BuildTile(const FTileBuildInput& Input)
	{
		// Runs the Recast stages in order: voxelise triangles and solid boxes, filter what an
		// agent cannot stand on, shrink by the agent's radius, mark areas, then trace regions into
		// polygons. The result is copied into plain arrays, since the Recast objects end with this
		// call.
		FTileBuildOutput Output;
		const rcConfig& Config = Input.Config;
		FRecastContext Context;
		// Owns the Recast objects, so each early return below frees them through the destructor.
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

		const int NumTriangles = int(Input.Triangles.size() / 3);
		const std::vector<float>& Vertices = *Input.Vertices;
		const int NumVertices = int(Vertices.size() / 3);
		// Triangles start as not walkable, and the slope test raises those that are flat enough.
		// Steep ones are still rasterised with the null area, so walls block without being walked
		// on.
		std::vector<unsigned char> Areas(size_t(NumTriangles), RC_NULL_AREA);
		bool bBuilt = rcCreateHeightfield(&Context, *Data.Solid, Config.width, Config.height, Config.bmin, Config.bmax, Config.cs, Config.ch);
		if (bBuilt && NumTriangles > 0)
		{
			rcMarkWalkableTriangles(&Context, Config.walkableSlopeAngle, Vertices.data(), NumVertices, Input.Triangles.data(), NumTriangles, Areas.data());
			bBuilt = rcRasterizeTriangles(&Context, Vertices.data(), NumVertices, Input.Triangles.data(), Areas.data(), NumTriangles, *Data.Solid,
				Config.walkableClimb);
		}
		// Solid boxes: every column inside the footprint is filled from the box's bottom to its top.
		for (const FNavigationAreaModifier& Solid : Input.SolidBoxes)
		{
			std::vector<float> Footprint;
			float MinY = 0.f;
			float MaxY = 0.f;
			ModifierFootprint(Solid, 0.0, Footprint, MinY, MaxY);
			const int NumCorners = int(Footprint.size() / 3);
			if (!bBuilt || NumCorners < 3)
			{
				continue;
			}
			float MinX = Footprint[0], MaxX = Footprint[0], MinZ = Footprint[2], MaxZ = Footprint[2];
			for (int Corner = 1; Corner < NumCorners; ++Corner)
			{
				MinX = FMath::Min(MinX, Footprint[size_t(Corner) * 3]);
				MaxX = FMath::Max(MaxX, Footprint[size_t(Corner) * 3]);
				MinZ = FMath::Min(MinZ, Footprint[size_t(Corner) * 3 + 2]);
				MaxZ = FMath::Max(MaxZ, Footprint[size_t(Corner) * 3 + 2]);
			}
			// The cell range is clamped to the tile's grid, so a box outside it gives an empty
			// loop. The floor matters for negative offsets: -0.5 becomes -1, which leaves no
			// cells, while a plain cast would give 0 and touch the first column.
			const int X0 = FMath::Max(0, int(std::floor((MinX - Config.bmin[0]) / Config.cs)));
			const int X1 = FMath::Min(Config.width - 1, int(std::floor((MaxX - Config.bmin[0]) / Config.cs)));
			const int Z0 = FMath::Max(0, int(std::floor((MinZ - Config.bmin[2]) / Config.cs)));
			const int Z1 = FMath::Min(Config.height - 1, int(std::floor((MaxZ - Config.bmin[2]) / Config.cs)));
			// Heights become whole cells above the tile's bottom, rounded outwards so that the
			// span covers the box. With cells of 10, a box from 25 to 95 fills 2 to 10. The clamp
			// keeps the values within what a Recast span can store.
			const int SMin = FMath::Clamp(int(std::floor((MinY - Config.bmin[1]) / Config.ch)), 0, RC_SPAN_MAX_HEIGHT);
			const int SMax = FMath::Clamp(int(std::ceil((MaxY - Config.bmin[1]) / Config.ch)), 0, RC_SPAN_MAX_HEIGHT);
			// A box wholly below or above the range collapses to nothing after the clamp.
			if (SMax <= SMin)
			{
				continue;
			}
			for (int Z = Z0; Z <= Z1; ++Z)
			{
				for (int X = X0; X <= X1; ++X)
				{
					// A column counts as covered when its centre lies in the footprint.
					const float PX = Config.bmin[0] + (float(X) + 0.5f) * Config.cs;
					const float PZ = Config.bmin[2] + (float(Z) + 0.5f) * Config.cs;
					bool bInside = true;
					for (int Corner = 0; Corner < NumCorners && bInside; ++Corner)
					{
						const float* A = &Footprint[size_t(Corner) * 3];
						const float* B = &Footprint[size_t((Corner + 1) % NumCorners) * 3];
						// The hull runs counter-clockwise in X and Z, so an inside point is on the
						// left of each edge. Zero, a point on the edge, counts as inside.
						// Reversing the winding in ModifierFootprint would turn this test around.
						bInside = (B[0] - A[0]) * (PZ - A[2]) - (B[2] - A[2]) * (PX - A[0]) >= 0.f;
					}
					if (bInside)
					{
						// The fill itself is not walkable. When it merges with the span left by
						// the box's own top triangles, Recast keeps the higher area if the two
						// tops are within walkableClimb, so the top can still be walked on.
						bBuilt = rcAddSpan(&Context, *Data.Solid, X, Z, (unsigned short)SMin, (unsigned short)SMax, RC_NULL_AREA, Config.walkableClimb);
					}
				}
			}
		}
		if (bBuilt)
		{
			// The order matters: the first filter makes low obstacles next to walkable ground
			// walkable, which could undo the ledge filter if it ran later. The last one removes
			// spans with too little headroom.
			rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Data.Solid);
			rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Data.Solid);
			rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Data.Solid);
			// Erosion pulls the walkable area back from walls and ledges by the agent's radius, so
			// that paths can treat the agent as a point. It runs before the areas are marked, so
			// modifiers are not eroded and a hole must bring its own margin.
			bBuilt = rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Data.Solid, *Data.Compact)
				&& rcErodeWalkableArea(&Context, Config.walkableRadius, *Data.Compact);
		}
		if (bBuilt)
		{
			for (const FNavigationAreaModifier& Modifier : Input.Modifiers)
			{
				// A hole keeps the agent's radius away from the obstacle; other areas mark just their box.
				std::vector<float> Footprint;
				float MinY = 0.f;
				float MaxY = 0.f;
				ModifierFootprint(Modifier, Modifier.AreaId == FNavigationAreaIds::NullArea ? Input.AgentRadius : 0.0, Footprint, MinY, MaxY);
				// Nine floats are three corners, the least that make a polygon.
				if (Footprint.size() >= 9)
				{
					// The range starts one cell lower, so that ground just under the box's bottom
					// is marked too. Recast leaves cells that are already unwalkable as they are,
					// so an area marked over a hole does not reopen it.
					rcMarkConvexPolyArea(&Context, Footprint.data(), int(Footprint.size() / 3), MinY - Config.ch, MaxY, Modifier.AreaId, *Data.Compact);
				}
			}
			// Each stage reads the result of the one before, and the chain stops at the first that
			// fails. Passing borderSize to the region stage keeps the margin cells out of the
			// polygons, so that neighbouring tiles meet at the tile edge instead of overlapping.
			bBuilt = rcBuildDistanceField(&Context, *Data.Compact)
				&& rcBuildRegions(&Context, *Data.Compact, Config.borderSize, Config.minRegionArea, Config.mergeRegionArea)
				&& rcBuildContours(&Context, *Data.Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Data.Contours)
				&& rcBuildPolyMesh(&Context, *Data.Contours, Config.maxVertsPerPoly, *Data.PolyMesh)
				&& rcBuildPolyMeshDetail(&Context, *Data.PolyMesh, *Data.Compact, Config.detailSampleDist, Config.detailSampleMaxError, *Data.Detail);
		}
		if (!bBuilt)
		{
			Output.Error = Context.Errors.empty() ? std::string("generation failed") : Context.Errors;
			return Output;
		}
		const rcPolyMesh& Mesh = *Data.PolyMesh;
		// Not an error: a tile of pure wall or empty space ends here with bHasPolygons still
		// false.
		if (Mesh.npolys == 0)
		{
			return Output;
		}
		// The Detour mesh is set up with the same limit per tile, so a larger tile could not be
		// added to it.
		if (Mesh.npolys > MaxPolysPerTile)
		{
			Output.Error = "more polygons than a tile holds (" + std::to_string(Mesh.npolys) + ")";
			return Output;
		}
		FTileSource& Source = Output.Source;
		Source.NumVerts = Mesh.nverts;
		Source.NumPolys = Mesh.npolys;
		Source.VertsPerPoly = Mesh.nvp;
		Source.Verts.assign(Mesh.verts, Mesh.verts + size_t(Mesh.nverts) * 3);
		// Each polygon takes twice nvp entries: first its corner indices, then the neighbour
		// across each edge. GenerateLinks relies on this layout to find ledges.
		Source.Polys.assign(Mesh.polys, Mesh.polys + size_t(Mesh.npolys) * size_t(Mesh.nvp) * 2);
		Source.Areas.assign(Mesh.areas, Mesh.areas + Mesh.npolys);
		Source.Flags.resize(size_t(Mesh.npolys));
		for (int Poly = 0; Poly < Mesh.npolys; ++Poly)
		{
			// Detour filters test flags, and a polygon whose flags are zero passes none of them,
			// so the flags are derived from the area here.
			Source.Flags[size_t(Poly)] = FNavigationAreaIds::GetAreaFlags(Mesh.areas[Poly]);
		}
		const rcPolyMeshDetail& Detail = *Data.Detail;
		Source.DetailMeshes.assign(Detail.meshes, Detail.meshes + size_t(Detail.nmeshes) * 4);
		Source.DetailVerts.assign(Detail.verts, Detail.verts + size_t(Detail.nverts) * 3);
		Source.DetailTris.assign(Detail.tris, Detail.tris + size_t(Detail.ntris) * 4);
		// These are the mesh's own bounds, from which Recast has already taken the border. Using
		// Config's bounds would shift the vertices, which are stored as cell offsets from this
		// corner.
		rcVcopy(Source.BMin, Mesh.bmin);
		rcVcopy(Source.BMax, Mesh.bmax);
		Source.CellSize = Config.cs;
		Source.CellHeight = Config.ch;
		Source.WalkableHeight = Input.AgentHeight;
		Source.WalkableRadius = Input.AgentRadius;
		// The climb is the rounded one Recast used, not the agent's raw step height: 35 with cells
		// of 10 gives 3 cells, so 30.
		Source.WalkableClimb = float(Config.walkableClimb) * Config.ch;
		Output.bHasPolygons = true;
		return Output;
	}

	// Bakes Source into Detour's format and adds it at the tile's place. Detour refuses a tile
	// where one already stands, so callers remove the old one first.
	bool AddTileToMesh(dtNavMesh& NavMesh, const FIntPoint& Tile, const FTileSource& Source)
	{
		int Size = 0;
		unsigned char* Data = Source.MakeTileData(Tile, Size);
		if (Data == nullptr)
		{
			return false;
		}
		// With DT_TILE_FREE_DATA the mesh owns Data once the add succeeds. After a failure it is
		// still ours and has to be freed here.
		if (dtStatusFailed(NavMesh.addTile(Data, Size, DT_TILE_FREE_DATA, 0, nullptr)))
		{
			dtFree(Data);
			return false;
		}
		return true;
	}

	// Takes the tile out of the Detour mesh only; the entry in Impl->Tiles, the polygon count and
	// the generated links are left to the caller. A place with no tile is a no-op.
	void RemoveTileFromMesh(dtNavMesh& NavMesh, const FIntPoint& Tile)
	{
		const auto [X, Y] = DetourTileCoords(Tile);
		const dtTileRef Ref = NavMesh.getTileRefAt(X, Y, 0);
		if (Ref != 0)
		{
			NavMesh.removeTile(Ref, nullptr, nullptr);
		}
	}
}

// Packs the stored arrays into one Detour block without changing them, so the same tile can be
// baked first without links and again with them. The caller owns the block; null means Detour
// rejected the input.
unsigned char* RecastNavMeshPrivate::FTileSource::MakeTileData(const FIntPoint& Tile, int& OutSize) const
{
	dtNavMeshCreateParams Params{};
	Params.verts = Verts.data();
	Params.vertCount = NumVerts;
	Params.polys = Polys.data();
	Params.polyAreas = Areas.data();
	Params.polyFlags = Flags.data();
	Params.polyCount = NumPolys;
	Params.nvp = VertsPerPoly;
	Params.detailMeshes = DetailMeshes.data();
	Params.detailVerts = DetailVerts.data();
	Params.detailVertsCount = int(DetailVerts.size() / 3);
	Params.detailTris = DetailTris.data();
	Params.detailTriCount = int(DetailTris.size() / 4);
	Params.offMeshConVerts = LinkVerts.empty() ? nullptr : LinkVerts.data();
	Params.offMeshConRad = LinkRadii.empty() ? nullptr : LinkRadii.data();
	Params.offMeshConFlags = LinkFlags.empty() ? nullptr : LinkFlags.data();
	Params.offMeshConAreas = LinkAreas.empty() ? nullptr : LinkAreas.data();
	Params.offMeshConDir = LinkDirections.empty() ? nullptr : LinkDirections.data();
	Params.offMeshConUserID = LinkIds.empty() ? nullptr : LinkIds.data();
	// The count comes from LinkIds alone, so the other link arrays must stay in step with it: six
	// floats of LinkVerts and one entry in each of the rest per link.
	Params.offMeshConCount = int(LinkIds.size());
	Params.walkableHeight = WalkableHeight;
	Params.walkableRadius = WalkableRadius;
	Params.walkableClimb = WalkableClimb;
	const auto [X, Y] = DetourTileCoords(Tile);
	Params.tileX = X;
	Params.tileY = Y;
	Params.tileLayer = 0;
	rcVcopy(Params.bmin, BMin);
	rcVcopy(Params.bmax, BMax);
	Params.cs = CellSize;
	Params.ch = CellHeight;
	Params.buildBvTree = true;
	unsigned char* Data = nullptr;
	OutSize = 0;
	return dtCreateNavMeshData(&Params, &Data, &OutSize) ? Data : nullptr;
}

double ARecastNavMesh::GetTileWidth() const
{
	// A tile is a whole number of cells, at least 8, so that tile edges fall on cell edges. The
	// defaults give 1216 / 19 = 64 cells; a cell size of 20 gives 60 cells and a width of 1200.
	const int32 Cells = FMath::Max(8, int32(TileSizeUU / FMath::Max(CellSize, 1.f)));
	return double(Cells) * double(CellSize);
}

FIntPoint ARecastNavMesh::GetTileAt(const FVector& Location) const
{
	const double Width = GetTileWidth();
	// Rounding down, not towards zero, keeps tiles the same size on both sides of the origin: at a
	// width of 1216, X = -1 is in tile -1, not tile 0.
	return FIntPoint(int32(std::floor(Location.X / Width)), int32(std::floor(Location.Y / Width)));
}

FBox ARecastNavMesh::GetTileBounds(const FIntPoint& Tile, double MinZ, double MaxZ) const
{
	const double Width = GetTileWidth();
	return FBox(FVector(Tile.X * Width, Tile.Y * Width, MinZ), FVector((Tile.X + 1) * Width, (Tile.Y + 1) * Width, MaxZ));
}

TArray<FIntPoint> ARecastNavMesh::GetTilesTouching(const FBox& Box) const
{
	TArray<FIntPoint> Tiles;
	// An unset box or one with NaN has no tiles; converting NaN to a tile index would be
	// undefined.
	if (!Box.IsValid || Box.Min.ContainsNaN() || Box.Max.ContainsNaN())
	{
		return Tiles;
	}
	// Both ends are inclusive, so a box that ends exactly on a tile edge takes the next tile as
	// well: X from 0 to 1216 at that width gives tiles 0 and 1.
	const FIntPoint Min = GetTileAt(Box.Min);
	const FIntPoint Max = GetTileAt(Box.Max);
	for (int32 Y = Min.Y; Y <= Max.Y; ++Y)
	{
		for (int32 X = Min.X; X <= Max.X; ++X)
		{
			Tiles.Add(FIntPoint(X, Y));
		}
	}
	return Tiles;
}

bool ARecastNavMesh::HasTile(const FIntPoint& Tile) const
{
	// Impl->Tiles holds tiles that were added with polygons, so one that was built but has nothing
	// walkable reads as absent here.
	return Impl != nullptr && Impl->Tiles.count(Tile) != 0;
}

TArray<FIntPoint> ARecastNavMesh::GetBuiltTiles() const
{
	TArray<FIntPoint> Tiles;
	if (Impl != nullptr)
	{
		for (const auto& Entry : Impl->Tiles)
		{
			Tiles.Add(Entry.first);
		}
	}
	return Tiles;
}

int32 ARecastNavMesh::GetNumPolygons() const
{
	return Impl != nullptr ? Impl->NumPolygons : 0;
}

void ARecastNavMesh::RemoveAllTiles()
{
	// Dropping Impl makes the next BuildTiles set up a new Detour mesh. The tile width is fixed
	// when that mesh is made, so a change to CellSize or TileSizeUU needs this first. NextLinkId
	// runs on, so old link ids are not handed out again.
	Impl.reset();
	GeneratedLinks.Reset();
}

FNavTileBuildStats ARecastNavMesh::RemoveTiles(const TArray<FIntPoint>& Tiles)
{
	FNavTileBuildStats Stats;
	const double Start = FPlatformTime::Seconds();
	for (const FIntPoint& Tile : Tiles)
	{
		// Skips tiles that are not there, which also covers a tile listed twice and a mesh that
		// was never built; past this point Impl is set.
		if (!HasTile(Tile))
		{
			continue;
		}
		RemoveTileFromMesh(*Impl->NavMesh, Tile);
		// The count has to be taken from the entry before it is erased.
		Impl->NumPolygons -= Impl->Tiles[Tile].NumPolys;
		Impl->Tiles.erase(Tile);
		GeneratedLinks.RemoveAll([&Tile](const FGeneratedNavLink& Link) { return Link.Tile == Tile; });
		Stats.Region += GetTileBounds(Tile, 0.0, 0.0);
		++Stats.TilesRemoved;
	}
	Stats.TotalPolygons = GetNumPolygons();
	Stats.Seconds = FPlatformTime::Seconds() - Start;
	return Stats;
}

bool ARecastNavMesh::RebuildAll(const TArray<FBox>& Bounds)
{
	// This comes before the checks, so a call that returns false for want of bounds or a world
	// leaves an empty mesh, not the old one.
	RemoveAllTiles();
	FBox Total(ForceInit);
	TArray<FIntPoint> Tiles;
	for (const FBox& Box : Bounds)
	{
		Total += Box;
		for (const FIntPoint& Tile : GetTilesTouching(Box))
		{
			// Overlapping bounds boxes name the same tile more than once; it should be built a
			// single time.
			if (!Tiles.Contains(Tile))
			{
				Tiles.Add(Tile);
			}
		}
	}
	if (GetWorld() == nullptr || !Total.IsValid)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: no navigation bounds to build in"), *GetName());
		return false;
	}
	const FNavTileBuildStats Stats = BuildTiles(Tiles, Bounds);
	if (Stats.TotalPolygons == 0)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: nothing walkable inside the navigation bounds"), *GetName());
		return false;
	}
	UE_LOG(LogNavigation, Log, TEXT("%s: built %d polygons in %d tiles"), *GetName(), Stats.TotalPolygons, Stats.TilesBuilt);
	return true;
}

// Plans the tiles, gathers the geometry for them in one go, sorts it into per-tile inputs, builds
// these in parallel and then swaps the results into the mesh one by one. Tiles not listed keep
// their polygons.
FNavTileBuildStats ARecastNavMesh::BuildTiles(const TArray<FIntPoint>& Tiles, const TArray<FBox>& Bounds)
{
	FNavTileBuildStats Stats;
	const double StartTime = FPlatformTime::Seconds();
	UWorld* World = GetWorld();
	if (World == nullptr || Tiles.IsEmpty())
	{
		Stats.TotalPolygons = GetNumPolygons();
		return Stats;
	}
	if (CellSize <= 0.f || CellHeight <= 0.f || NavDataConfig.AgentRadius < 0.f || NavDataConfig.AgentHeight <= 0.f)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: invalid generation settings (cell size %f, cell height %f, agent %f x %f)"), *GetName(),
			CellSize, CellHeight, NavDataConfig.AgentRadius, NavDataConfig.AgentHeight);
		Stats.TotalPolygons = GetNumPolygons();
		return Stats;
	}
	if (Impl == nullptr)
	{
		auto NewImpl = std::make_unique<FImpl>();
		NewImpl->NavMesh = dtAllocNavMesh();
		NewImpl->Query = dtAllocNavMeshQuery();
		dtNavMeshParams Params{};
		Params.orig[0] = Params.orig[1] = Params.orig[2] = 0.f;
		Params.tileWidth = Params.tileHeight = float(GetTileWidth());
		Params.maxTiles = MaxTiles;
		Params.maxPolys = MaxPolysPerTile;
		// Impl is set only after both the mesh and the query are ready, so other methods can take
		// a non-null Impl as usable.
		if (NewImpl->NavMesh == nullptr || dtStatusFailed(NewImpl->NavMesh->init(&Params)) || NewImpl->Query == nullptr
			|| dtStatusFailed(NewImpl->Query->init(NewImpl->NavMesh, MaxQueryNodes)))
		{
			UE_LOG(LogNavigation, Warning, TEXT("%s: the navigation mesh could not be set up"), *GetName());
			Stats.TotalPolygons = 0;
			return Stats;
		}
		Impl = std::move(NewImpl);
	}

	// Settings shared by every tile.
	rcConfig Base{};
	Base.cs = CellSize;
	Base.ch = CellHeight;
	Base.walkableSlopeAngle = AgentMaxSlope;
	// Rounding goes against the agent: height and radius up, step down. With the default cells, a
	// radius of 35 becomes 2 cells (38 units), and a step of 35 becomes 3 cells (30 units).
	Base.walkableHeight = int(std::ceil(NavDataConfig.AgentHeight / CellHeight));
	Base.walkableClimb = int(std::floor(FMath::Max(NavDataConfig.AgentStepHeight, 0.f) / CellHeight));
	Base.walkableRadius = int(std::ceil(NavDataConfig.AgentRadius / CellSize));
	Base.maxEdgeLen = int(1200.f / CellSize);
	Base.maxSimplificationError = MaxSimplificationError;
	// Both region settings are areas, so they are divided by the area of a cell: the default merge
	// size of 400 / 361 gives 1 cell.
	Base.minRegionArea = int(MinRegionArea / (CellSize * CellSize));
	Base.mergeRegionArea = int(MergeRegionSize / (CellSize * CellSize));
	// Six is the most corners a Detour polygon can have; dtCreateNavMeshData rejects more.
	Base.maxVertsPerPoly = 6;
	Base.detailSampleDist = CellSize * 6.f;
	Base.detailSampleMaxError = CellHeight;
	// Rounded to the nearest, because the division may land just under the whole number and
	// truncating would lose a cell.
	Base.tileSize = int(std::lround(GetTileWidth() / CellSize));
	// Each tile is built with a margin of its neighbours' ground. Without it, erosion would eat
	// into the tile's own edges and leave gaps between tiles. A radius of 2 cells gives a border
	// of 5, so a 64-cell tile is built on a 74-cell grid.
	Base.borderSize = Base.walkableRadius + 3;
	Base.width = Base.height = Base.tileSize + Base.borderSize * 2;
	const double Border = double(Base.borderSize) * CellSize;

	// Which tiles to make, with their height ranges; tiles outside every bounds box go.
	struct FPlannedTile
	{
		FIntPoint Tile;
		// Includes the border in X and Y, but not in Z.
		FBox Box;
	};
	TArray<FPlannedTile> Planned;
	TArray<FIntPoint> Dropped;
	FBox GatherBox(ForceInit);
	for (const FIntPoint& Tile : Tiles)
	{
		const FBox Column = GetTileBounds(Tile, -1.0e30, 1.0e30);
		FBox Range(ForceInit);
		for (const FBox& Box : Bounds)
		{
			if (Box.IntersectXY(Column))
			{
				// The height range runs from the lowest to the highest of the boxes over this
				// column, gaps included: boxes at 0 to 200 and 500 to 900 give 0 to 900.
				Range += Box;
			}
		}
		if (!Range.IsValid)
		{
			Dropped.Add(Tile);
			continue;
		}
		const FBox TileBox = GetTileBounds(Tile, Range.Min.Z, Range.Max.Z).ExpandBy(FVector(Border, Border, 0.0));
		Planned.Add({Tile, TileBox});
		GatherBox += TileBox;
	}
	// Just these tiles are reported as removed; clearing the old version of a rebuilt tile further
	// down is not counted.
	const int32 RemovedBefore = RemoveTiles(Dropped).TilesRemoved;

	// The geometry once, in Recast space, sorted into the tiles it touches.
	const FNavigationGeometry Geometry = GatherBox.IsValid ? FNavigationGeometry::Gather(*World, GatherBox) : FNavigationGeometry();
	// The gather hands out the ids of areas met for the first time.
	RefreshDefaultFilter();
	// One vertex array is shared read-only by all the inputs, so a tile needs only its own list of
	// indices.
	auto Vertices = std::make_shared<std::vector<float>>(size_t(Geometry.Vertices.Num()) * 3);
	for (int32 Index = 0; Index < Geometry.Vertices.Num(); ++Index)
	{
		ToRecast(Geometry.Vertices[Index], &(*Vertices)[size_t(Index) * 3]);
	}
	// Inputs, Outputs and Planned use the same index for the same tile.
	std::vector<FTileBuildInput> Inputs(size_t(Planned.Num()));
	const double TileWidth = GetTileWidth();
	const FIntPoint Origin = Planned.IsEmpty() ? FIntPoint(0, 0) : Planned[0].Tile;
	FIntPoint MinTile = Origin;
	FIntPoint MaxTile = Origin;
	for (const FPlannedTile& Plan : Planned)
	{
		MinTile = FIntPoint(FMath::Min(MinTile.X, Plan.Tile.X), FMath::Min(MinTile.Y, Plan.Tile.Y));
		MaxTile = FIntPoint(FMath::Max(MaxTile.X, Plan.Tile.X), FMath::Max(MaxTile.Y, Plan.Tile.Y));
	}
	// Planned tile index by grid cell (-1: not planned).
	const int32 GridW = MaxTile.X - MinTile.X + 1;
	const int32 GridH = MaxTile.Y - MinTile.Y + 1;
	// A dense table over the rectangle around the planned tiles: tiles (0, 0) and (2, 1) need 3 x
	// 2 = 6 cells, of which four stay at -1.
	std::vector<int32> Grid(Planned.IsEmpty() ? 0 : size_t(GridW) * size_t(GridH), -1);
	for (int32 Index = 0; Index < Planned.Num(); ++Index)
	{
		const FPlannedTile& Plan = Planned[Index];
		Grid[size_t(Plan.Tile.Y - MinTile.Y) * size_t(GridW) + size_t(Plan.Tile.X - MinTile.X)] = Index;
		FTileBuildInput& Input = Inputs[size_t(Index)];
		Input.Tile = Plan.Tile;
		Input.Config = Base;
		Input.Vertices = Vertices;
		Input.AgentHeight = NavDataConfig.AgentHeight;
		Input.AgentRadius = NavDataConfig.AgentRadius;
		// Recast's box of the tile: the world's Y runs along -Z there.
		ToRecast(FVector(Plan.Box.Min.X, Plan.Box.Max.Y, Plan.Box.Min.Z), Input.Config.bmin);
		ToRecast(FVector(Plan.Box.Max.X, Plan.Box.Min.Y, Plan.Box.Max.Z), Input.Config.bmax);
	}
	auto ForTilesTouching = [&](const FBox& Box, auto&& Body)
	{
		// The search is widened by the border because neighbouring tiles need geometry beyond
		// their edge. With a width of 1216 and a border of 95, a triangle from X 1250 to 1300 goes
		// to tiles 0 and 1. Clamping to the planned range keeps the Grid lookup in bounds.
		const int32 X0 = FMath::Max(int32(std::floor((Box.Min.X - Border) / TileWidth)), MinTile.X);
		const int32 X1 = FMath::Min(int32(std::floor((Box.Max.X + Border) / TileWidth)), MaxTile.X);
		const int32 Y0 = FMath::Max(int32(std::floor((Box.Min.Y - Border) / TileWidth)), MinTile.Y);
		const int32 Y1 = FMath::Min(int32(std::floor((Box.Max.Y + Border) / TileWidth)), MaxTile.Y);
		for (int32 Y = Y0; Y <= Y1; ++Y)
		{
			for (int32 X = X0; X <= X1; ++X)
			{
				const int32 Index = Grid[size_t(Y - MinTile.Y) * size_t(GridW) + size_t(X - MinTile.X)];
				// The range above is coarse and ignores height; this test against the tile's real
				// box drops the rest.
				if (Index >= 0 && Box.Intersect(Planned[Index].Box))
				{
					Body(Index);
				}
			}
		}
	};
	// With nothing planned Grid is empty, though MinTile and MaxTile still name one cell, so no
	// lookup may run.
	if (!Planned.IsEmpty())
	{
		for (int32 Triangle = 0; Triangle < Geometry.NumTriangles(); ++Triangle)
		{
			const int32 A = Geometry.Indices[Triangle * 3];
			const int32 B = Geometry.Indices[Triangle * 3 + 1];
			const int32 C = Geometry.Indices[Triangle * 3 + 2];
			FBox Box(ForceInit);
			Box += Geometry.Vertices[A];
			Box += Geometry.Vertices[B];
			Box += Geometry.Vertices[C];
			ForTilesTouching(Box, [&](int32 Index)
			{
				std::vector<int>& Triangles = Inputs[size_t(Index)].Triangles;
				Triangles.push_back(A);
				Triangles.push_back(B);
				Triangles.push_back(C);
			});
		}
		for (const FNavigationAreaModifier& Modifier : Geometry.Modifiers)
		{
			// Grown by the agent's radius because a hole is widened by that much in BuildTile and
			// may reach a tile its plain box does not touch.
			ForTilesTouching(Modifier.GetBounds().ExpandBy(double(NavDataConfig.AgentRadius)),
				[&](int32 Index) { Inputs[size_t(Index)].Modifiers.push_back(Modifier); });
		}
		for (const FNavigationAreaModifier& Solid : Geometry.SolidBoxes)
		{
			ForTilesTouching(Solid.GetBounds(), [&](int32 Index) { Inputs[size_t(Index)].SolidBoxes.push_back(Solid); });
		}
	}

	// Sized before the tasks start, so each task writes its own slot and no lock is needed.
	std::vector<FTileBuildOutput> Outputs(Inputs.size());
	ParallelFor(TEXT("NavMeshTiles"), int32(Inputs.size()), 1, [&Inputs, &Outputs](int32 Index) { Outputs[size_t(Index)] = BuildTile(Inputs[size_t(Index)]); },
		EParallelForFlags::Unbalanced);

	TArray<FIntPoint> Built;
	for (size_t Index = 0; Index < Outputs.size(); ++Index)
	{
		const FIntPoint& Tile = Inputs[Index].Tile;
		// The old version goes even when the new build failed or came out empty, so that polygons
		// over changed geometry do not linger. Its generated links go with it.
		RemoveTiles({Tile});
		FTileBuildOutput& Output = Outputs[Index];
		if (!Output.Error.empty())
		{
			UE_LOG(LogNavigation, Warning, TEXT("%s: tile (%d, %d): %s"), *GetName(), Tile.X, Tile.Y, Output.Error.c_str());
		}
		if (!Output.bHasPolygons)
		{
			continue;
		}
		if (!AddTileToMesh(*Impl->NavMesh, Tile, Output.Source))
		{
			UE_LOG(LogNavigation, Warning, TEXT("%s: tile (%d, %d) could not be added (%d polygons)"), *GetName(), Tile.X, Tile.Y,
				Output.Source.NumPolys);
			continue;
		}
		Impl->NumPolygons += Output.Source.NumPolys;
		Stats.PolygonsBuilt += Output.Source.NumPolys;
		// The source arrays are kept after the tile is added, because GenerateLinks reads ledges
		// from them and bakes the tile again with its links.
		Impl->Tiles[Tile] = MoveTemp(Output.Source);
		Built.Add(Tile);
		Stats.Region += GetTileBounds(Tile, Planned[int32(Index)].Box.Min.Z, Planned[int32(Index)].Box.Max.Z);
	}
	Stats.TilesBuilt = Built.Num();
	Stats.TilesRemoved = RemovedBefore;
	if (Geometry.NumTriangles() == 0)
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s: no static collision inside the navigation bounds"), *GetName());
	}
	// Links wait until all new tiles are in the mesh, since a ledge in one tile may drop onto
	// ground in another.
	if (NavLinkJumpDownConfig.bEnabled && !Built.IsEmpty())
	{
		GenerateLinks(Built, Stats);
	}
	Stats.TotalPolygons = GetNumPolygons();
	Stats.Seconds = FPlatformTime::Seconds() - StartTime;
	return Stats;
}

// Walks the boundary edges of each tile, takes sample points along them, snaps a start just inside
// the edge and looks for ground below, beyond it. Links found are stored in the tile's source, and
// the tile is then baked again. Expects the tiles to be in both Impl->Tiles and the Detour mesh.
void ARecastNavMesh::GenerateLinks(const TArray<FIntPoint>& Tiles, FNavTileBuildStats& Stats)
{
	const FNavLinkGenerationJumpDownConfig& Links = NavLinkJumpDownConfig;
	const uint8 LinkArea = FNavigationAreaIds::GetAreaId(Links.DownDirectionAreaClass.Get());
	const uint16 LinkFlags = uint16(FNavigationAreaIds::GetAreaFlags(LinkArea) | FNavigationAreaIds::NavLinkFlag);
	// Never less than a cell, so a zero or negative setting cannot cause a division by zero in the
	// sample count.
	const float Separation = FMath::Max(Links.SamplingSeparation, CellSize);
	const float SearchRadius = CellSize * 2.f;
	dtQueryFilter AnyPolygon;
	for (const FIntPoint& Tile : Tiles)
	{
		FTileSource& Source = Impl->Tiles[Tile];
		Source.ClearLinks();
		// A drop must exceed what the agent can simply step down by at least one cell: a climb of
		// 30 with cells of 10 gives 40.
		const float MinDrop = Source.WalkableClimb + Source.CellHeight;
		const int Nvp = Source.VertsPerPoly;
		// Starts of the links made so far in this tile; spacing is not checked against other
		// tiles.
		std::vector<float> Starts;
		for (int Poly = 0; Poly < Source.NumPolys; ++Poly)
		{
			if (Source.Areas[size_t(Poly)] == RC_NULL_AREA)
			{
				continue;
			}
			const unsigned short* P = &Source.Polys[size_t(Poly) * size_t(Nvp) * 2];
			int NumCorners = 0;
			float Center[3] = {0.f, 0.f, 0.f};
			// Polygons with fewer than Nvp corners are padded with RC_MESH_NULL_IDX.
			while (NumCorners < Nvp && P[NumCorners] != RC_MESH_NULL_IDX)
			{
				const unsigned short* V = &Source.Verts[size_t(P[NumCorners]) * 3];
				Center[0] += Source.BMin[0] + V[0] * Source.CellSize;
				Center[2] += Source.BMin[2] + V[2] * Source.CellSize;
				++NumCorners;
			}
			if (NumCorners < 3)
			{
				continue;
			}
			Center[0] /= float(NumCorners);
			Center[2] /= float(NumCorners);
			for (int Edge = 0; Edge < NumCorners; ++Edge)
			{
				// Only the mesh's own boundary (not an inner edge, not a tile border).
				if (P[Nvp + Edge] != RC_MESH_NULL_IDX)
				{
					// The slot holds the neighbouring polygon, or a marker for a side on the
					// tile's edge; RC_MESH_NULL_IDX is left for a real boundary.
					continue;
				}
				const unsigned short* VA = &Source.Verts[size_t(P[Edge]) * 3];
				const unsigned short* VB = &Source.Verts[size_t(P[(Edge + 1) % NumCorners]) * 3];
				const float A[3] = {Source.BMin[0] + VA[0] * Source.CellSize, Source.BMin[1] + VA[1] * Source.CellHeight, Source.BMin[2] + VA[2] * Source.CellSize};
				const float B[3] = {Source.BMin[0] + VB[0] * Source.CellSize, Source.BMin[1] + VB[1] * Source.CellHeight, Source.BMin[2] + VB[2] * Source.CellSize};
				const float DX = B[0] - A[0];
				const float DZ = B[2] - A[2];
				const float Length = std::sqrt(DX * DX + DZ * DZ);
				if (Length < 1e-3f)
				{
					continue;
				}
				float NX = DZ / Length;
				float NZ = -DX / Length;
				const float MidX = (A[0] + B[0]) * 0.5f;
				const float MidZ = (A[2] + B[2]) * 0.5f;
				// The perpendicular can point either way, so it is turned to face away from the
				// polygon's centre. For an edge from (0, 0) to (10, 0) with the centre at (5, -5),
				// the normal (0, -1) gives -5 and is flipped to (0, 1).
				if (NX * (MidX - Center[0]) + NZ * (MidZ - Center[2]) < 0.f)
				{
					NX = -NX;
					NZ = -NZ;
				}
				// Samples sit in the middle of equal parts, and a short edge still gets one. An
				// edge of 350 with a separation of 100 gets 3, at about 58, 175 and 292.
				const int NumSamples = FMath::Max(1, int(Length / Separation));
				for (int Sample = 0; Sample < NumSamples; ++Sample)
				{
					const float T = (float(Sample) + 0.5f) / float(NumSamples);
					const float Edge3[3] = {A[0] + DX * T, A[1] + (B[1] - A[1]) * T, A[2] + DZ * T};
					const float StartProbe[3] = {Edge3[0] - NX * Links.JumpDistanceFromEdge, Edge3[1], Edge3[2] - NZ * Links.JumpDistanceFromEdge};
					const float StartExtent[3] = {SearchRadius, Source.CellHeight * 4.f, SearchRadius};
					dtPolyRef StartRef = 0;
					float Start[3];
					// Detour also reports success when it finds nothing, so the reference has to
					// be checked as well as the status.
					if (dtStatusFailed(Impl->Query->findNearestPoly(StartProbe, StartExtent, &AnyPolygon, &StartRef, Start)) || StartRef == 0)
					{
						continue;
					}
					bool bNearOther = false;
					for (size_t Other = 0; Other + 2 < Starts.size(); Other += 3)
					{
						const float SX = Starts[Other] - Start[0];
						const float SZ = Starts[Other + 2] - Start[2];
						// Samples of adjoining edges can crowd at a corner, so a start within half
						// the separation of an earlier one is skipped: 50 for a separation of 100.
						// Starts at clearly different heights, such as on two floors, do not count
						// as near.
						bNearOther |= SX * SX + SZ * SZ < Separation * Separation * 0.25f && std::fabs(Starts[Other + 1] - Start[1]) < MinDrop;
					}
					if (bNearOther)
					{
						continue;
					}
					// The highest ground below, beyond the edge, deep enough to be a drop and within reach.
					const float Probe[3] = {Edge3[0] + NX * Links.JumpLength, Start[1] - Links.JumpMaxDepth * 0.5f, Edge3[2] + NZ * Links.JumpLength};
					// The box reaches from the start's height down to the full depth: for a depth
					// of 500 its centre is 250 below, plus and minus 250.
					const float ProbeExtent[3] = {SearchRadius, Links.JumpMaxDepth * 0.5f, SearchRadius};
					dtPolyRef Candidates[32];
					int NumCandidates = 0;
					// This returns polygons whose bounds touch the box, at most 32 of them, so
					// each still has to be measured below.
					Impl->Query->queryPolygons(Probe, ProbeExtent, &AnyPolygon, Candidates, &NumCandidates, 32);
					float Best[3] = {0.f, 0.f, 0.f};
					bool bFound = false;
					for (int Index = 0; Index < NumCandidates; ++Index)
					{
						const float Above[3] = {Probe[0], Start[1], Probe[2]};
						float OnPoly[3];
						if (dtStatusFailed(Impl->Query->closestPointOnPoly(Candidates[Index], Above, OnPoly, nullptr)))
						{
							continue;
						}
						const float HX = OnPoly[0] - Probe[0];
						const float HZ = OnPoly[2] - Probe[2];
						const float Drop = Start[1] - OnPoly[1];
						// The point must lie close to the landing spot seen from above, and its
						// drop must be within limits. The lower limit also rejects the ledge's own
						// ground.
						if (HX * HX + HZ * HZ > SearchRadius * SearchRadius || Drop < MinDrop || Drop > Links.JumpMaxDepth)
						{
							continue;
						}
						// The highest candidate wins, because an agent falling there would meet it
						// before anything beneath it.
						if (!bFound || OnPoly[1] > Best[1])
						{
							rcVcopy(Best, OnPoly);
							bFound = true;
						}
					}
					if (!bFound)
					{
						continue;
					}
					const FNavLinkId Id = NextLinkId++;
					Source.LinkVerts.insert(Source.LinkVerts.end(), {Start[0], Start[1], Start[2], Best[0], Best[1], Best[2]});
					Source.LinkRadii.push_back(NavDataConfig.AgentRadius);
					Source.LinkAreas.push_back(LinkArea);
					Source.LinkFlags.push_back(LinkFlags);
					// Zero makes the link one-way, from start to end; DT_OFFMESH_CON_BIDIR would
					// let agents travel back up.
					Source.LinkDirections.push_back(0);
					Source.LinkIds.push_back(Id);
					Starts.insert(Starts.end(), {Start[0], Start[1], Start[2]});
					// This copy is in world space and names its tile, which is how RemoveTiles
					// finds the links to drop.
					GeneratedLinks.Add({Id, FromRecast(Start), FromRecast(Best), Tile});
				}
			}
		}
		// A tile without links is already in the mesh as it should be.
		if (Source.LinkIds.empty())
		{
			continue;
		}
		// Links are part of the baked tile data, so the tile has to be replaced to gain them.
		// Impl->NumPolygons stays as it is, since the ground polygons are the same.
		RemoveTileFromMesh(*Impl->NavMesh, Tile);
		if (!AddTileToMesh(*Impl->NavMesh, Tile, Source))
		{
			UE_LOG(LogNavigation, Warning, TEXT("%s: tile (%d, %d) could not be added with its %d links"), *GetName(), Tile.X, Tile.Y,
				int32(Source.LinkIds.size()));
			// Falls back to the tile without links, and drops their records so that
			// GetGeneratedLinks does not list links the mesh lacks.
			GeneratedLinks.RemoveAll([&Tile](const FGeneratedNavLink& Link) { return Link.Tile == Tile; });
			Source.ClearLinks();
			AddTileToMesh(*Impl->NavMesh, Tile, Source);
			continue;
		}
		Stats.LinksBuilt += int32(Source.LinkIds.size());
	}
}
