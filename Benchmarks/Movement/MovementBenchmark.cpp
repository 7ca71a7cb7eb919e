// Character movement steps per second: 200 capsules walking and jumping over the seeded voxel terrain
// with a few hundred boxes on it, moved by our UCharacterMovementComponent through our collision
// scene, against Bullet's own btKinematicCharacterController moving 200 capsules of the same size over
// the same triangles and boxes in a btCollisionWorld. Both sides run in one process, alternating every
// few frames, each timed by the thread's CPU clock (the machine is shared), with the same inputs: each
// capsule walks in a direction of its own, picked anew every two seconds (back towards the middle near
// the edge of the terrain), and jumps every three seconds.
//
//   MovementBenchmarks --benchmark_counters_tabular=true
// Bullet runs once in our centimetres (the same numbers as ours) and once in metres, the scale its
// tolerances are made for (argument bullet_unit_cm: 1 or 100).
// Counters: ours_steps_per_s and bullet_steps_per_s (one step: one character's movement update of one
// frame), ratio (ours / Bullet's), sweeps_per_step of both, and what the capsules did (average
// horizontal speed, the share of steps in the air, capsules lost below the terrain and put back).
//
// Bullet's sweeps are counted by interposing its two sweep entry points (the controller in
// libBulletDynamics calls them through libBulletCollision's dynamic symbols); our component counts its
// own (GetSweepCount).

#include "Core/Math/RandomStream.h"
#include "Engine/Collision/CollisionMeshComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameFrameworkClasses.h"
#include "Engine/World/World.h"
#include "TestSupport/SeededTerrain.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

// ---- Counting Bullet's sweeps -----------------------------------------------------------------------

namespace
{
	int64 BulletSweeps = 0;

	template <class FunctionType>
	FunctionType NextSymbol(const char* MangledName)
	{
		void* Symbol = dlsym(RTLD_NEXT, MangledName);
		if (!Symbol)
		{
			std::fprintf(stderr, "MovementBenchmarks: Bullet's %s is not in the loaded libraries\n", MangledName);
			std::abort();
		}
		return reinterpret_cast<FunctionType>(Symbol);
	}
}

// These definitions take the place of libBulletCollision's for the calls the character controller
// makes from libBulletDynamics: count, then run Bullet's own.
void btGhostObject::convexSweepTest(const btConvexShape* castShape, const btTransform& convexFromWorld, const btTransform& convexToWorld,
	btCollisionWorld::ConvexResultCallback& resultCallback, btScalar allowedCcdPenetration) const
{
	using FSweep = void (*)(const btGhostObject*, const btConvexShape*, const btTransform&, const btTransform&,
		btCollisionWorld::ConvexResultCallback&, btScalar);
	static const FSweep Bullet = NextSymbol<FSweep>(
		"_ZNK13btGhostObject15convexSweepTestEPK13btConvexShapeRK11btTransformS5_RN16btCollisionWorld20ConvexResultCallbackEf");
	++BulletSweeps;
	Bullet(this, castShape, convexFromWorld, convexToWorld, resultCallback, allowedCcdPenetration);
}

void btCollisionWorld::convexSweepTest(const btConvexShape* castShape, const btTransform& from, const btTransform& to,
	ConvexResultCallback& resultCallback, btScalar allowedCcdPenetration) const
{
	using FSweep = void (*)(const btCollisionWorld*, const btConvexShape*, const btTransform&, const btTransform&,
		btCollisionWorld::ConvexResultCallback&, btScalar);
	static const FSweep Bullet = NextSymbol<FSweep>(
		"_ZNK16btCollisionWorld15convexSweepTestEPK13btConvexShapeRK11btTransformS5_RNS_20ConvexResultCallbackEf");
	++BulletSweeps;
	Bullet(this, castShape, from, to, resultCallback, allowedCcdPenetration);
}

