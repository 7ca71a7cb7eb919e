#include "Voxel/Meshing/VoxelMesher.h"

#include "Voxel/Terrain/VoxelTerrain.h"

#include <cmath>

namespace
{
	// Corner offsets of a cell, bit 0 = X, bit 1 = Y, bit 2 = Z.
	constexpr int32 CellEdges[12][2] = {
		{0, 1}, {2, 3}, {4, 5}, {6, 7},
		{0, 2}, {1, 3}, {4, 6}, {5, 7},
		{0, 4}, {1, 5}, {2, 6}, {3, 7}};

	// The four cells (or corners) around a lattice edge along axis A, as offsets subtracted on the other
	// two axes B = A+1 and C = A+2 (cyclic). In this order they turn counter-clockwise about +A, so a quad
	// taken in it faces +A.
	constexpr int32 QuadOffsets[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

	FORCEINLINE int32 Component(const FIntVector& V, int32 Axis)
	{
		return Axis == 0 ? V.X : (Axis == 1 ? V.Y : V.Z);
	}

	FORCEINLINE void SetComponent(FIntVector& V, int32 Axis, int32 Value)
	{
		(Axis == 0 ? V.X : (Axis == 1 ? V.Y : V.Z)) = Value;
	}

	// Appends the quad Q0..Q3 as two triangles, turned the other way when bFlip; triangles without area
	// (possible when two surface-net vertices coincide) are left out.
	void AddQuad(FVoxelChunkMesh& Out, const int32 (&Q)[4], bool bFlip, uint8 Material)
	{
		const int32 Tris[2][3] = {{Q[0], Q[1], Q[2]}, {Q[0], Q[2], Q[3]}};
		for (const auto& Tri : Tris)
		{
			const int32 A = Tri[0];
			const int32 B = bFlip ? Tri[2] : Tri[1];
			const int32 C = bFlip ? Tri[1] : Tri[2];
			const FVector3f& VA = Out.Vertices[A];
			const FVector3f& VB = Out.Vertices[B];
			const FVector3f& VC = Out.Vertices[C];
			const double E1X = double(VB.X) - VA.X, E1Y = double(VB.Y) - VA.Y, E1Z = double(VB.Z) - VA.Z;
			const double E2X = double(VC.X) - VA.X, E2Y = double(VC.Y) - VA.Y, E2Z = double(VC.Z) - VA.Z;
			const double NX = E1Y * E2Z - E1Z * E2Y;
			const double NY = E1Z * E2X - E1X * E2Z;
			const double NZ = E1X * E2Y - E1Y * E2X;
			if (NX == 0.0 && NY == 0.0 && NZ == 0.0)
			{
				continue;
			}
			Out.Indices.Add(A);
			Out.Indices.Add(B);
			Out.Indices.Add(C);
			Out.TriangleMaterials.Add(Material);
		}
	}

	struct FChunkContext
	{
		const FVoxelSampleBlock& Block;
		FIntVector First;      // lattice position of local sample (0, 0, 0)
		int32 N;               // chunk size
		double VoxelSize;
	};

	// Vertex index per point of a cubic grid, INDEX_NONE until the point's vertex is made.
	struct FVertexGrid
	{
		int32 PerAxis;
		TArray<int32> Slots;

		explicit FVertexGrid(int32 InPerAxis) : PerAxis(InPerAxis)
		{
			Slots.SetNum(PerAxis * PerAxis * PerAxis);
			for (int32& Slot : Slots)
			{
				Slot = INDEX_NONE;
			}
		}

		int32& operator[](const FIntVector& P) { return Slots[P.X + PerAxis * (P.Y + PerAxis * P.Z)]; }
	};

	void MeshSmooth(const FChunkContext& Ctx, FVoxelChunkMesh& Out)
	{
		const FVoxelSampleBlock& Block = Ctx.Block;
		const int32 N = Ctx.N;
		FVertexGrid CellVertex(N + 1);

		auto CellVertexIndex = [&](const FIntVector& Cell) -> int32
		{
			int32& Slot = CellVertex[Cell];
			if (Slot != INDEX_NONE)
			{
				return Slot;
			}
			double Corner[8];
			for (int32 C = 0; C < 8; ++C)
			{
				Corner[C] = Block.Density[Block.Index(Cell.X + (C & 1), Cell.Y + ((C >> 1) & 1), Cell.Z + ((C >> 2) & 1))];
			}
			double SumX = 0.0, SumY = 0.0, SumZ = 0.0;
			int32 Crossings = 0;
			for (const auto& Edge : CellEdges)
			{
				const double DA = Corner[Edge[0]];
				const double DB = Corner[Edge[1]];
				if ((DA < 0.0) == (DB < 0.0))
				{
					continue;
				}
				const double T = DA / (DA - DB);
				const int32 A = Edge[0];
				const int32 B = Edge[1];
				SumX += double(A & 1) + T * double((B & 1) - (A & 1));
				SumY += double((A >> 1) & 1) + T * double(((B >> 1) & 1) - ((A >> 1) & 1));
				SumZ += double((A >> 2) & 1) + T * double(((B >> 2) & 1) - ((A >> 2) & 1));
				++Crossings;
			}
			// Only called for cells around a crossed edge, so Crossings is at least one.
			const double Inv = 1.0 / double(Crossings);
			const double VS = Ctx.VoxelSize;
			Slot = Out.Vertices.Num();
			Out.Vertices.Add(FVector3f(
				float((double(Ctx.First.X + Cell.X) + SumX * Inv) * VS),
				float((double(Ctx.First.Y + Cell.Y) + SumY * Inv) * VS),
				float((double(Ctx.First.Z + Cell.Z) + SumZ * Inv) * VS)));
			return Slot;
		};

		for (int32 Z = 1; Z <= N; ++Z)
		{
			for (int32 Y = 1; Y <= N; ++Y)
			{
				for (int32 X = 1; X <= N; ++X)
				{
					const int32 PIndex = Block.Index(X, Y, Z);
					const bool bSolid = Block.Density[PIndex] < 0.0;
					for (int32 Axis = 0; Axis < 3; ++Axis)
					{
						const int32 QIndex = Block.Index(X + (Axis == 0), Y + (Axis == 1), Z + (Axis == 2));
						const bool bOtherSolid = Block.Density[QIndex] < 0.0;
						if (bSolid == bOtherSolid)
						{
							continue;
						}
						const int32 AxisB = (Axis + 1) % 3;
						const int32 AxisC = (Axis + 2) % 3;
						int32 Quad[4];
						for (int32 Corner = 0; Corner < 4; ++Corner)
						{
							FIntVector Cell(X, Y, Z);
							SetComponent(Cell, AxisB, Component(Cell, AxisB) - QuadOffsets[Corner][0]);
							SetComponent(Cell, AxisC, Component(Cell, AxisC) - QuadOffsets[Corner][1]);
							Quad[Corner] = CellVertexIndex(Cell);
						}
						// Solid below, air above along the axis: the surface faces +Axis.
						const uint8 Material = bSolid ? Block.Material[PIndex] : Block.Material[QIndex];
						AddQuad(Out, Quad, !bSolid, Material);
					}
				}
			}
		}
	}

	void MeshBlocky(const FChunkContext& Ctx, FVoxelChunkMesh& Out)
	{
		const FVoxelSampleBlock& Block = Ctx.Block;
		const int32 N = Ctx.N;
		// Corner (I, J, K) is the lattice position First + (I, J, K) + 0.5, so voxel P spans corners P - 1 .. P.
		FVertexGrid CornerVertex(N + 1);

		auto CornerVertexIndex = [&](const FIntVector& Corner) -> int32
		{
			int32& Slot = CornerVertex[Corner];
			if (Slot == INDEX_NONE)
			{
				const double VS = Ctx.VoxelSize;
				Slot = Out.Vertices.Num();
				Out.Vertices.Add(FVector3f(
					float((double(Ctx.First.X + Corner.X) + 0.5) * VS),
					float((double(Ctx.First.Y + Corner.Y) + 0.5) * VS),
					float((double(Ctx.First.Z + Corner.Z) + 0.5) * VS)));
			}
			return Slot;
		};

		for (int32 Z = 1; Z <= N; ++Z)
		{
			for (int32 Y = 1; Y <= N; ++Y)
			{
				for (int32 X = 1; X <= N; ++X)
				{
					const int32 PIndex = Block.Index(X, Y, Z);
					if (!(Block.Density[PIndex] < 0.0))
					{
						continue;
					}
					const uint8 Material = Block.Material[PIndex];
					for (int32 Axis = 0; Axis < 3; ++Axis)
					{
						for (int32 Side = -1; Side <= 1; Side += 2)
						{
							const int32 QIndex = Block.Index(X + (Axis == 0) * Side, Y + (Axis == 1) * Side, Z + (Axis == 2) * Side);
							if (Block.Density[QIndex] < 0.0)
							{
								continue;
							}
							const int32 AxisB = (Axis + 1) % 3;
							const int32 AxisC = (Axis + 2) % 3;
							int32 Quad[4];
							for (int32 Corner = 0; Corner < 4; ++Corner)
							{
								FIntVector C(X, Y, Z);
								if (Side < 0)
								{
									SetComponent(C, Axis, Component(C, Axis) - 1);
								}
								SetComponent(C, AxisB, Component(C, AxisB) - QuadOffsets[Corner][0]);
								SetComponent(C, AxisC, Component(C, AxisC) - QuadOffsets[Corner][1]);
								Quad[Corner] = CornerVertexIndex(C);
							}
							AddQuad(Out, Quad, Side < 0, Material);
						}
					}
				}
			}
		}
	}
}

FString FVoxelMesher::ValidateParams(const FVoxelMeshingParams& Params)
{
	if (!std::isfinite(Params.VoxelSize) || !(Params.VoxelSize > 0.0))
	{
		return FString::Printf(TEXT("VoxelSize must be positive (is %s)"), *FString::SanitizeFloat(Params.VoxelSize));
	}
	if (Params.ChunkSize < 1 || Params.ChunkSize > MaxChunkSize)
	{
		return FString::Printf(TEXT("ChunkSize must lie in 1..%d (is %d)"), MaxChunkSize, Params.ChunkSize);
	}
	if (Params.Mode != EVoxelMeshingMode::Smooth && Params.Mode != EVoxelMeshingMode::Blocky)
	{
		return FString::Printf(TEXT("unknown meshing mode %d"), int32(Params.Mode));
	}
	return FString();
}

void FVoxelMesher::MeshChunk(const FVoxelTerrain& Terrain, const FIntVector& ChunkCoord, const FVoxelMeshingParams& Params,
	FVoxelChunkMesh& Out)
{
	Out.ChunkCoord = ChunkCoord;
	Out.Vertices.Reset();
	Out.Indices.Reset();
	Out.TriangleMaterials.Reset();

	const int32 N = Params.ChunkSize;
	// One lattice point of margin on each side: the cells and neighbours the owned points need.
	const FIntVector First(ChunkCoord.X * N - 1, ChunkCoord.Y * N - 1, ChunkCoord.Z * N - 1);
	FVoxelSampleBlock Block;
	Terrain.SampleBlock(First, FIntVector(N + 2, N + 2, N + 2), Params.VoxelSize, Block);

	bool bAnySolid = false;
	bool bAnyAir = false;
	for (double Density : Block.Density)
	{
		(Density < 0.0 ? bAnySolid : bAnyAir) = true;
		if (bAnySolid && bAnyAir)
		{
			break;
		}
	}
	if (!bAnySolid || !bAnyAir)
	{
		return;
	}

	const FChunkContext Ctx{Block, First, N, Params.VoxelSize};
	if (Params.Mode == EVoxelMeshingMode::Smooth)
	{
		MeshSmooth(Ctx, Out);
	}
	else
	{
		MeshBlocky(Ctx, Out);
	}
}
