/*
 * Takes the voxel world actor through its life inside a test world: spawned, given a runtime,
 * queried, destroyed and created again. CreateRuntime returns while the build is still going, so
 * tests that use it tick the world until the result is handed back; CreateRuntimeAndWait returns
 * the finished stats. The outcome is checked from several sides: field queries, ray hits, body
 * counts in the collision scene and a hash of the meshes. Each test has its own world, but a
 * registered seed function is not tied to one and has to be removed by the test.
 */
#include "Voxel/World/VoxelWorld.h"

#include "Engine/Collision/CollisionMeshComponent.h"
#include "Core/Logging/LogCapture.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Scene/CollisionScene.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/Meshing/VoxelMeshingJob.h"
#include "Voxel/Terrain/VoxelTerrain.h"
#include "Voxel/World/VoxelFunctionLibrary.h"
#include "Voxel/World/VoxelGlobals.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// A small hilly world with a rock boulder, four by four chunks of 16 voxels and two high. Spawned
	// deferred so that its begin play (at once in a playing world) sees the settings.
	AVoxelWorld* SpawnVoxelWorld(UWorld* World, EVoxelMeshingMode Mode = EVoxelMeshingMode::Smooth, int32 Threads = 4,
		bool bCreateOnBeginPlay = false)
	{
		AVoxelWorld* Voxel = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
		Voxel->bCreateRuntimeOnBeginPlay = bCreateOnBeginPlay;
		// With no seed function named, the runtime uses the Seed below, which keeps the meshes and
		// hashes repeatable.
		Voxel->SeedFunction = NAME_None;
		Voxel->Seed = 1234;
		Voxel->NumMeshingThreads = Threads;
		Voxel->MeshingParams.ChunkSize = 16;
		Voxel->MeshingParams.Mode = Mode;
		// Both corners belong to the region: -2 to 1 is four chunks in X and Y, -1 to 0 is two in
		// Z, so 4 * 4 * 2 = 32 chunks.
		Voxel->Region = FVoxelChunkRegion(FIntVector(-2, -2, -1), FIntVector(1, 1, 0));
		Voxel->TerrainSettings.Height.Amplitude = 500.0;
		Voxel->TerrainSettings.Height.FeatureSize = 2500.0;
		FVoxelStampLayer Boulder;
		Boulder.Center = FVector(-900.0, 700.0, 200.0);
		Boulder.Extent = FVector(420.0, 0.0, 0.0);
		Boulder.Material = EVoxelMaterial::Rock;
		Voxel->TerrainSettings.Stamps.Add(Boulder);
		Voxel->FinishSpawning(FTransform::Identity);
		return Voxel;
	}

	// The spawn helper leaves MaterialPhysicalMaterials alone, so this table states the surface
	// types expected from the actor's default list. It has to change together with those defaults.
	EPhysicalSurface SurfaceOf(EVoxelMaterial Material)
	{
		switch (Material)
		{
		case EVoxelMaterial::Grass: return SurfaceType1;
		case EVoxelMaterial::Dirt: return SurfaceType2;
		case EVoxelMaterial::Rock: return SurfaceType3;
		case EVoxelMaterial::Sand: return SurfaceType4;
		default: return SurfaceType_Default;
		}
	}

	TEST(VoxelWorld, ReadyFiresOnceAfterTheBuildAndProcessingCoversIt)
	{
		FTestWorld World;
		AVoxelWorld* Voxel = SpawnVoxelWorld(World);
		int32 ReadyCalls = 0;
		// Starts true, so a false afterwards must have been set inside the callback: processing
		// had already ended when the event fired.
		bool bProcessingWhenReady = true;
		Voxel->OnRuntimeReady.AddLambda([&](AVoxelWorld* Ready)
		{
			EXPECT_EQ(Ready, Voxel);
			++ReadyCalls;
			bProcessingWhenReady = Ready->IsProcessingNewState();
		});

		EXPECT_FALSE(Voxel->IsProcessingNewState());
		ASSERT_TRUE(Voxel->CreateRuntime());
		EXPECT_TRUE(Voxel->IsRuntimeCreated());
		// Completion always comes back on a later game-thread frame, never inside CreateRuntime.
		EXPECT_TRUE(Voxel->IsProcessingNewState());
		EXPECT_EQ(ReadyCalls, 0);

		ASSERT_TRUE(World.TickUntil([&] { return ReadyCalls > 0; }));
		EXPECT_FALSE(Voxel->IsProcessingNewState());
		EXPECT_FALSE(bProcessingWhenReady);
		for (int32 Frame = 0; Frame < 20; ++Frame)
		{
			World.Tick();
		}
		EXPECT_EQ(ReadyCalls, 1);

		const FVoxelWorldBuildStats& Stats = Voxel->GetBuildStats();
		EXPECT_TRUE(Stats.bSucceeded);
		EXPECT_EQ(Stats.Seed, 1234);
		EXPECT_EQ(Stats.NumChunks, 32);
		EXPECT_GT(Stats.NumChunksWithSurface, 0);
		EXPECT_EQ(Voxel->GetChunkComponents().Num(), Stats.NumChunksWithSurface);
		EXPECT_GT(Stats.NumTriangles, 1000);
	}

	TEST(VoxelWorld, MeshesAreIdenticalWithOneAndManyThreads)
	{
		uint64 Hashes[2] = {0, 0};
		const int32 Threads[2] = {1, 8};
		for (int32 Run = 0; Run < 2; ++Run)
		{
			FTestWorld World;
			AVoxelWorld* Voxel = SpawnVoxelWorld(World, EVoxelMeshingMode::Smooth, Threads[Run]);
			const FVoxelWorldBuildStats Stats = Voxel->CreateRuntimeAndWait();
			ASSERT_TRUE(Stats.bSucceeded);
			EXPECT_EQ(Stats.NumMeshingThreads, Threads[Run]);
			Hashes[Run] = Stats.MeshHash;
		}
		EXPECT_EQ(Hashes[0], Hashes[1]);

		// The same numbers the meshing job gives on its own for that seed and these settings.
		FTestWorld World;
		// Never given a runtime; it just lends its settings, so the mesh hash below comes from the
		// job without the actor's build path.
		AVoxelWorld* Reference = SpawnVoxelWorld(World);
		const TSharedRef<const FVoxelTerrain> Terrain = MakeShared<FVoxelTerrain>(FVoxelSeed(1234).ToNoiseSeed(), Reference->TerrainSettings);
		EXPECT_EQ(HashVoxelChunkMeshes(FVoxelMeshingJob::MeshRegion(Terrain, Reference->Region, Reference->MeshingParams, 0)), Hashes[0]);
	}

	class VoxelWorldModes : public ::testing::TestWithParam<EVoxelMeshingMode>
	{
	};

	// For a grid of columns, compares the height query, a downward ray against the collision mesh,
	// and the density and material fields. Heights may differ by up to a voxel, as the mesh
	// approximates the field.
	TEST_P(VoxelWorldModes, QueriesAgreeWithTheCollisionMesh)
	{
		FTestWorld World;
		AVoxelWorld* Voxel = SpawnVoxelWorld(World, GetParam());
		ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		const double VoxelSize = Voxel->MeshingParams.VoxelSize;

		FCollisionQueryParams Params;
		Params.bReturnPhysicalMaterial = true;
		// Counts the rays whose material was compared. The limit at the end is 24 * 24 * 9 / 10 =
		// 518 in integer arithmetic, so at least 519 of 576 rays must count.
		int32 Checked = 0;
		for (int32 I = 0; I < 24; ++I)
		{
			for (int32 J = 0; J < 24; ++J)
			{
				// Inside the region with a margin, on points that are not lattice points.
				const double X = -3000.0 + I * 257.3;
				const double Y = -3000.0 + J * 251.9;
				const TOptional<double> Height = Voxel->GetSurfaceHeight(X, Y);
				ASSERT_TRUE(Height.IsSet()) << X << "," << Y;

				FHitResult Hit;
				ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(X, Y, 5000.0), FVector(X, Y, -5000.0), ECC_WorldStatic, Params))
					<< X << "," << Y;
				EXPECT_NEAR(Hit.ImpactPoint.Z, Height.GetValue(), VoxelSize) << X << "," << Y;
				EXPECT_EQ(Hit.GetActor(), Voxel);
				EXPECT_GT(Hit.ImpactNormal.Z, 0.0) << "the surface is hit from above";

				// A voxel above the hit is air and a voxel below it ground: in the field itself for smooth
				// meshing, at the centres of the hit column's voxels for blocky meshing.
				FVector Probe = Hit.ImpactPoint;
				double Reach = VoxelSize;
				if (GetParam() == EVoxelMeshingMode::Blocky)
				{
					// Rounds to the nearest voxel centre, because elsewhere in the same cube the
					// field may have the other sign. With a voxel size of 100, X = -2742.7 would
					// become -2700.
					Probe.X = std::floor(X / VoxelSize + 0.5) * VoxelSize;
					Probe.Y = std::floor(Y / VoxelSize + 0.5) * VoxelSize;
					// A blocky top face lies midway between two centres, so half a voxel up or
					// down lands on the centres that decided air and ground.
					Reach = 0.5 * VoxelSize;
				}
				EXPECT_GT(Voxel->GetDensity(Probe + FVector(0.0, 0.0, Reach)).GetValue(), 0.0) << X << "," << Y;
				EXPECT_LT(Voxel->GetDensity(Probe - FVector(0.0, 0.0, Reach)).GetValue(), 0.0) << X << "," << Y;

				// The triangle carries the material of the voxel under the surface, as its physical material.
				ASSERT_TRUE(Hit.PhysMaterial.IsValid());
				const EVoxelMaterial Below = Voxel->GetMaterial(Hit.ImpactPoint - FVector(0.0, 0.0, 0.5 * VoxelSize)).GetValue();
				const EVoxelMaterial Exact = Voxel->GetMaterial(FVector(X, Y, Height.GetValue() - 0.5 * VoxelSize)).GetValue();
				// The mesh height and the exact height can fall on different sides of a material
				// border. Where the two lookups disagree there is no single right answer, so the
				// ray is skipped.
				if (Below == Exact)
				{
					EXPECT_EQ(Hit.PhysMaterial->SurfaceType, SurfaceOf(Below)) << X << "," << Y;
					++Checked;
				}
			}
		}
		// Material borders are few; almost every ray must have been compared.
		EXPECT_GT(Checked, 24 * 24 * 9 / 10);
	}

	INSTANTIATE_TEST_SUITE_P(Modes, VoxelWorldModes, ::testing::Values(EVoxelMeshingMode::Smooth, EVoxelMeshingMode::Blocky),
		[](const auto& Info) { return Info.param == EVoxelMeshingMode::Smooth ? "Smooth" : "Blocky"; });

	TEST(VoxelWorld, DestructionRemovesTheBodiesFromTheScene)
	{
		FTestWorld World;
		const int32 BodiesBefore = World->GetCollisionScene().GetNumBodies();
		AVoxelWorld* Voxel = SpawnVoxelWorld(World);
		ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		// Read before the runtime is destroyed, since the body counts further down still need it.
		// Each chunk with surface owns one body.
		const int32 Chunks = Voxel->GetBuildStats().NumChunksWithSurface;
		EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), BodiesBefore + Chunks);
		FHitResult Hit;
		// The same ray is cast again after DestroyRuntime, so the later miss shows that the bodies
		// went and not that the ray was badly placed.
		EXPECT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(10.0, 10.0, 5000.0), FVector(10.0, 10.0, -5000.0), ECC_WorldStatic));

		Voxel->DestroyRuntime();
		EXPECT_FALSE(Voxel->IsRuntimeCreated());
		EXPECT_TRUE(Voxel->GetChunkComponents().IsEmpty());
		EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), BodiesBefore);
		EXPECT_FALSE(World->LineTraceTestByChannel(FVector(10.0, 10.0, 5000.0), FVector(10.0, 10.0, -5000.0), ECC_WorldStatic));
		EXPECT_FALSE(Voxel->GetDensity(FVector::ZeroVector).IsSet());

		// Created again, then the actor itself is destroyed: its bodies go with it.
		ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), BodiesBefore + Chunks);
		Voxel->Destroy();
		EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), BodiesBefore);
	}

	TEST(VoxelWorld, DestroyDuringTheBuildCancelsIt)
	{
		FTestWorld World;
		const int32 BodiesBefore = World->GetCollisionScene().GetNumBodies();
		AVoxelWorld* Voxel = SpawnVoxelWorld(World, EVoxelMeshingMode::Smooth, 1);
		int32 ReadyCalls = 0;
		Voxel->OnRuntimeReady.AddLambda([&](AVoxelWorld*) { ++ReadyCalls; });
		ASSERT_TRUE(Voxel->CreateRuntime());
		// No tick happens in between, so the first build can't yet have been handed back and is
		// dropped while pending.
		Voxel->DestroyRuntime();
		EXPECT_FALSE(Voxel->IsProcessingNewState());
		EXPECT_FALSE(Voxel->IsRuntimeCreated());

		// A new runtime right away: the first build's late hand-back must neither finish nor disturb it.
		Voxel->Seed = 99;
		ASSERT_TRUE(Voxel->CreateRuntime());
		ASSERT_TRUE(World.TickUntil([&] { return !Voxel->IsProcessingNewState(); }));
		// TickUntil stops once the second build is in. Further frames let the cancelled one come
		// back, which would raise ReadyCalls to 2 or add bodies.
		for (int32 Frame = 0; Frame < 20; ++Frame)
		{
			World.Tick();
		}
		EXPECT_EQ(ReadyCalls, 1);
		EXPECT_EQ(Voxel->GetBuildStats().Seed, 99);
		EXPECT_EQ(World->GetCollisionScene().GetNumBodies(), BodiesBefore + Voxel->GetBuildStats().NumChunksWithSurface);
	}

	TEST(VoxelWorld, RefusesASecondRuntimeAndBadSettings)
	{
		FTestWorld World;
		AVoxelWorld* Voxel = SpawnVoxelWorld(World);
		ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		const uint64 Hash = Voxel->GetBuildStats().MeshHash;
		{
			FScopedLogCapture Capture;
			EXPECT_FALSE(Voxel->CreateRuntime());
			EXPECT_TRUE(Capture.Contains(FName(TEXT("LogVoxel")), ELogVerbosity::Error, TEXT("destroy it first")));
		}
		EXPECT_FALSE(Voxel->IsProcessingNewState());
		EXPECT_EQ(Voxel->GetBuildStats().MeshHash, Hash);

		struct FCase
		{
			const char* Label;
			void (*Break)(AVoxelWorld&);
			const TCHAR* Mentions;
		};
		// The lattice case takes the last chunk index whose first voxel still fits: MAX_int32 / 16
		// = 134217727, starting at 2147483632. Its far edge would be 2147483648, one more than an
		// int32 can hold.
		const FCase Cases[] = {
			{"bad terrain", [](AVoxelWorld& V) { V.TerrainSettings.Height.FeatureSize = -1.0; }, TEXT("FeatureSize")},
			{"bad voxel size", [](AVoxelWorld& V) { V.MeshingParams.VoxelSize = 0.0; }, TEXT("VoxelSize")},
			{"empty region", [](AVoxelWorld& V) { V.Region = FVoxelChunkRegion(FIntVector(1, 0, 0), FIntVector(0, 0, 0)); }, TEXT("Region")},
			{"region off the lattice", [](AVoxelWorld& V) { V.Region = FVoxelChunkRegion(FIntVector(0, 0, MAX_int32 / 16), FIntVector(0, 0, MAX_int32 / 16)); }, TEXT("lattice")},
			{"materials missing", [](AVoxelWorld& V) { V.MaterialPhysicalMaterials.SetNum(2); }, TEXT("MaterialPhysicalMaterials")},
		};
		for (const FCase& Case : Cases)
		{
			// A new actor for each case keeps the errors apart. Settings can be broken after
			// spawning because begin play was told not to create a runtime.
			AVoxelWorld* Bad = SpawnVoxelWorld(World);
			Case.Break(*Bad);
			FScopedLogCapture Capture;
			EXPECT_FALSE(Bad->CreateRuntime()) << Case.Label;
			EXPECT_TRUE(Capture.Contains(FName(TEXT("LogVoxel")), ELogVerbosity::Error, Case.Mentions)) << Case.Label;
			EXPECT_FALSE(Bad->IsRuntimeCreated()) << Case.Label;
			EXPECT_FALSE(Bad->IsProcessingNewState()) << Case.Label;
			EXPECT_FALSE(Bad->CreateRuntimeAndWait().bSucceeded) << Case.Label;
		}
	}

	TEST(VoxelWorld, SeedComesFromTheRegisteredSeedFunction)
	{
		FTestWorld World;
		AVoxelWorld* Voxel = SpawnVoxelWorld(World);
		Voxel->SeedFunction = FName(TEXT("TestWorldSeed"));
		Voxel->Seed = 5;

		// Not registered: the actor's own seed.
		ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		EXPECT_EQ(Voxel->GetRuntimeSeed().GetValue(), 5);
		const uint64 OwnSeedHash = Voxel->GetBuildStats().MeshHash;
		Voxel->DestroyRuntime();

		int32 GameSeed = -77;
		// Captured by reference, so a later change to GameSeed changes what the function returns
		// without registering it again. The reference is also why it must be unregistered before
		// GameSeed goes out of scope.
		FVoxelFunctionRegistry::RegisterSeedFunction(FName(TEXT("TestWorldSeed")), [&GameSeed] { return FVoxelSeed(GameSeed); });
		ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		EXPECT_EQ(Voxel->GetRuntimeSeed().GetValue(), -77);
		EXPECT_NE(Voxel->GetBuildStats().MeshHash, OwnSeedHash);

		// The function is asked at every creation, so a rebuild follows the game's current seed.
		Voxel->DestroyRuntime();
		// The same value as the actor's own seed, so the hash must match the first build even
		// though the number came by way of the function.
		GameSeed = 5;
		ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		EXPECT_EQ(Voxel->GetBuildStats().MeshHash, OwnSeedHash);

		// FName compares without regard to case, so the lower-case name removes the function
		// registered as TestWorldSeed.
		EXPECT_TRUE(FVoxelFunctionRegistry::UnregisterSeedFunction(FName(TEXT("testworldseed"))));
		EXPECT_FALSE(FVoxelFunctionRegistry::IsSeedFunctionRegistered(FName(TEXT("TestWorldSeed"))));
	}

	TEST(VoxelWorld, CreatesItsRuntimeAtBeginPlayUnlessSwitchedOff)
	{
		// The second argument holds begin play back, so both actors can be spawned before it runs
		// and get it together from the call below.
		FTestWorld World(EWorldType::Game, false);
		AVoxelWorld* Automatic = SpawnVoxelWorld(World, EVoxelMeshingMode::Smooth, 4, true);
		AVoxelWorld* Manual = SpawnVoxelWorld(World);
		World->BeginPlay();
		EXPECT_TRUE(Automatic->IsRuntimeCreated());
		EXPECT_TRUE(Automatic->IsProcessingNewState());
		EXPECT_FALSE(Manual->IsRuntimeCreated());
		EXPECT_TRUE(World.TickUntil([&] { return !Automatic->IsProcessingNewState(); }));
		EXPECT_TRUE(Automatic->GetBuildStats().bSucceeded);
	}
}
