/*
 * Turns simple size and position arguments into static collision in a world. A box-built piece
 * opens a record with BeginPiece, works out the centre and half extents of its boxes from the
 * anchor point it was given, and hands them to AddBox, which spawns an actor per box and widens
 * the record's bounds. Voxel pieces go through BeginVoxelWorld, then their own settings, then
 * FinishVoxelWorld, and that order matters because the last step generates the mesh. The records
 * gather in Pieces in call order, so Last() is the piece of the latest call.
 */
#include "TestSupport/TestSceneBuilder.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Rotator.h"
#include "Engine/Collision/CollisionMeshComponent.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Voxel/Meshing/VoxelChunkRegion.h"
#include "Voxel/World/VoxelWorld.h"
#include "Engine/World/World.h"

#include <cmath>

namespace
{
	// The point Offset (in the piece's yawed frame) away from Anchor.
	FVector Yawed(const FVector& Anchor, double YawDegrees, const FVector& Offset)
	{
		// The offset is turned first and the anchor added after, so the anchor stays put at any
		// yaw: offset (10, 0, 0) at yaw 90 lands at Anchor + (0, 10, 0).
		return Anchor + FRotator(0.0, YawDegrees, 0.0).RotateVector(Offset);
	}

	// Rounds towards minus infinity, as chunk indices need below zero: -400 / 800 gives -1, where
	// a plain cast would give 0 and pick the wrong chunk.
	int32 FloorDiv(double Value, double Divisor)
	{
		return int32(std::floor(Value / Divisor));
	}
}

FTestSceneBuilder::FTestSceneBuilder(UWorld* InWorld)
	: World(InWorld)
{
	// Both materials are created in World, so the world has to exist before the builder does.
	DefaultMaterial = MakeMaterial(DefaultSurfaceType);
	ClimbableMaterial = MakeMaterial(ClimbableSurfaceType);
}

UPhysicalMaterial* FTestSceneBuilder::MakeMaterial(EPhysicalSurface SurfaceType)
{
	UPhysicalMaterial* Material = NewObject<UPhysicalMaterial>(World, UPhysicalMaterial::StaticClass());
	Material->SurfaceType = SurfaceType;
	return Material;
}

// The reference points into Pieces and holds only until the array grows again, so a piece must be
// finished before the next one is begun.
FTestScenePiece& FTestSceneBuilder::BeginPiece(const TCHAR* Kind)
{
	Pieces.AddDefaulted();
	FTestScenePiece& Piece = Pieces.Last();
	Piece.Kind = FName(Kind);
	// Starts as an empty box that the += in AddBox and FinishVoxelWorld grows; a piece that gets
	// no components keeps it empty.
	Piece.Bounds = FBox(ForceInit);
	return Piece;
}

void FTestSceneBuilder::AddBox(FTestScenePiece& Piece, const FVector& Center, const FVector& HalfExtent, double YawDegrees,
	double PitchDegrees, UPhysicalMaterial* Material)
{
	AActor* Actor = World->SpawnActor<AActor>();
	UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
	// Shape, collision, material and transform are all set before RegisterComponent, so the box
	// enters the scene in its final state.
	Box->SetBoxExtent(HalfExtent);
	Box->SetMobility(EComponentMobility::Static);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	// Null means the default material here, so a piece with another fallback has to replace null
	// before calling.
	Box->SetPhysMaterialOverride(Material != nullptr ? Material : DefaultMaterial);
	Actor->SetRootComponent(Box);
	Box->SetWorldLocationAndRotation(Center, FRotator(PitchDegrees, YawDegrees, 0.0));
	Box->RegisterComponent();
	Piece.Actors.Add(Actor);
	Piece.Components.Add(Box);
	// Read from the registered body, so the yaw and pitch of the box are already in the bounds.
	Piece.Bounds += Box->GetBodyBounds();
}

