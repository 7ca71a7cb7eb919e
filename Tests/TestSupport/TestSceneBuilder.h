// A small scene builder for tests: floors, steps, stairs, slopes of a given angle, walls, overhangs,
// ceilings, climbable walls, holes, box fields, voxel hills and seeded voxel terrain, each placed as static actors with
// blocking collision in the world's collision scene, so that a navigation or movement test can build
// exactly the geometry that shows a fault.
//
// Units are world units (centimetres), Z up. A yaw turns a piece about its anchor point; a piece that
// "runs along +X" runs along the yawed X axis. Every piece blocks every channel ("BlockAll", static) and
// carries the builder's default physical material unless it is given one. Each call records what it
// placed (actors, components and bounds) and returns the builder for chaining.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Core/String/Name.h"
#include "Physics/PhysicalMaterial.h"
#include "Voxel/Meshing/VoxelChunkRegion.h"
#include "Voxel/Meshing/VoxelMesher.h"
#include "Voxel/Terrain/VoxelTerrainSettings.h"

class AActor;
class AVoxelWorld;
class UPrimitiveComponent;
class UWorld;

struct FTestScenePiece
{
	// "Floor", "Step", "Stairs", "Slope", "Wall", "ClimbableWall", "Overhang", "Ceiling", "Hole",
	// "BoxField", "GroundBoxField", "VoxelHill", "VoxelTerrain".
	FName Kind;
	TArray<AActor*> Actors;
	TArray<UPrimitiveComponent*> Components;
	// World bounds of all its collision.
	FBox Bounds;
	// Set for a voxel hill and a voxel terrain.
	AVoxelWorld* VoxelWorld = nullptr;
};

class FTestSceneBuilder
{
public:
	// The surface types of the builder's own materials.
	static constexpr EPhysicalSurface DefaultSurfaceType = SurfaceType_Default;
	static constexpr EPhysicalSurface ClimbableSurfaceType = SurfaceType10;

	explicit FTestSceneBuilder(UWorld* InWorld);

	// A slab whose top face is centred on TopCenter.
	FTestSceneBuilder& Floor(const FVector& TopCenter, const FVector2D& HalfSize, double Thickness = 20.0, UPhysicalMaterial* Material = nullptr);

	// A block of the given height standing on BaseCenter (the centre of its bottom face).
	FTestSceneBuilder& Step(const FVector& BaseCenter, const FVector2D& HalfSize, double Height, UPhysicalMaterial* Material = nullptr);

	// NumSteps solid steps rising along +X from Start (the middle of the bottom front edge of the first
	// step): step I spans X in [I, I + 1] * StepDepth and has its top at (I + 1) * StepHeight.
	FTestSceneBuilder& Stairs(const FVector& Start, int32 NumSteps, double StepHeight, double StepDepth, double Width,
		double YawDegrees = 0.0, UPhysicalMaterial* Material = nullptr);

	// A ramp whose top face rises along +X at AngleDegrees above the horizontal (0 < angle < 90), starting
	// at Start (the middle of its bottom edge) and running Length horizontally.
	FTestSceneBuilder& Slope(const FVector& Start, double AngleDegrees, double Length, double Width, double YawDegrees = 0.0,
		double Thickness = 20.0, UPhysicalMaterial* Material = nullptr);

	// A vertical slab standing on BaseCenter, Length long along +X and Thickness thick along +Y.
	FTestSceneBuilder& Wall(const FVector& BaseCenter, double Length, double Height, double Thickness = 20.0, double YawDegrees = 0.0,
		UPhysicalMaterial* Material = nullptr);

	// A wall with the builder's climbable material (surface type ClimbableSurfaceType) unless given one.
	FTestSceneBuilder& ClimbableWall(const FVector& BaseCenter, double Length, double Height, double Thickness = 20.0,
		double YawDegrees = 0.0, UPhysicalMaterial* Material = nullptr);

	// A wall (Length along +Y, Thickness along +X, standing on BaseCenter) with a slab on its top that
	// sticks out Reach beyond its +X face: space to stand under a roof.
	FTestSceneBuilder& Overhang(const FVector& BaseCenter, double Height, double Reach, double Length, double Thickness = 20.0,
		double YawDegrees = 0.0, UPhysicalMaterial* Material = nullptr);