namespace
{
	constexpr int32 NumCharacters = 200;
	constexpr int32 NumBoxes = 300;
	constexpr float FrameTime = 1.f / 60.f;
	constexpr int32 FramesPerTurn = 120;
	constexpr int32 FramesPerJump = 180;
	// Frames of one side before the other side runs.
	constexpr int32 FramesPerSlice = 6;
	constexpr float CapsuleRadius = 34.f;
	constexpr float CapsuleHalfHeight = 88.f;
	constexpr float WalkSpeed = 600.f;
	constexpr float StepHeight = 45.f;
	constexpr float JumpSpeed = 420.f;
	constexpr float GravityZ = -980.f;
	constexpr float TerminalSpeed = 4000.f;
	constexpr double Middle = 0.5 * (SeededTerrain::MinXY + SeededTerrain::MaxXY);
	// Capsules turn back towards the middle this close to the terrain's edge (further than a running jump carries one).
	constexpr double EdgeMargin = 700.0;
	// Below this a capsule fell through or off the terrain.
	constexpr double LostZ = -500.0;

	double ThreadCpuSeconds()
	{
		timespec Now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
		return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
	}

	btVector3 ToBt(const FVector& V) { return btVector3(btScalar(V.X), btScalar(V.Y), btScalar(V.Z)); }
	FVector FromBt(const btVector3& V) { return FVector(V.x(), V.y(), V.z()); }

	// The walking wish of one capsule: the same sequence on both sides.
	struct FWalker
	{
		FRandomStream Stream;
		FVector Direction = FVector(1.0, 0.0, 0.0);
		int32 Phase = 0;

		explicit FWalker(int32 Index) : Stream(1000 + Index), Phase(Index * 7) {}

		// The direction to walk in at Frame from Location; Jump: whether to press jump.
		FVector Update(int32 Frame, const FVector& Location, bool& bJump)
		{
			const int32 Local = Frame + Phase;
			if (Local % FramesPerTurn == 0)
			{
				const double Yaw = Stream.FRandRange(0.0, 2.0 * double(UE_PI));
				Direction = FVector(std::cos(Yaw), std::sin(Yaw), 0.0);
			}
			const bool bOutside = Location.X < SeededTerrain::MinXY + EdgeMargin || Location.X > SeededTerrain::MaxXY - EdgeMargin
				|| Location.Y < SeededTerrain::MinXY + EdgeMargin || Location.Y > SeededTerrain::MaxXY - EdgeMargin;
			if (bOutside)
			{
				Direction = FVector(Middle - Location.X, Middle - Location.Y, 0.0).GetSafeNormal();
			}
			bJump = Local % FramesPerJump == FramesPerJump - 1;
			return Direction;
		}
	};

	// What one side's capsules did over the measured frames.
	struct FSideStats
	{
		double Seconds = 0.0;
		int64 Steps = 0;
		int64 Sweeps = 0;
		int64 AirSteps = 0;
		int64 Lost = 0;
		double Distance = 0.0;
	};

	// Bullet's copy of the collision and its 200 controllers, in units of Scale world units (1: our
	// centimetres, 0.01: metres, the scale Bullet's tolerances are made for).
	struct FBulletSide
	{
		double Scale = 1.0;
		btDefaultCollisionConfiguration Configuration;
		btCollisionDispatcher Dispatcher{&Configuration};
		btDbvtBroadphase Broadphase;
		btGhostPairCallback GhostPairs;
		std::unique_ptr<btCollisionWorld> BulletWorld;
		std::vector<std::unique_ptr<btTriangleIndexVertexArray>> MeshData;
		std::vector<std::vector<float>> MeshVertices;
		std::vector<std::vector<int>> MeshIndices;
		std::vector<std::unique_ptr<btCollisionShape>> Shapes;
		std::vector<std::unique_ptr<btCollisionObject>> Statics;
		std::unique_ptr<btCapsuleShapeZ> CharacterShape;
		std::vector<std::unique_ptr<btPairCachingGhostObject>> Ghosts;
		std::vector<std::unique_ptr<btKinematicCharacterController>> Controllers;
		std::vector<FWalker> Walkers;
		TArray<FVector> Starts;
		int32 Frame = 0;

