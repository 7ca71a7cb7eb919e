// What the navigation mesh's query and generation halves share: the Detour mesh and query, the
// sources each tile was made from (kept to remake a tile with its links), and the conversions between
// world space and Recast space.
#pragma once

#include "Engine/AI/Navigation/NavAreaBase.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <map>
#include <utility>
#include <vector>

// Recast works Y up: (X, Y, Z) of the world is (X, Z, -Y) there, a rotation, so windings and face
// normals carry over.
namespace RecastNavMeshPrivate
{
	inline void ToRecast(const FVector& V, float* Out)
	{
		Out[0] = float(V.X);
		Out[1] = float(V.Z);
		Out[2] = float(-V.Y);
	}

	inline FVector FromRecast(const float* V)
	{
		return FVector(V[0], -V[2], V[1]);
	}

	// Detour's tile coordinates of a tile: X along Recast X, Y along Recast Z (the world's -Y).
	inline std::pair<int, int> DetourTileCoords(const FIntPoint& Tile)
	{
		return {Tile.X, -Tile.Y - 1};
	}

	inline constexpr int32 MaxTiles = 2048;
	inline constexpr int32 MaxPolysPerTile = 2048;
	// Detour clears a hash of a quarter of its nodes on every search.
	inline constexpr int32 MaxQueryNodes = 8192;
	inline constexpr int32 MaxPathPolys = 4096;

	// The Recast output one tile was made from, kept so that the tile can be made again with links.
	struct FTileSource
	{
		std::vector<unsigned short> Verts;
		std::vector<unsigned short> Polys;
		std::vector<unsigned char> Areas;
		std::vector<unsigned short> Flags;
		int NumVerts = 0;
		int NumPolys = 0;
		int VertsPerPoly = 0;
		std::vector<unsigned int> DetailMeshes;
		std::vector<float> DetailVerts;
		std::vector<unsigned char> DetailTris;
		float BMin[3] = {0.f, 0.f, 0.f};
		float BMax[3] = {0.f, 0.f, 0.f};
		float CellSize = 0.f;
		float CellHeight = 0.f;
		float WalkableHeight = 0.f;
		float WalkableRadius = 0.f;
		float WalkableClimb = 0.f;
		// Links starting in this tile: start and end (Recast space), area, flags, id.
		std::vector<float> LinkVerts;
		std::vector<float> LinkRadii;
		std::vector<unsigned char> LinkAreas;
		std::vector<unsigned short> LinkFlags;
		std::vector<unsigned char> LinkDirections;
		std::vector<unsigned int> LinkIds;

		void ClearLinks()
		{
			LinkVerts.clear();
			LinkRadii.clear();
			LinkAreas.clear();
			LinkFlags.clear();
			LinkDirections.clear();
			LinkIds.clear();
		}
		// Detour's data for the tile (owned by the caller; dtFree), or null.
		unsigned char* MakeTileData(const FIntPoint& Tile, int& OutSize) const;
	};

	struct FTileKeyLess
	{
		bool operator()(const FIntPoint& A, const FIntPoint& B) const { return A.X != B.X ? A.X < B.X : A.Y < B.Y; }
	};

	// Detour's filter from ours: costs per area, and an excluded area's flag bit among the excluded flags.
	dtQueryFilter MakeDetourFilter(const FNavigationQueryFilter& Filter);
}


namespace RecastNavMeshPrivate
{
	// The point on the mesh nearest to Point inside the box Point +- QueryExtent.
	bool ProjectWithFilter(const ARecastNavMesh::FImpl& Impl, const FVector& Point, const FVector& QueryExtent, const dtQueryFilter& Filter,
		FNavLocation& OutLocation);
}

struct ARecastNavMesh::FImpl
{
	dtNavMesh* NavMesh = nullptr;
	dtNavMeshQuery* Query = nullptr;
	// Tiles in the mesh, by tile, in tile order (so that walks over them are reproducible).
	std::map<FIntPoint, RecastNavMeshPrivate::FTileSource, RecastNavMeshPrivate::FTileKeyLess> Tiles;
	int32 NumPolygons = 0;

	~FImpl()
	{
		dtFreeNavMeshQuery(Query);
		dtFreeNavMesh(NavMesh);
	}
};
