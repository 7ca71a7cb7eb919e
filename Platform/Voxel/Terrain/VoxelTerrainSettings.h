// The layers a voxel terrain is built from.
//
// Provides: a base height layer of seeded fractal noise, stamp layers that add or remove volume, the
// rules that give each voxel its material, and named float metadata layers (biomes, for example) of
// seeded noise over the ground. All lengths are in world units (centimetres).
// Leaves out: smooth (blended) stamp operations, 3D noise layers and designer graphs.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Object/Reflection/PropertyBuilder.h"
#include "Voxel/Terrain/VoxelMaterial.h"

// Height of the ground: BaseHeight + Amplitude * fractal noise of (X, Y) / FeatureSize.
struct FVoxelHeightLayer
{
	double BaseHeight = 0.0;
	// Zero gives a flat plane at BaseHeight.
	double Amplitude = 1500.0;
	// Wavelength of the coarsest octave; must be positive.
	double FeatureSize = 8000.0;
	int32 Octaves = 4;
	double Lacunarity = 2.0;
	double Persistence = 0.5;
};

enum class EVoxelStampShape : uint8
{
	Sphere,
	Box
};

enum class EVoxelStampOperation : uint8
{
	// Union: the shape becomes solid and its voxels take the stamp's material.
	Add,
	// Subtraction: the shape becomes empty; the surface it opens keeps the material beneath.
	Remove
};

// One shape applied on top of the layers before it, in the order of the settings' array.
struct FVoxelStampLayer
{
	EVoxelStampShape Shape = EVoxelStampShape::Sphere;
	EVoxelStampOperation Operation = EVoxelStampOperation::Add;
	FVector Center = FVector::ZeroVector;
	// Sphere: X is the radius. Box: half size on each axis. Every used component must be positive.
	FVector Extent = FVector(500.0, 500.0, 500.0);
	EVoxelMaterial Material = EVoxelMaterial::Rock;
};

// Material of the height layer's volume, by depth below its surface, slope and surface height.
struct FVoxelMaterialRules
{
	// Voxels less than this far below the surface are grass (or sand, see below), deeper ones dirt.
	double TopsoilDepth = 150.0;
	// Voxels deeper than this are rock.
	double DirtDepth = 450.0;
	// Where the surface is lower than this, its top layer is sand instead of grass.
	double SandBelowHeight = -600.0;
	// Where the surface rises more than this per unit of horizontal distance (1 = 45 degrees), it is rock.
	double RockSlope = 1.0;
};

// A named float over the ground: Bias + Contrast * fractal noise of (X, Y) / FeatureSize, clamped to [0, 1].
// Its noise is seeded by the terrain seed and the layer's name, so that a layer keeps its values when
// others are added or removed.
struct FVoxelMetadataLayer
{
	KSTRUCT(FVoxelMetadataLayer, KPROPERTY(Name, CPF_Edit), KPROPERTY(FeatureSize, CPF_Edit), KPROPERTY(Octaves, CPF_Edit),
		KPROPERTY(Bias, CPF_Edit), KPROPERTY(Contrast, CPF_Edit))
	bool operator==(const FVoxelMetadataLayer&) const = default;

	// Names the layer (a voxel float metadata asset of this name reads it); unique within a terrain.
	FName Name;
	// Wavelength of the coarsest octave; must be positive.
	double FeatureSize = 20000.0;
	int32 Octaves = 2;
	double Bias = 0.5;
	double Contrast = 1.0;
};

struct FVoxelTerrainSettings
{
	FVoxelHeightLayer Height;
	TArray<FVoxelStampLayer> Stamps;
	FVoxelMaterialRules Materials;
	TArray<FVoxelMetadataLayer> Metadata;
};