		FBulletSide(double InScale, const FTestScenePiece& Terrain, const FTestScenePiece& Boxes, const TArray<FVector>& InStarts,
			float WalkableFloorAngle)
			: Scale(InScale), Starts(InStarts)
		{
			BulletWorld = std::make_unique<btCollisionWorld>(&Dispatcher, &Broadphase, &Configuration);
			Broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&GhostPairs);
			for (UPrimitiveComponent* Component : Terrain.Components)
			{
				AddMesh(Cast<UCollisionMeshComponent>(Component));
			}
			for (UPrimitiveComponent* Component : Boxes.Components)
			{
				AddBox(Cast<UBoxComponent>(Component));
			}
			CharacterShape = std::make_unique<btCapsuleShapeZ>(btScalar(CapsuleRadius * Scale), btScalar(2.0 * (CapsuleHalfHeight - CapsuleRadius) * Scale));
			for (int32 Index = 0; Index < Starts.Num(); ++Index)
			{
				auto Ghost = std::make_unique<btPairCachingGhostObject>();
				Ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(Starts[Index])));
				Ghost->setCollisionShape(CharacterShape.get());
				Ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
				BulletWorld->addCollisionObject(Ghost.get(), btBroadphaseProxy::CharacterFilter,
					btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
				auto Controller = std::make_unique<btKinematicCharacterController>(
					Ghost.get(), CharacterShape.get(), btScalar(StepHeight * Scale), btVector3(0, 0, 1));
				Controller->setGravity(btVector3(0, 0, btScalar(GravityZ * Scale)));
				Controller->setMaxSlope(btRadians(WalkableFloorAngle));
				Controller->setJumpSpeed(btScalar(JumpSpeed * Scale));
				Controller->setFallSpeed(btScalar(TerminalSpeed * Scale));
				Ghosts.push_back(std::move(Ghost));
				Controllers.push_back(std::move(Controller));
				Walkers.emplace_back(Index);
			}
		}

		~FBulletSide()
		{
			for (const std::unique_ptr<btPairCachingGhostObject>& Ghost : Ghosts)
			{
				BulletWorld->removeCollisionObject(Ghost.get());
			}
			for (const std::unique_ptr<btCollisionObject>& Object : Statics)
			{
				BulletWorld->removeCollisionObject(Object.get());
			}
		}

		btVector3 ToBullet(const FVector& V) const { return ToBt(V * Scale); }
		FVector FromBullet(const btVector3& V) const { return FromBt(V) / Scale; }

		void AddMesh(const UCollisionMeshComponent* Chunk)
		{
			if (!Chunk || !Chunk->GetCollisionMesh())
			{
				return;
			}
			const FCollisionTriangleMesh& Mesh = *Chunk->GetCollisionMesh();
			if (Mesh.NumTriangles() == 0)
			{
				return;
			}
			std::vector<float>& Vertices = MeshVertices.emplace_back();
			std::vector<int>& Indices = MeshIndices.emplace_back();
			for (const FVector3f& Vertex : Mesh.Vertices)
			{
				const FVector World3 = Chunk->GetComponentTransform().TransformPosition(FVector(Vertex.X, Vertex.Y, Vertex.Z)) * Scale;
				Vertices.insert(Vertices.end(), {float(World3.X), float(World3.Y), float(World3.Z)});
			}
			Indices.assign(Mesh.Indices.GetData(), Mesh.Indices.GetData() + Mesh.Indices.Num());
			auto Data = std::make_unique<btTriangleIndexVertexArray>(int(Indices.size() / 3), Indices.data(), int(3 * sizeof(int)),
				int(Vertices.size() / 3), Vertices.data(), int(3 * sizeof(float)));
			AddStatic(std::make_unique<btBvhTriangleMeshShape>(Data.get(), true, true), btTransform::getIdentity());
			MeshData.push_back(std::move(Data));
		}

		void AddBox(const UBoxComponent* Box)
		{
			if (!Box)
			{
				return;
			}
			const FQuat Rotation = Box->GetComponentQuat();
			AddStatic(std::make_unique<btBoxShape>(ToBullet(Box->GetScaledBoxExtent())),
				btTransform(btQuaternion(btScalar(Rotation.X), btScalar(Rotation.Y), btScalar(Rotation.Z), btScalar(Rotation.W)),
					ToBullet(Box->GetComponentLocation())));
		}

		void AddStatic(std::unique_ptr<btCollisionShape> Shape, const btTransform& Transform)
		{
			auto Object = std::make_unique<btCollisionObject>();
			Object->setCollisionShape(Shape.get());
			Object->setWorldTransform(Transform);
			BulletWorld->addCollisionObject(Object.get(), btBroadphaseProxy::StaticFilter,
				btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
			Shapes.push_back(std::move(Shape));
			Statics.push_back(std::move(Object));
		}

		void Step(FSideStats& Stats)
		{
			int64 Air = 0;
			for (int32 Index = 0; Index < Starts.Num(); ++Index)
			{
				btKinematicCharacterController& Controller = *Controllers[size_t(Index)];
				const FVector Before = FromBullet(Ghosts[size_t(Index)]->getWorldTransform().getOrigin());
				if (Before.Z < LostZ)
				{
					++Stats.Lost;
					Controller.warp(ToBullet(Starts[Index]));
					Controller.reset(BulletWorld.get());
					continue;
				}
				bool bJump = false;
				const FVector Direction = Walkers[size_t(Index)].Update(Frame, Before, bJump);
				Controller.setWalkDirection(ToBullet(Direction * double(WalkSpeed * FrameTime)));
				if (bJump && Controller.canJump())
				{
					Controller.jump();
				}
				Controller.updateAction(BulletWorld.get(), FrameTime);
				Air += Controller.onGround() ? 0 : 1;
				const FVector After = FromBullet(Ghosts[size_t(Index)]->getWorldTransform().getOrigin());
				Stats.Distance += FVector(After.X - Before.X, After.Y - Before.Y, 0.0).Size();
			}
			Stats.AirSteps += Air;
			Stats.Steps += Starts.Num();
			++Frame;
		}
	};

	// Our world with the terrain, the boxes and the characters; Bullet's copies of its collision.
	struct FMovementScene
	{
		FTestWorld World;
		TArray<FVector> Starts;
		TArray<ACharacter*> Characters;
		std::vector<FWalker> Walkers;
		int32 Frame = 0;
		int32 NumTriangles = 0;
		std::unique_ptr<FTestScenePiece> Terrain;
		std::unique_ptr<FTestScenePiece> Boxes;
		std::map<int, std::unique_ptr<FBulletSide>> BulletSides;

		FMovementScene()
		{
			RegisterGameFrameworkClasses();
			FTestSceneBuilder Scene(World.Get());
			SeededTerrain::Add(Scene);
			const int32 TerrainPiece = Scene.GetPieces().Num() - 1;
			Scene.GroundBoxField(FVector(Middle, Middle, 5000.0),
				FVector2D(0.5 * (SeededTerrain::MaxXY - SeededTerrain::MinXY) - 100.0, 0.5 * (SeededTerrain::MaxXY - SeededTerrain::MinXY) - 100.0),
				NumBoxes, 7);
			// Copies: the builder and its list of pieces go at the end of this scope.
			Terrain = std::make_unique<FTestScenePiece>(Scene.GetPieces()[TerrainPiece]);
			Boxes = std::make_unique<FTestScenePiece>(Scene.Last());
			for (const UPrimitiveComponent* Component : Terrain->Components)
			{
				const UCollisionMeshComponent* Chunk = Cast<UCollisionMeshComponent>(Component);
				NumTriangles += Chunk && Chunk->GetCollisionMesh() ? Chunk->GetCollisionMesh()->NumTriangles() : 0;
			}
			PlaceCharacters();
		}

		FBulletSide& GetBulletSide(double Scale)
		{
			std::unique_ptr<FBulletSide>& Side = BulletSides[int(std::lround(1.0 / Scale))];
			if (!Side)
			{
				Side = std::make_unique<FBulletSide>(Scale, *Terrain, *Boxes, Starts, Characters[0]->GetCharacterMovement()->GetWalkableFloorAngle());
			}
			return *Side;
		}

		// Starts on the ground (terrain or a box top) where a standing capsule is free, the same for both
		// sides; the characters ignore each other on both (Bullet's controllers only meet static objects).
		void PlaceCharacters()
		{
			FRandomStream Stream(42);
			FCollisionQueryParams Params(FName(TEXT("MovementBenchmark")), true);
			const FCollisionShape Capsule = FCollisionShape::MakeCapsule(CapsuleRadius, CapsuleHalfHeight);
			while (Starts.Num() < NumCharacters)
			{
				const double X = Stream.FRandRange(SeededTerrain::MinXY + EdgeMargin, SeededTerrain::MaxXY - EdgeMargin);
				const double Y = Stream.FRandRange(SeededTerrain::MinXY + EdgeMargin, SeededTerrain::MaxXY - EdgeMargin);
				FHitResult Hit;
				if (!World->LineTraceSingleByChannel(Hit, FVector(X, Y, 5000.0), FVector(X, Y, -1000.0), ECC_WorldStatic, Params))
				{
					continue;
				}
				const FVector Start(X, Y, Hit.ImpactPoint.Z + CapsuleHalfHeight + 5.0);
				if (World->OverlapBlockingTestByChannel(Start, FQuat::Identity, ECC_Pawn, Capsule, Params))
				{
					continue;
				}
				Starts.Add(Start);
			}
			for (int32 Index = 0; Index < NumCharacters; ++Index)
			{
				ACharacter* Character = World->SpawnActor<ACharacter>(nullptr, FTransform(FRotator::ZeroRotator, Starts[Index]));
				Character->GetCapsuleComponent()->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
				UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
				Movement->MaxWalkSpeed = WalkSpeed;
				Movement->JumpZVelocity = JumpSpeed;
				Movement->MaxStepHeight = StepHeight;
				Movement->TerminalVelocity = TerminalSpeed;
				Characters.Add(Character);
				Walkers.emplace_back(Index);
			}
		}

		void Step(FSideStats& Stats)
		{
			int64 Air = 0;
			for (int32 Index = 0; Index < NumCharacters; ++Index)
			{
				ACharacter* Character = Characters[Index];
				UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
				const FVector Before = Character->GetActorLocation();
				if (Before.Z < LostZ)
				{
					++Stats.Lost;
					Character->SetActorLocation(Starts[Index]);
					Movement->Velocity = FVector::ZeroVector;
					Movement->SetMovementMode(MOVE_Falling);
					continue;
				}
				bool bJump = false;
				const FVector Direction = Walkers[size_t(Index)].Update(Frame, Before, bJump);
				Character->AddMovementInput(Direction, 1.f);
				if (bJump)
				{
					Character->Jump();
				}
				Movement->TickComponent(FrameTime, LEVELTICK_All, nullptr);
				Air += Movement->IsFalling() ? 1 : 0;
				const FVector After = Character->GetActorLocation();
				Stats.Distance += FVector(After.X - Before.X, After.Y - Before.Y, 0.0).Size();
			}
			Stats.AirSteps += Air;
			Stats.Steps += NumCharacters;
			++Frame;
		}

		int64 Sweeps() const
		{
			int64 Sweeps = 0;
			for (const ACharacter* Character : Characters)
			{
				Sweeps += Character->GetCharacterMovement()->GetSweepCount();
			}
			return Sweeps;
		}
	};

	FMovementScene& GetScene()
	{
		static std::unique_ptr<FMovementScene> Scene = std::make_unique<FMovementScene>();
		return *Scene;
	}

	void Report(benchmark::State& State, const char* Prefix, const FSideStats& Stats)
	{
		const std::string Name(Prefix);
		State.counters[Name + "_steps_per_s"] = Stats.Seconds > 0.0 ? double(Stats.Steps) / Stats.Seconds : 0.0;
		State.counters[Name + "_sweeps_per_step"] = Stats.Steps > 0 ? double(Stats.Sweeps) / double(Stats.Steps) : 0.0;
		// Horizontal speed achieved (a capsule stuck on a wall is cheap to move, so this keeps the rates honest).
		State.counters[Name + "_speed"] = Stats.Steps > 0 ? Stats.Distance / (double(Stats.Steps) * FrameTime) : 0.0;
		State.counters[Name + "_air_share"] = Stats.Steps > 0 ? double(Stats.AirSteps) / double(Stats.Steps) : 0.0;
		State.counters[Name + "_lost"] = double(Stats.Lost);
	}

	// Both sides, alternating every FramesPerSlice frames (which side starts alternates too).
	// Argument: Bullet's unit in centimetres (1: ours, 100: metres).
	void BM_CharacterMovement(benchmark::State& State)
	{
		FMovementScene& Scene = GetScene();
		FBulletSide& Bullet = Scene.GetBulletSide(1.0 / double(State.range(0)));
		FSideStats OurStats;
		FSideStats BulletStats;
		// Settle first: everyone lands and starts walking.
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			FSideStats Ignored;
			Scene.Step(Ignored);
			Bullet.Step(Ignored);
		}
		bool bOursFirst = true;
		for (auto _ : State)
		{
			for (int32 Side = 0; Side < 2; ++Side)
			{
				if ((Side == 0) == bOursFirst)
				{
					const int64 SweepsBefore = Scene.Sweeps();
					const double Start = ThreadCpuSeconds();
					for (int32 Frame = 0; Frame < FramesPerSlice; ++Frame)
					{
						Scene.Step(OurStats);
					}
					OurStats.Seconds += ThreadCpuSeconds() - Start;
					OurStats.Sweeps += Scene.Sweeps() - SweepsBefore;
				}
				else
				{
					const int64 SweepsBefore = BulletSweeps;
					const double Start = ThreadCpuSeconds();
					for (int32 Frame = 0; Frame < FramesPerSlice; ++Frame)
					{
						Bullet.Step(BulletStats);
					}
					BulletStats.Seconds += ThreadCpuSeconds() - Start;
					BulletStats.Sweeps += BulletSweeps - SweepsBefore;
				}
			}
			bOursFirst = !bOursFirst;
		}
		Report(State, "ours", OurStats);
		Report(State, "bullet", BulletStats);
		const double OurRate = OurStats.Seconds > 0.0 ? double(OurStats.Steps) / OurStats.Seconds : 0.0;
		const double BulletRate = BulletStats.Seconds > 0.0 ? double(BulletStats.Steps) / BulletStats.Seconds : 0.0;
		State.counters["ratio"] = BulletRate > 0.0 ? OurRate / BulletRate : 0.0;
		State.counters["triangles"] = double(Scene.NumTriangles);
		State.counters["boxes"] = double(Scene.Boxes->Components.Num());
		State.SetItemsProcessed(OurStats.Steps + BulletStats.Steps);
	}
	BENCHMARK(BM_CharacterMovement)->ArgName("bullet_unit_cm")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
}

BENCHMARK_MAIN();
