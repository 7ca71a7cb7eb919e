// Static meshes as content: a mesh asset's triangles, body setup (elements and profile) and asset user
// data are read from its JSON file and make a body that answers traces; malformed triangles are refused.
#include "Engine/EngineTestHelpers.h"
#include "Engine/StaticMesh/StaticMeshTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "Physics/Queries/CollisionProfile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The fixture writes a mesh as JSON into a temporary project, loads it back by object path through
// the content loader, and the tests inspect the resulting object. The order in SetUp matters: the
// collision profiles are read first, the classes named in the JSON are registered next, and only
// then does the temporary project take over. One test follows a well-formed cube from file to
// traces in a world; the other loads a file whose only triangle is invalid. The user data class
// exists so that the file can name a class of the test's own.
class UStaticMeshAssetTestUserData : public UAssetUserData
{
	KCLASS(UStaticMeshAssetTestUserData, UAssetUserData, KPROPERTY(Note, CPF_Edit))

public:
	FString Note;
};

namespace
{
	// The 36 indices make 12 triangles, two for each cube face at 50 from the origin. The sphere
	// of radius 30 lies inside the cube, so a simple and a complex trace along the same line stop
	// at different places. The small hull reaches only 10 from the origin and stays inside the
	// sphere, so it never decides a hit.
	constexpr const char* CrateJson = R"({
  "$Class": "/Script/Engine.StaticMesh",
  "Vertices": [
    {"X": -50, "Y": -50, "Z": -50}, {"X": 50, "Y": -50, "Z": -50}, {"X": 50, "Y": 50, "Z": -50}, {"X": -50, "Y": 50, "Z": -50},
    {"X": -50, "Y": -50, "Z": 50}, {"X": 50, "Y": -50, "Z": 50}, {"X": 50, "Y": 50, "Z": 50}, {"X": -50, "Y": 50, "Z": 50}
  ],
  "Indices": [0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5],
  "bGenerateMeshDistanceField": true,
  "BodySetup": {
    "AggGeom": {
      "SphereElems": [{"Center": {"X": 0, "Y": 0, "Z": 0}, "Radius": 30}],
      "ConvexElems": [{"VertexData": [{"X": 0, "Y": 0, "Z": 0}, {"X": 10, "Y": 0, "Z": 0}, {"X": 0, "Y": 10, "Z": 0}, {"X": 0, "Y": 0, "Z": 10}]}]
    },
    "DefaultInstance": {"CollisionProfileName": "BlockAllDynamic"}
  },
  "AssetUserData": [{"$Class": "/Script/KestruneGame.StaticMeshAssetTestUserData", "Note": "crate"}]
})";

	class StaticMeshAssetTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The profiles come from the project's own config, before the test project replaces it.
			UCollisionProfile::Get();
			// The JSON names these classes in its "$Class" entries, so both are registered before
			// anything is loaded.
			UStaticMesh::StaticClass();
			UStaticMeshAssetTestUserData::StaticClass();
			ContentLoader::InstallLoaderHooks();
			// The project is an optional so that it is built here, after the profiles were read,
			// and not together with the fixture.
			Project.emplace();
		}
		void TearDown() override { Project.reset(); }

		// Loaded assets stay for the run: each test run loads its own file.
		static std::string UniqueName(const char* Base)
		{
			// The counter is shared by the tests of one run, so a later load cannot be answered by
			// an asset that an earlier test left in memory.
			static int Counter = 0;
			return std::string(Base) + std::to_string(Counter++);
		}
		// The file Content/MeshAssetTest/SM_Crate0.json is addressed as
		// /Game/MeshAssetTest/SM_Crate0.SM_Crate0: the package path, then the object's name inside
		// it.
		FString LoadPath(const std::string& Name) const { return FString(("/Game/MeshAssetTest/" + Name + "." + Name).c_str()); }

		std::optional<EngineTest::FTempProject> Project;
	};

	TEST_F(StaticMeshAssetTest, LoadedMeshBuildsItsTrianglesBodySetupAndUserData)
	{
		const std::string Name = UniqueName("SM_Crate");
		Project->Write("Content/MeshAssetTest/" + Name + ".json", CrateJson);
		UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, LoadPath(Name));
		ASSERT_NE(Mesh, nullptr);
		EXPECT_EQ(Mesh->GetNumTriangles(), 12);
		EXPECT_TRUE(Mesh->GetBoundingBox().Max.Equals(FVector(50.0, 50.0, 50.0), 1e-6));
		EXPECT_TRUE(Mesh->bGenerateMeshDistanceField);

		const UBodySetup* Setup = Mesh->GetBodySetup();
		ASSERT_NE(Setup, nullptr);
		EXPECT_EQ(Setup->GetOuter(), Mesh);
		ASSERT_EQ(Setup->AggGeom.SphereElems.Num(), 1);
		EXPECT_FLOAT_EQ(Setup->AggGeom.SphereElems[0].Radius, 30.f);
		ASSERT_EQ(Setup->AggGeom.ConvexElems.Num(), 1);
		// The JSON gives only the hull's vertices, so a valid box here must have been derived from
		// them.
		EXPECT_TRUE(Setup->AggGeom.ConvexElems[0].ElemBox.IsValid) << "the hull's box is made after loading";
		// The profile's own settings, not only its name.
		EXPECT_EQ(Setup->DefaultInstance.GetCollisionProfileName(), FName(TEXT("BlockAllDynamic")));
		EXPECT_EQ(Setup->DefaultInstance.GetObjectType(), ECC_WorldDynamic);

		const UStaticMeshAssetTestUserData* UserData = Mesh->GetAssetUserData<UStaticMeshAssetTestUserData>();
		ASSERT_NE(UserData, nullptr);
		EXPECT_EQ(UserData->Note, FString(TEXT("crate")));

		// Placed in a world, the loaded mesh collides: the sphere for simple queries, the cube for complex ones.
		EngineTest::FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor, UStaticMeshComponent::StaticClass());
		Actor->SetRootComponent(Component);
		// The mesh is set before registration, so the body made on registering already has its
		// geometry.
		Component->SetStaticMesh(Mesh);
		Component->RegisterComponent();
		EXPECT_NEAR(StaticMeshTest::Trace(World.Get(), FVector(-200.0, 0.0, 0.0), FVector(200.0, 0.0, 0.0), true).ImpactPoint.X, -50.0, 1e-3);
		EXPECT_NEAR(StaticMeshTest::Trace(World.Get(), FVector(-200.0, 0.0, 0.0), FVector(200.0, 0.0, 0.0), false).ImpactPoint.X, -30.0, 1e-2);
	}

	TEST_F(StaticMeshAssetTest, LoadedMeshWithMalformedTrianglesHasNone)
	{
		const std::string Name = UniqueName("SM_Broken");
		// Three vertices allow the indices 0 to 2, so the 7 makes the only triangle invalid.
		Project->Write("Content/MeshAssetTest/" + Name + ".json", R"({
  "$Class": "/Script/Engine.StaticMesh",
  "Vertices": [{"X": 0, "Y": 0, "Z": 0}, {"X": 1, "Y": 0, "Z": 0}, {"X": 0, "Y": 1, "Z": 0}],
  "Indices": [0, 1, 7]
})");
		// The capture is opened before the load because the error is logged during it.
		FScopedLogCapture Capture(false);
		UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, LoadPath(Name));
		// Bad triangles do not fail the load: the mesh object is still returned, only without
		// geometry or a valid box.
		ASSERT_NE(Mesh, nullptr);
		EXPECT_EQ(Mesh->GetNumTriangles(), 0);
		EXPECT_FALSE(Mesh->GetBoundingBox().IsValid);
		EXPECT_EQ(Capture.Count(FName(TEXT("LogPhysics")), ELogVerbosity::Error, TEXT("an index points outside the vertex array")), 1);
	}
}
