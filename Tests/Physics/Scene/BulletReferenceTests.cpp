// Our scene against Bullet's own world queries on the same geometry: the same bodies are hit at the same
// distances (within Bullet's own accuracy).

#include <memory>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include "Core/Math/RandomStream.h"
#include "Physics/Scene/PhysicsTestScene.h"

using namespace PhysicsTest;

namespace
{
// Puts the same random terrain and boxes into our scene and a Bullet collision world, then sends
// each ray and capsule sweep through both and compares the results. FReferenceWorld holds the
// Bullet side and owns what that world points at. Coordinates are narrowed to float on the way to
// Bullet, one reason why the checks use tolerances. The seed is fixed, so a query index in a
// failure means the same query on the next run.
btVector3 ToBt(const FVector& V) { return btVector3(float(V.X), float(V.Y), float(V.Z)); }

// Member order matters. World is built from pointers to the three members above it and is
// destroyed before them. The vectors below it are destroyed earlier still, so the destructor first
// takes the objects out of World.
struct FReferenceWorld
{
	btDefaultCollisionConfiguration Configuration;
	btCollisionDispatcher Dispatcher{&Configuration};
	btDbvtBroadphase Broadphase;
	btCollisionWorld World{&Dispatcher, &Broadphase, &Configuration};
	std::vector<std::unique_ptr<btTriangleIndexVertexArray>> MeshData;
	std::vector<std::unique_ptr<btCollisionShape>> Shapes;
	std::vector<std::unique_ptr<btCollisionObject>> Objects;

	// Bullet keeps the raw pointers it is given, so the shape and the object are stored here.
	// Moving a unique_ptr into a vector does not change the address it holds.
	void Add(std::unique_ptr<btCollisionShape> Shape, const btTransform& Transform)
	{
		auto Object = std::make_unique<btCollisionObject>();
		Object->setCollisionShape(Shape.get());
		Object->setWorldTransform(Transform);
		World.addCollisionObject(Object.get());
		Shapes.push_back(std::move(Shape));
		Objects.push_back(std::move(Object));
	}
	~FReferenceWorld()
	{
		for (auto& Object : Objects)
		{
			World.removeCollisionObject(Object.get());
		}
	}
};
} // namespace

TEST(BulletReference, RaysAndCapsuleSweepsAgreeWithBulletWorldQueries)
{
	FTestScene S;
	FReferenceWorld Reference;
	FRandomStream Random(99);
	TArray<float> Heights;
	for (int32 Index = 0; Index < 41 * 41; ++Index)
	{
		Heights.Add(Random.FRandRange(-60.f, 60.f));
	}
	TSharedPtr<FCollisionTriangleMesh> Terrain = FCollisionTriangleMesh::MakeHeightfield(41, 41, 50.f, Heights);
	S.AddMesh(Terrain, FVector(-1000.0, -1000.0, 0.0));
	// Bullet reads the terrain's own arrays through these pointers, so Terrain must stay alive and
	// unchanged while queries run. Strides are in bytes: three int32 per triangle, one FVector3f
	// per vertex.
	auto Data = std::make_unique<btTriangleIndexVertexArray>(Terrain->NumTriangles(), Terrain->Indices.GetData(), int(3 * sizeof(int32)),
		Terrain->Vertices.Num(), &Terrain->Vertices.GetData()->X, int(sizeof(FVector3f)));
	Reference.Add(std::make_unique<btBvhTriangleMeshShape>(Data.get(), true, true), btTransform(btQuaternion::getIdentity(), btVector3(-1000.f, -1000.f, 0.f)));
	Reference.MeshData.push_back(std::move(Data));
	for (int32 Index = 0; Index < 40; ++Index)
	{
		const FVector Center(Random.FRandRange(-900.f, 900.f), Random.FRandRange(-900.f, 900.f), Random.FRandRange(0.f, 100.f));
		const FVector Extent(Random.FRandRange(10.f, 80.f), Random.FRandRange(10.f, 80.f), Random.FRandRange(10.f, 80.f));
		S.AddBox(Center, Extent);
		auto Box = std::make_unique<btBoxShape>(ToBt(Extent));
		Box->setMargin(0.f);
		Reference.Add(std::move(Box), btTransform(btQuaternion::getIdentity(), ToBt(Center)));
	}

	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	// Bullet takes the distance between the cap centres, not the half height: 2 * 50 - 2 * 25 =
	// 50, the same capsule as MakeCapsule(25, 50).
	btCapsuleShapeZ Capsule(25.f, 50.f);
	int32 RayHits = 0;
	int32 SweepHits = 0;
	for (int32 Index = 0; Index < 300; ++Index)
	{
		const FVector Start(Random.FRandRange(-900.f, 900.f), Random.FRandRange(-900.f, 900.f), Random.FRandRange(150.f, 400.f));
		const FVector End(Random.FRandRange(-900.f, 900.f), Random.FRandRange(-900.f, 900.f), Random.FRandRange(-200.f, 120.f));
		SCOPED_TRACE(testing::Message() << "query " << Index);

		FHitResult Hit;
		const bool bOurs = S.World.LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Params);
		btCollisionWorld::ClosestRayResultCallback Ray(ToBt(Start), ToBt(End));
		Reference.World.rayTest(ToBt(Start), ToBt(End), Ray);
		ASSERT_EQ(bOurs, Ray.hasHit());
		if (bOurs)
		{
			++RayHits;
			// Bullet's convex ray test is approximate (ours is exact): compare across the surface, where a grazing
			// ray does not magnify the difference.
			const FVector BulletPoint(Ray.m_hitPointWorld.x(), Ray.m_hitPointWorld.y(), Ray.m_hitPointWorld.z());
			EXPECT_NEAR((Hit.ImpactPoint - BulletPoint) | Hit.ImpactNormal, 0.0, 0.05);
			EXPECT_NEAR(Hit.Time, Ray.m_closestHitFraction, 5.e-4);
			// The dot product of two unit normals is 1 when they point the same way.
			EXPECT_NEAR(Hit.ImpactNormal | FVector(Ray.m_hitNormalWorld.x(), Ray.m_hitNormalWorld.y(), Ray.m_hitNormalWorld.z()), 1.0, 1.e-3);
		}

		const bool bOurSweep = S.World.SweepSingleByChannel(Hit, Start, End, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeCapsule(25.f, 50.f), Params);
		btCollisionWorld::ClosestConvexResultCallback Sweep(ToBt(Start), ToBt(End));
		Reference.World.convexSweepTest(&Capsule, btTransform(btQuaternion::getIdentity(), ToBt(Start)), btTransform(btQuaternion::getIdentity(), ToBt(End)), Sweep);
		// A fraction of 0 means that Bullet starts in contact, which leaves no travelled distance
		// to compare.
		if (Sweep.hasHit() && Sweep.m_closestHitFraction > 0.f)
		{
			ASSERT_TRUE(bOurSweep);
			++SweepHits;
			// Bullet's sweep stops within its own tolerance of the contact; ours is the closer of the two.
			const double Length = (End - Start).Size();
			EXPECT_NEAR(Hit.Time * Length, Sweep.m_closestHitFraction * Length, 0.1);
		}
	}
	// Without these counts, the test could pass with hardly any hits compared.
	EXPECT_GT(RayHits, 200);
	EXPECT_GT(SweepHits, 200);
}
