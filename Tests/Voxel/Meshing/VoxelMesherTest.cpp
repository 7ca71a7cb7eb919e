#include "Voxel/Meshing/VoxelMesher.h"

#include "Voxel/Meshing/VoxelChunkRegion.h"
#include "Voxel/Meshing/VoxelMeshingJob.h"
#include "Voxel/Terrain/VoxelTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace
{
	FVoxelTerrainSettings FlatGround(double Height)
	{
		FVoxelTerrainSettings Settings;
		Settings.Height.BaseHeight = Height;
		Settings.Height.Amplitude = 0.0;
		return Settings;
	}

	// A ball floating in air, far above the ground, so its mesh must be a closed surface.
	FVoxelTerrainSettings FloatingBall(const FVector& Center, double Radius)
	{
		FVoxelTerrainSettings Settings = FlatGround(-1.0e6);
		FVoxelStampLayer Ball;
		Ball.Center = Center;
		Ball.Extent = FVector(Radius, 0.0, 0.0);
		Settings.Stamps.Add(Ball);
		return Settings;
	}

	FVector3f TriangleNormal(const FVoxelChunkMesh& Mesh, int32 Triangle)
	{
		const FVector3f& A = Mesh.Vertices[Mesh.Indices[Triangle * 3]];
		const FVector3f& B = Mesh.Vertices[Mesh.Indices[Triangle * 3 + 1]];
		const FVector3f& C = Mesh.Vertices[Mesh.Indices[Triangle * 3 + 2]];
		const FVector3f E1(B.X - A.X, B.Y - A.Y, B.Z - A.Z);
		const FVector3f E2(C.X - A.X, C.Y - A.Y, C.Z - A.Z);
		return FVector3f(E1.Y * E2.Z - E1.Z * E2.Y, E1.Z * E2.X - E1.X * E2.Z, E1.X * E2.Y - E1.Y * E2.X);
	}

	struct FClosedSurfaceReport
	{
		int32 Triangles = 0;
		int32 BadEdges = 0; // directed edges not matched by exactly one opposite edge
		double Volume = 0.0;
	};

	// Welds the chunks' vertices by exact position and checks that every directed edge has exactly one
	// partner running the other way (closed, consistently wound), and sums the enclosed volume.
	FClosedSurfaceReport InspectClosedSurface(const TArray<FVoxelChunkMesh>& Chunks)
	{
		using FKey = std::tuple<float, float, float>;
		std::map<FKey, int32> Welded;
		std::map<std::pair<int32, int32>, int32> DirectedEdges;
		FClosedSurfaceReport Report;
		for (const FVoxelChunkMesh& Mesh : Chunks)
		{
			for (int32 T = 0; T < Mesh.NumTriangles(); ++T)
			{
				int32 Ids[3];
				FVector P[3];
				for (int32 C = 0; C < 3; ++C)
				{
					const FVector3f& V = Mesh.Vertices[Mesh.Indices[T * 3 + C]];
					Ids[C] = Welded.emplace(FKey(V.X, V.Y, V.Z), int32(Welded.size())).first->second;
					P[C] = FVector(V.X, V.Y, V.Z);
				}
				for (int32 C = 0; C < 3; ++C)
				{
					++DirectedEdges[{Ids[C], Ids[(C + 1) % 3]}];
				}
				Report.Volume += (P[0] | (P[1] ^ P[2])) / 6.0;
				++Report.Triangles;
			}
		}
		for (const auto& [Edge, Count] : DirectedEdges)
		{
			const auto Opposite = DirectedEdges.find({Edge.second, Edge.first});
			if (Count != 1 || Opposite == DirectedEdges.end() || Opposite->second != 1)
			{
				++Report.BadEdges;
			}
		}
		return Report;
	}

	class VoxelMesherModes : public ::testing::TestWithParam<EVoxelMeshingMode>
	{
	};

	TEST_P(VoxelMesherModes, FlatGroundGivesOneUpwardLayer)
	{
		const FVoxelTerrain Terrain(1, FlatGround(-30.0));
		FVoxelMeshingParams Params;
		Params.ChunkSize = 4;
		Params.Mode = GetParam();
		// Blocky: the top solid voxel sits at -100 and its top face at -50. Smooth: the surface itself.
		const double ExpectedZ = GetParam() == EVoxelMeshingMode::Smooth ? -30.0 : -50.0;
		for (int32 ChunkZ = -2; ChunkZ <= 1; ++ChunkZ)
		{
			FVoxelChunkMesh Mesh;
			FVoxelMesher::MeshChunk(Terrain, FIntVector(2, -3, ChunkZ), Params, Mesh);
			EXPECT_EQ(Mesh.ChunkCoord, FIntVector(2, -3, ChunkZ));
			// The plane crosses the edges from lattice z -1 to 0, which start in the chunk at z -1.
			if (ChunkZ != -1)
			{
				EXPECT_TRUE(Mesh.IsEmpty()) << "chunk z " << ChunkZ;
				continue;
			}
			ASSERT_EQ(Mesh.NumTriangles(), 2 * 4 * 4);
			ASSERT_EQ(Mesh.Indices.Num(), 3 * Mesh.NumTriangles());
			for (const FVector3f& V : Mesh.Vertices)
			{
				EXPECT_NEAR(V.Z, ExpectedZ, 1e-3);
				EXPECT_GE(V.X, 2 * 400 - 100);
				EXPECT_LE(V.X, 3 * 400);
			}
			for (int32 T = 0; T < Mesh.NumTriangles(); ++T)
			{
				const FVector3f N = TriangleNormal(Mesh, T);
				EXPECT_GT(N.Z, 0.0f) << "triangle " << T << " faces into the ground";
				EXPECT_EQ(N.X, 0.0f);
				EXPECT_EQ(N.Y, 0.0f);
				EXPECT_EQ(Mesh.TriangleMaterials[T], uint8(EVoxelMaterial::Grass));
			}
		}
	}

	TEST_P(VoxelMesherModes, ChunksJoinIntoAClosedOutwardSurface)
	{
		const FVector Center(13.0, -27.0, 31.0);
		const double Radius = 430.0;
		const TSharedRef<const FVoxelTerrain> Terrain = MakeShared<FVoxelTerrain>(9, FloatingBall(Center, Radius));
		FVoxelMeshingParams Params;
		Params.ChunkSize = 4; // the ball spans three chunks on every axis, so the seams are many
		Params.Mode = GetParam();
		const FVoxelChunkRegion Region(FIntVector(-2, -2, -2), FIntVector(1, 1, 1));
		const TArray<FVoxelChunkMesh> Chunks = FVoxelMeshingJob::MeshRegion(Terrain, Region, Params, 0);

		int32 ChunksWithTriangles = 0;
		for (const FVoxelChunkMesh& Chunk : Chunks)
		{
			ChunksWithTriangles += !Chunk.IsEmpty();
			for (uint8 Material : Chunk.TriangleMaterials)
			{
				EXPECT_EQ(Material, uint8(EVoxelMaterial::Rock));
			}
		}
		EXPECT_GE(ChunksWithTriangles, 8);

		const FClosedSurfaceReport Report = InspectClosedSurface(Chunks);
		EXPECT_GT(Report.Triangles, 100);
		EXPECT_EQ(Report.BadEdges, 0) << "open or doubled edges along the chunk seams";

		if (GetParam() == EVoxelMeshingMode::Blocky)
		{
			// Exactly the solid lattice points' cubes.
			int32 Solid = 0;
			for (int32 K = -8; K < 8; ++K)
				for (int32 J = -8; J < 8; ++J)
					for (int32 I = -8; I < 8; ++I)
						Solid += Terrain->GetDensity(FVector(I * 100.0, J * 100.0, K * 100.0)) < 0.0;
			EXPECT_NEAR(Report.Volume, Solid * 1.0e6, 1.0);
		}
		else
		{
			const double BallVolume = 4.0 / 3.0 * 3.14159265358979 * Radius * Radius * Radius;
			// Surface nets place each vertex at the mean of its cell's crossings, which lies a little inside a
			// convex surface: the mesh encloses slightly less than the ball, never more, never inside out.
			EXPECT_LT(Report.Volume, BallVolume);
			EXPECT_GT(Report.Volume, 0.9 * BallVolume);
		}
	}

	TEST_P(VoxelMesherModes, ChunksWithoutSurfaceAreEmpty)
	{
		const FVoxelTerrain Terrain(4, FlatGround(0.0));
		FVoxelMeshingParams Params;
		Params.Mode = GetParam();
		FVoxelChunkMesh Mesh;
		Mesh.Vertices.Add(FVector3f(1.0f, 2.0f, 3.0f)); // stale content is cleared
		FVoxelMesher::MeshChunk(Terrain, FIntVector(0, 0, 3), Params, Mesh);
		EXPECT_TRUE(Mesh.IsEmpty());
		EXPECT_TRUE(Mesh.Vertices.IsEmpty());
		FVoxelMesher::MeshChunk(Terrain, FIntVector(0, 0, -3), Params, Mesh);
		EXPECT_TRUE(Mesh.IsEmpty());
	}

	INSTANTIATE_TEST_SUITE_P(Modes, VoxelMesherModes, ::testing::Values(EVoxelMeshingMode::Smooth, EVoxelMeshingMode::Blocky),
		[](const auto& Info) { return Info.param == EVoxelMeshingMode::Smooth ? "Smooth" : "Blocky"; });

	TEST(VoxelMesher, SmoothMaterialComesFromTheSolidSide)
	{
		// A box of sand standing on grass ground: its faces are sand, the ground around it grass.
		FVoxelTerrainSettings Settings = FlatGround(-50.0);
		FVoxelStampLayer Block;
		Block.Shape = EVoxelStampShape::Box;
		Block.Center = FVector(1600.0, 1600.0, 0.0);
		Block.Extent = FVector(420.0, 420.0, 330.0);
		Block.Material = EVoxelMaterial::Sand;
		Settings.Stamps.Add(Block);
		const FVoxelTerrain Terrain(2, Settings);
		FVoxelMeshingParams Params;
		Params.ChunkSize = 32;
		FVoxelChunkMesh Mesh;
		FVoxelMesher::MeshChunk(Terrain, FIntVector(0, 0, -1), Params, Mesh);
		FVoxelChunkMesh Upper;
		FVoxelMesher::MeshChunk(Terrain, FIntVector(0, 0, 0), Params, Upper);
		int32 Sand = 0, Grass = 0;
		for (const FVoxelChunkMesh* M : {&Mesh, &Upper})
		{
			for (int32 T = 0; T < M->NumTriangles(); ++T)
			{
				const FVector3f& V = M->Vertices[M->Indices[T * 3]];
				const bool bOnBlock = std::fabs(V.X - 1600.0f) < 400.0f && std::fabs(V.Y - 1600.0f) < 400.0f;
				const bool bFarFromBlock = std::fabs(V.X - 1600.0f) > 600.0f || std::fabs(V.Y - 1600.0f) > 600.0f;
				if (bOnBlock)
				{
					EXPECT_EQ(M->TriangleMaterials[T], uint8(EVoxelMaterial::Sand)) << V.X << "," << V.Y << "," << V.Z;
					++Sand;
				}
				else if (bFarFromBlock)
				{
					EXPECT_EQ(M->TriangleMaterials[T], uint8(EVoxelMaterial::Grass)) << V.X << "," << V.Y << "," << V.Z;
					++Grass;
				}
			}
		}
		EXPECT_GT(Sand, 50);
		EXPECT_GT(Grass, 500);
	}

	TEST(VoxelMesher, RejectsBadParamsWithAReason)
	{
		struct FCase
		{
			const char* Label;
			FVoxelMeshingParams Params;
			const char* Mentions;
		};
		const FCase Cases[] = {
			{"zero voxel size", {0.0, 32, EVoxelMeshingMode::Smooth}, "VoxelSize"},
			{"infinite voxel size", {INFINITY, 32, EVoxelMeshingMode::Smooth}, "VoxelSize"},
			{"empty chunk", {100.0, 0, EVoxelMeshingMode::Smooth}, "ChunkSize"},
			{"huge chunk", {100.0, FVoxelMesher::MaxChunkSize + 1, EVoxelMeshingMode::Blocky}, "ChunkSize"},
			{"unknown mode", {100.0, 32, EVoxelMeshingMode(7)}, "mode"},
		};
		EXPECT_TRUE(FVoxelMesher::ValidateParams(FVoxelMeshingParams()).IsEmpty());
		for (const FCase& Case : Cases)
		{
			const FString Error = FVoxelMesher::ValidateParams(Case.Params);
			EXPECT_TRUE(Error.Contains(Case.Mentions)) << Case.Label << ": '" << *Error << "'";
		}
	}
}