	// A slab whose bottom face is centred on UndersideCenter.
	FTestSceneBuilder& Ceiling(const FVector& UndersideCenter, const FVector2D& HalfSize, double Thickness = 20.0,
		UPhysicalMaterial* Material = nullptr);

	// A floor (top face centred on TopCenter) with a rectangular hole of HoleHalfSize in its middle.
	FTestSceneBuilder& Hole(const FVector& TopCenter, const FVector2D& FloorHalfSize, const FVector2D& HoleHalfSize,
		double Thickness = 20.0, UPhysicalMaterial* Material = nullptr);

	// Count boxes standing on the plane Z = Center.Z inside the rectangle Center +- HalfSize, with half
	// extents in [MinHalfExtent, MaxHalfExtent] and a yaw, all drawn from Seed: the same seed gives the
	// same field.
	FTestSceneBuilder& BoxField(const FVector& Center, const FVector2D& HalfSize, int32 Count, int32 Seed, double MinHalfExtent = 20.0,
		double MaxHalfExtent = 60.0, UPhysicalMaterial* Material = nullptr);

	// Count boxes like BoxField's over whatever the rectangle Center +- HalfSize holds below Center.Z
	// (terrain, floors), each sunk by a quarter of its height into the ground under its centre, so that
	// three quarters stand out: low ones are steps, high ones walls. A box over nothing is left out.
	FTestSceneBuilder& GroundBoxField(const FVector& Center, const FVector2D& HalfSize, int32 Count, int32 Seed, double MinHalfExtent = 20.0,
		double MaxHalfExtent = 60.0, UPhysicalMaterial* Material = nullptr);

	// A voxel world of the terrain generator's seeded heights (BaseHeight +- about Amplitude, with hills
	// FeatureSize apart) over the chunks of Region, meshed and in the scene when this returns. The same
	// seed and settings give the same triangles.
	FTestSceneBuilder& VoxelTerrain(int32 Seed, const FVoxelChunkRegion& Region, double BaseHeight, double Amplitude,
		EVoxelMeshingMode Mode = EVoxelMeshingMode::Smooth, double VoxelSize = 50.0, double FeatureSize = FVoxelHeightLayer().FeatureSize);

	// A voxel world: flat ground at Center.Z with a round hill of the given base radius and height on it,
	// covering at least Center +- (Radius + a margin) horizontally, meshed and in the scene when this
	// returns.
	FTestSceneBuilder& VoxelHill(const FVector& Center, double Radius, double Height, EVoxelMeshingMode Mode = EVoxelMeshingMode::Smooth,
		double VoxelSize = 50.0);

	// A physical material with the given surface type, owned by the world.
	UPhysicalMaterial* MakeMaterial(EPhysicalSurface SurfaceType);
	UPhysicalMaterial* GetDefaultMaterial() const { return DefaultMaterial; }
	UPhysicalMaterial* GetClimbableMaterial() const { return ClimbableMaterial; }

	const TArray<FTestScenePiece>& GetPieces() const { return Pieces; }
	const FTestScenePiece& Last() const { return Pieces.Last(); }
	UWorld* GetWorld() const { return World; }

private:
	// Adds one static blocking box (half extent HalfExtent, centred at Center, turned by Yaw and Pitch) to
	// the piece being built.
	void AddBox(FTestScenePiece& Piece, const FVector& Center, const FVector& HalfExtent, double YawDegrees, double PitchDegrees,
		UPhysicalMaterial* Material);
	FTestScenePiece& BeginPiece(const TCHAR* Kind);
	// A voxel world spawned with these settings, not yet begun; FinishVoxelWorld meshes it over Region
	// and adds it to Piece.
	AVoxelWorld* BeginVoxelWorld(double BaseHeight, double Amplitude, EVoxelMeshingMode Mode, double VoxelSize);
	void FinishVoxelWorld(FTestScenePiece& Piece, AVoxelWorld* Voxel, const FVoxelChunkRegion& Region);

	UWorld* World;
	UPhysicalMaterial* DefaultMaterial;
	UPhysicalMaterial* ClimbableMaterial;
	TArray<FTestScenePiece> Pieces;
};
