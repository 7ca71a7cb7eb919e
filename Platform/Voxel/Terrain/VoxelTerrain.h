// A signed-distance voxel terrain evaluated from a seed and its layers.
//
// Provides: the density (negative inside solid ground, positive in air, zero on the surface) and the
// material at any point, the value of each named metadata layer over the ground, and sampling of a
// block of the voxel lattice for meshing. Voxel (I, J, K) sits at
// world position (I, J, K) * VoxelSize. A point query and a block sample of the same lattice point return
// bit-identical values: both run the same per-sample evaluation in the same order.
// Leaves out: caching of samples and edits after construction (a terrain is immutable; build a new one).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Containers/Optional.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Voxel/Noise/VoxelNoise.h"
#include "Voxel/Terrain/VoxelMaterial.h"
#include "Voxel/Terrain/VoxelTerrainSettings.h"

// Densities and materials of a box of lattice points, X fastest, then Y, then Z.
struct FVoxelSampleBlock
{
	FIntVector First = FIntVector(0, 0, 0);
	FIntVector Count = FIntVector(0, 0, 0);
	TArray<double> Density;
	TArray<uint8> Material;

	FORCEINLINE int32 Index(int32 I, int32 J, int32 K) const { return I + Count.X * (J + Count.Y * K); }
};

// Immutable after construction; every method is safe to call from any number of threads at once.
class FVoxelTerrain
{
public:
	FVoxelTerrain(uint64 InSeed, const FVoxelTerrainSettings& InSettings);

	// Empty when the settings can be built, else a sentence naming the first bad value.
	static FString ValidateSettings(const FVoxelTerrainSettings& Settings);

	uint64 GetSeed() const { return Seed; }
	const FVoxelTerrainSettings& GetSettings() const { return Settings; }

	// Height of the base height layer's surface at (X, Y), before any stamp.
	double GetBaseHeight(double X, double Y) const;

	double GetDensity(const FVector& Point) const;
	EVoxelMaterial GetMaterial(const FVector& Point) const;

	// The value in [0, 1] of the metadata layer named Name at (X, Y); unset when the terrain has no such layer.
	TOptional<float> GetMetadataValue(FName Name, double X, double Y) const;
	bool HasMetadataLayer(FName Name) const { return FindMetadataLayer(Name) != INDEX_NONE; }

	// Fills Out with the lattice points First .. First + Count - 1 (Count positive on every axis).
	void SampleBlock(const FIntVector& First, const FIntVector& Count, double VoxelSize, FVoxelSampleBlock& Out) const;

private:
	struct FColumn
	{
		double Height;
		EVoxelMaterial TopMaterial;
		bool bSteep;
	};

	FColumn EvaluateColumn(double X, double Y) const;
	int32 FindMetadataLayer(FName Name) const;
	void EvaluateSample(const FColumn& Column, const FVector& Point, double& OutDensity, EVoxelMaterial& OutMaterial) const;

	uint64 Seed;
	FVoxelTerrainSettings Settings;
	FVoxelNoise HeightNoise;
	// One per metadata layer, in the settings' order.
	TArray<FVoxelNoise> MetadataNoise;
};