FTestSceneBuilder& FTestSceneBuilder::Floor(const FVector& TopCenter, const FVector2D& HalfSize, double Thickness, UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Floor"));
	// The centre lies half the thickness below the top face: top 100 and thickness 20 give centre
	// 90 and a slab from 80 to 100.
	AddBox(Piece, TopCenter - FVector(0.0, 0.0, 0.5 * Thickness), FVector(HalfSize.X, HalfSize.Y, 0.5 * Thickness), 0.0, 0.0, Material);
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::Step(const FVector& BaseCenter, const FVector2D& HalfSize, double Height, UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Step"));
	AddBox(Piece, BaseCenter + FVector(0.0, 0.0, 0.5 * Height), FVector(HalfSize.X, HalfSize.Y, 0.5 * Height), 0.0, 0.0, Material);
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::Stairs(const FVector& Start, int32 NumSteps, double StepHeight, double StepDepth, double Width,
	double YawDegrees, UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Stairs"));
	for (int32 Index = 0; Index < NumSteps; ++Index)
	{
		// Each step is a full block from Start's height up to its own top, so there are no gaps
		// under the stairs. With height 20 and depth 30, index 2 has its top at 60 and its centre
		// at X 75, Z 30.
		const double Top = double(Index + 1) * StepHeight;
		const FVector Center = Yawed(Start, YawDegrees, FVector((double(Index) + 0.5) * StepDepth, 0.0, 0.5 * Top));
		AddBox(Piece, Center, FVector(0.5 * StepDepth, 0.5 * Width, 0.5 * Top), YawDegrees, 0.0, Material);
	}
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::Slope(const FVector& Start, double AngleDegrees, double Length, double Width, double YawDegrees,
	double Thickness, UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Slope"));
	const double Angle = FMath::DegreesToRadians(AngleDegrees);
	// Length is measured on the ground, the box along its tilted face: 400 at 60 degrees needs a
	// face 800 long. The cosine reaches zero at 90 degrees, hence the open upper limit on the
	// angle.
	const double SurfaceLength = Length / std::cos(Angle);
	// Along the top face and out of it, in the yawed X-Z plane.
	const FVector Along(std::cos(Angle), 0.0, std::sin(Angle));
	const FVector Up(-std::sin(Angle), 0.0, std::cos(Angle));
	// Goes halfway up the top face and then half the thickness into the slab, which leaves the
	// lower edge of the top face exactly on Start. For 400 at 60 degrees and thickness 20 this is
	// about (208.7, 0, 341.4).
	const FVector Offset = Along * (0.5 * SurfaceLength) - Up * (0.5 * Thickness);
	AddBox(Piece, Yawed(Start, YawDegrees, Offset), FVector(0.5 * SurfaceLength, 0.5 * Width, 0.5 * Thickness), YawDegrees, AngleDegrees,
		Material);
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::Wall(const FVector& BaseCenter, double Length, double Height, double Thickness, double YawDegrees,
	UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Wall"));
	AddBox(Piece, BaseCenter + FVector(0.0, 0.0, 0.5 * Height), FVector(0.5 * Length, 0.5 * Thickness, 0.5 * Height), YawDegrees, 0.0,
		Material);
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::ClimbableWall(const FVector& BaseCenter, double Length, double Height, double Thickness,
	double YawDegrees, UPhysicalMaterial* Material)
{
	// The climbable fallback is chosen here because AddBox would turn a null into the default
	// material.
	Wall(BaseCenter, Length, Height, Thickness, YawDegrees, Material != nullptr ? Material : ClimbableMaterial);
	// Wall has just recorded the piece under its own kind, so only the label has to change.
	Pieces.Last().Kind = FName(TEXT("ClimbableWall"));
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::Overhang(const FVector& BaseCenter, double Height, double Reach, double Length, double Thickness,
	double YawDegrees, UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Overhang"));
	AddBox(Piece, BaseCenter + FVector(0.0, 0.0, 0.5 * Height), FVector(0.5 * Thickness, 0.5 * Length, 0.5 * Height), YawDegrees, 0.0,
		Material);
	// The roof spans the wall's thickness and Reach beyond its +X face.
	const double RoofDepth = Thickness + Reach;
	// Measured from the wall's -X face. With thickness 20 and reach 150 the roof is 170 deep,
	// centred at X 75, and spans -10 to 160, which is 150 past the wall's face at +10. It rests on
	// the wall, so its underside is at Height.
	const FVector RoofCenter = Yawed(BaseCenter, YawDegrees, FVector(-0.5 * Thickness + 0.5 * RoofDepth, 0.0, Height + 0.5 * Thickness));
	AddBox(Piece, RoofCenter, FVector(0.5 * RoofDepth, 0.5 * Length, 0.5 * Thickness), YawDegrees, 0.0, Material);
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::Ceiling(const FVector& UndersideCenter, const FVector2D& HalfSize, double Thickness,
	UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Ceiling"));
	AddBox(Piece, UndersideCenter + FVector(0.0, 0.0, 0.5 * Thickness), FVector(HalfSize.X, HalfSize.Y, 0.5 * Thickness), 0.0, 0.0,
		Material);
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::Hole(const FVector& TopCenter, const FVector2D& FloorHalfSize, const FVector2D& HoleHalfSize,
	double Thickness, UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("Hole"));
	const double Z = TopCenter.Z - 0.5 * Thickness;
	const double HalfT = 0.5 * Thickness;
	// Two full-width strips before and behind the hole along X, two side pieces beside it along Y.
	const double StripHalfX = 0.5 * (FloorHalfSize.X - HoleHalfSize.X);
	// The side pieces are only as wide in X as the hole, so they meet the strips without
	// overlapping. Floor half size 300 x 300 with hole 60 x 40 gives strips over 60 to 300 in X
	// and sides over 40 to 300 in Y, on both signs. The hole must be smaller than the floor on
	// both axes, or a half extent drops to zero or below.
	const double SideHalfY = 0.5 * (FloorHalfSize.Y - HoleHalfSize.Y);
	for (const double Sign : {-1.0, 1.0})
	{
		AddBox(Piece, FVector(TopCenter.X + Sign * (HoleHalfSize.X + StripHalfX), TopCenter.Y, Z),
			FVector(StripHalfX, FloorHalfSize.Y, HalfT), 0.0, 0.0, Material);
		AddBox(Piece, FVector(TopCenter.X, TopCenter.Y + Sign * (HoleHalfSize.Y + SideHalfY), Z),
			FVector(HoleHalfSize.X, SideHalfY, HalfT), 0.0, 0.0, Material);
	}
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::BoxField(const FVector& Center, const FVector2D& HalfSize, int32 Count, int32 Seed,
	double MinHalfExtent, double MaxHalfExtent, UPhysicalMaterial* Material)
{
	FTestScenePiece& Piece = BeginPiece(TEXT("BoxField"));
	FRandomStream Random(Seed);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Only box centres are kept inside the rectangle; a box near the edge can stick out.
		const double X = Random.FRandRange(Center.X - HalfSize.X, Center.X + HalfSize.X);
		const double Y = Random.FRandRange(Center.Y - HalfSize.Y, Center.Y + HalfSize.Y);
		const FVector Half(Random.FRandRange(MinHalfExtent, MaxHalfExtent), Random.FRandRange(MinHalfExtent, MaxHalfExtent),
			Random.FRandRange(MinHalfExtent, MaxHalfExtent));
		// A further quarter turn only swaps the roles of X and Y, whose extents share one range,
		// so 0 to 90 covers all orientations.
		const double Yaw = Random.FRandRange(0.0, 90.0);
		AddBox(Piece, FVector(X, Y, Center.Z + Half.Z), Half, Yaw, 0.0, Material);
	}
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::GroundBoxField(const FVector& Center, const FVector2D& HalfSize, int32 Count, int32 Seed,
	double MinHalfExtent, double MaxHalfExtent, UPhysicalMaterial* Material)
{
	struct FGroundBox
	{
		FVector Center;
		FVector Half;
		double Yaw;
	};
	// The ground first, so that boxes of this field never stand on each other.
	TArray<FGroundBox> Boxes;
	FRandomStream Random(Seed);
	FCollisionQueryParams Params(FName(TEXT("GroundBoxField")), true);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const double X = Random.FRandRange(Center.X - HalfSize.X, Center.X + HalfSize.X);
		const double Y = Random.FRandRange(Center.Y - HalfSize.Y, Center.Y + HalfSize.Y);
		const FVector Half(Random.FRandRange(MinHalfExtent, MaxHalfExtent), Random.FRandRange(MinHalfExtent, MaxHalfExtent),
			Random.FRandRange(MinHalfExtent, MaxHalfExtent));
		// Everything random is drawn before the trace, so a box that misses the ground uses up its
		// numbers too and the later boxes do not shift.
		const double Yaw = Random.FRandRange(0.0, 90.0);
		FHitResult Hit;
		// The ray starts at Center.Z, so ground higher than that is not found.
		if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, Center.Z), FVector(X, Y, Center.Z - 1.e6), ECC_WorldStatic, Params))
		{
			// Half.Z is half the height, so raising the centre by half of it buries a quarter:
			// Half.Z 40 makes a box 80 high with 20 below ground and 60 above.
			Boxes.Add({FVector(X, Y, Hit.ImpactPoint.Z + 0.5 * Half.Z), Half, Yaw});
		}
	}
	FTestScenePiece& Piece = BeginPiece(TEXT("GroundBoxField"));
	for (const FGroundBox& Box : Boxes)
	{
		AddBox(Piece, Box.Center, Box.Half, Box.Yaw, 0.0, Material);
	}
	return *this;
}

FTestSceneBuilder& FTestSceneBuilder::VoxelTerrain(int32 Seed, const FVoxelChunkRegion& Region, double BaseHeight, double Amplitude,
	EVoxelMeshingMode Mode, double VoxelSize, double FeatureSize)
{
	AVoxelWorld* Voxel = BeginVoxelWorld(BaseHeight, Amplitude, Mode, VoxelSize);
	// Seed and feature size must be in place before FinishVoxelWorld, which generates the terrain.
	Voxel->Seed = Seed;
	Voxel->TerrainSettings.Height.FeatureSize = FeatureSize;
	FinishVoxelWorld(BeginPiece(TEXT("VoxelTerrain")), Voxel, Region);
	return *this;
}

AVoxelWorld* FTestSceneBuilder::BeginVoxelWorld(double BaseHeight, double Amplitude, EVoxelMeshingMode Mode, double VoxelSize)
{
	// Deferred: in a playing world begin play would come before the settings.
	AVoxelWorld* Voxel = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
	Voxel->bCreateRuntimeOnBeginPlay = false;
	Voxel->SeedFunction = NAME_None;
	Voxel->TerrainSettings.Height.BaseHeight = BaseHeight;
	Voxel->TerrainSettings.Height.Amplitude = Amplitude;
	Voxel->MeshingParams.VoxelSize = VoxelSize;
	// VoxelHill works out its chunk size from the same 16, so the two must change together.
	Voxel->MeshingParams.ChunkSize = 16;
	Voxel->MeshingParams.Mode = Mode;
	return Voxel;
}

void FTestSceneBuilder::FinishVoxelWorld(FTestScenePiece& Piece, AVoxelWorld* Voxel, const FVoxelChunkRegion& Region)
{
	Voxel->Region = Region;
	Voxel->FinishSpawning(FTransform::Identity);
	// Must follow the Region assignment and precede the loop, which collects the chunk components
	// the runtime has made.
	Voxel->CreateRuntimeAndWait();
	Piece.Actors.Add(Voxel);
	Piece.VoxelWorld = Voxel;
	for (UCollisionMeshComponent* Chunk : Voxel->GetChunkComponents())
	{
		Piece.Components.Add(Chunk);
		Piece.Bounds += Chunk->GetBodyBounds();
	}
}

FTestSceneBuilder& FTestSceneBuilder::VoxelHill(const FVector& Center, double Radius, double Height, EVoxelMeshingMode Mode, double VoxelSize)
{
	// Amplitude 0 keeps the ground level at Center.Z, so the stamp alone forms the hill.
	AVoxelWorld* Voxel = BeginVoxelWorld(Center.Z, 0.0, Mode, VoxelSize);
	// A spherical cap of base radius Radius and height Height: the sphere through its rim and top.
	const double SphereRadius = (Radius * Radius + Height * Height) / (2.0 * Height);
	FVoxelStampLayer Hill;
	Hill.Shape = EVoxelStampShape::Sphere;
	// Puts the sphere's top at Center.Z + Height. Radius 600, height 250 and ground 40 give a
	// sphere radius of 845 and a centre at Z -555; at ground level, 595 above that centre, the
	// sphere is 600 wide to each side. Height must be above zero because it divides.
	Hill.Center = FVector(Center.X, Center.Y, Center.Z + Height - SphereRadius);
	Hill.Extent = FVector(SphereRadius, SphereRadius, SphereRadius);
	Hill.Material = EVoxelMaterial::Grass;
	Voxel->TerrainSettings.Stamps.Add(Hill);

	const double ChunkWorld = VoxelSize * 16.0;
	const double Margin = 2.0 * VoxelSize;
	// Both corners are inclusive chunk indices. A hill at (300, -200, 40) with radius 600, height
	// 250 and 50-unit voxels has chunks of 800 and a margin of 100, so X runs from -400 to 1000,
	// and the region is (-1, -2, -1) to (1, 0, 0).
	const FVoxelChunkRegion Region(
		FIntVector(FloorDiv(Center.X - Radius - Margin, ChunkWorld), FloorDiv(Center.Y - Radius - Margin, ChunkWorld),
			FloorDiv(Center.Z - Margin, ChunkWorld)),
		FIntVector(FloorDiv(Center.X + Radius + Margin, ChunkWorld), FloorDiv(Center.Y + Radius + Margin, ChunkWorld),
			FloorDiv(Center.Z + Height + Margin, ChunkWorld)));
	FinishVoxelWorld(BeginPiece(TEXT("VoxelHill")), Voxel, Region);
	return *this;
}
