// Metadata layers of the voxel terrain (seeded by the terrain seed and their names, valued in [0, 1],
// validated) and the synchronous layer query: the height of a stack's layer and the metadata values at a
// point, against the voxel world's own answers, and every way the query refuses.
#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/Query/VoxelFloatMetadata.h"
#include "Voxel/Query/VoxelLayerStack.h"
#include "Voxel/Query/VoxelQueryBlueprintLibrary.h"
#include "Voxel/Terrain/VoxelTerrain.h"
#include "Voxel/World/VoxelLog.h"
#include "Voxel/World/VoxelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
	FVoxelMetadataLayer Layer(const TCHAR* Name, double Contrast = 1.5)
	{
		FVoxelMetadataLayer Out;
		Out.Name = FName(Name);
		Out.FeatureSize = 3000.0;
		Out.Contrast = Contrast;
		return Out;
	}

	std::vector<float> Sample(const FVoxelTerrain& Terrain, FName Name)
	{
		std::vector<float> Values;
		for (int32 I = 0; I < 40; ++I)
		{
			for (int32 J = 0; J < 40; ++J)
			{
				Values.push_back(Terrain.GetMetadataValue(Name, I * 397.0 - 8000.0, J * 411.0 - 8000.0).GetValue());
			}
		}
		return Values;
	}
}

TEST(VoxelMetadataLayers, AreSeededByTheTerrainSeedAndTheirNameAndStayInTheUnitRange)
{
	FVoxelTerrainSettings Settings;
	Settings.Metadata.Add(Layer(TEXT("Forest")));
	const FVoxelTerrain Terrain(42, Settings);
	const std::vector<float> Forest = Sample(Terrain, FName(TEXT("Forest")));
	const auto [Min, Max] = std::minmax_element(Forest.begin(), Forest.end());
	EXPECT_GE(*Min, 0.f);
	EXPECT_LE(*Max, 1.f);
	// A contrast above one reaches both ends somewhere: the layer is no constant.
	EXPECT_LT(*Min, 0.2f);
	EXPECT_GT(*Max, 0.8f);

	// The same seed and name give the same values, whatever other layers the terrain has and in which order.
	FVoxelTerrainSettings More;
	More.Metadata.Add(Layer(TEXT("Meadow")));
	More.Metadata.Add(Layer(TEXT("Forest")));
	const FVoxelTerrain WithMore(42, More);
	EXPECT_EQ(Sample(WithMore, FName(TEXT("Forest"))), Forest);
	EXPECT_NE(Sample(WithMore, FName(TEXT("Meadow"))), Forest);
	// Names compare as names do, ignoring case.
	EXPECT_EQ(Sample(WithMore, FName(TEXT("forest"))), Forest);
	// Another seed, other values.
	EXPECT_NE(Sample(FVoxelTerrain(43, Settings), FName(TEXT("Forest"))), Forest);

	EXPECT_FALSE(Terrain.GetMetadataValue(FName(TEXT("Desert")), 0.0, 0.0).IsSet());
	EXPECT_FALSE(Terrain.GetMetadataValue(NAME_None, 0.0, 0.0).IsSet());
	EXPECT_TRUE(Terrain.HasMetadataLayer(FName(TEXT("Forest"))));
}

TEST(VoxelMetadataLayers, BadLayersAreNamedByValidation)
{
	struct FRow
	{
		const char* Label;
		FVoxelMetadataLayer Bad;
		const TCHAR* Expected;
	};
	FVoxelMetadataLayer NoName = Layer(TEXT("X"));
	NoName.Name = NAME_None;
	FVoxelMetadataLayer FlatFeature = Layer(TEXT("Flat"));
	FlatFeature.FeatureSize = 0.0;
	FVoxelMetadataLayer NoOctaves = Layer(TEXT("Quiet"));
	NoOctaves.Octaves = 0;
	FVoxelMetadataLayer Infinite = Layer(TEXT("Wild"));
	Infinite.Bias = std::numeric_limits<double>::infinity();
	const std::vector<FRow> Rows = {
		{"no name", NoName, TEXT("metadata layer 1: it has no Name")},
		{"a taken name", Layer(TEXT("FOREST")), TEXT("metadata layer 1: the name FOREST is taken by layer 0")},
		{"feature size 0", FlatFeature, TEXT("metadata layer Flat: FeatureSize must be positive (is 0.0)")},
		{"no octaves", NoOctaves, TEXT("metadata layer Quiet: Octaves must lie in 1..16 (is 0)")},
		{"infinite bias", Infinite, TEXT("metadata layer Wild: Bias and Contrast must be finite numbers")},
	};
	for (const FRow& Row : Rows)
	{
		FVoxelTerrainSettings Settings;
		Settings.Metadata.Add(Layer(TEXT("Forest")));
		Settings.Metadata.Add(Row.Bad);
		EXPECT_EQ(FVoxelTerrain::ValidateSettings(Settings), FString(Row.Expected)) << Row.Label;
	}
	FVoxelTerrainSettings Good;
	Good.Metadata.Add(Layer(TEXT("Forest")));
	Good.Metadata.Add(Layer(TEXT("Meadow")));
	EXPECT_TRUE(FVoxelTerrain::ValidateSettings(Good).IsEmpty());
}

namespace
{
	class VoxelQueryTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Surface = NewObject<UVoxelLayer>();
			Base = NewObject<UVoxelLayer>();
			Base->Height = EVoxelLayerHeight::BaseHeight;
			Stack = NewObject<UVoxelLayerStack>();
			Stack->Layers = {Surface, Base};
			Stack->MetadataLayers.Add(Layer(TEXT("Forest")));
			Forest = NewObject<UVoxelFloatMetadata>(Stack, FName(TEXT("Forest")));
			Desert = NewObject<UVoxelFloatMetadata>(Stack, FName(TEXT("Desert")));
			Desert->DefaultValue = 0.25f;

			Voxel = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
			Voxel->bCreateRuntimeOnBeginPlay = false;
			Voxel->Seed = 77;
			Voxel->NumMeshingThreads = 2;
			Voxel->MeshingParams.ChunkSize = 16;
			Voxel->Region = FVoxelChunkRegion(FIntVector(-2, -2, -1), FIntVector(1, 1, 0));
			Voxel->TerrainSettings.Height.Amplitude = 500.0;
			Voxel->TerrainSettings.Height.FeatureSize = 2500.0;
			// A shaft through the whole region: no ground in its columns.
			FVoxelStampLayer Shaft;
			Shaft.Shape = EVoxelStampShape::Box;
			Shaft.Operation = EVoxelStampOperation::Remove;
			Shaft.Center = FVector(1000.0, 1000.0, 0.0);
			Shaft.Extent = FVector(150.0, 150.0, 10000.0);
			Voxel->TerrainSettings.Stamps.Add(Shaft);
			// And a boulder on the ground, which the surface layer sees and the base height does not.
			FVoxelStampLayer Boulder;
			Boulder.Center = FVector(-900.0, 700.0, 200.0);
			Boulder.Extent = FVector(420.0, 0.0, 0.0);
			Voxel->TerrainSettings.Stamps.Add(Boulder);
			Voxel->LayerStack = Stack;
			Voxel->FinishSpawning(FTransform::Identity);
			ASSERT_TRUE(Voxel->CreateRuntimeAndWait().bSucceeded);
		}

		FVoxelQueryResult Query(const FVector& Position, UVoxelLayer* Layer, float VoxelSize = 100.f)
		{
			return UVoxelQueryBlueprintLibrary::QueryVoxelLayer(Voxel, FVoxelStackLayer(Stack, Layer), Position, {Forest, Desert}, VoxelSize);
		}

		FTestWorld World;
		AVoxelWorld* Voxel = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		UVoxelLayer* Surface = nullptr;
		UVoxelLayer* Base = nullptr;
		UVoxelFloatMetadata* Forest = nullptr;
		UVoxelFloatMetadata* Desert = nullptr;
	};
}

TEST_F(VoxelQueryTest, TheSurfaceLayerReadsTheWorldsGroundAndTheMetadataItsLayers)
{
	for (const FVector& Point : {FVector(0.0, 0.0, 0.0), FVector(-1234.5, 876.0, 5000.0), FVector(-900.0, 700.0, 0.0), FVector(1500.0, -1700.0, 0.0)})
	{
		const FVoxelQueryResult Result = Query(Point, Surface);
		ASSERT_TRUE(Result.bSucceeded) << *Result.Error;
		ASSERT_EQ(Result.Values.Num(), 1);
		// With the world's own voxel size: the height of its collision, the point's Z playing no part.
		EXPECT_EQ(Result.Values[0], float(Voxel->GetSurfaceHeight(Point.X, Point.Y).GetValue()));
		ASSERT_EQ(Result.MetadataValues.Num(), 2);
		EXPECT_EQ(Result.MetadataValues[0], Voxel->GetMetadataValue(FName(TEXT("Forest")), Point.X, Point.Y).GetValue());
		// The terrain has no desert: the metadata's default.
		EXPECT_EQ(Result.MetadataValues[1], 0.25f);

		// A finer step finds nearly the same ground.
		const FVoxelQueryResult Fine = Query(Point, Surface, 25.f);
		ASSERT_TRUE(Fine.bSucceeded);
		EXPECT_NEAR(Fine.Values[0], Result.Values[0], 30.0);
	}
	// The boulder raises the surface and leaves the base height alone.
	const FVoxelQueryResult OnBoulder = Query(FVector(-900.0, 700.0, 0.0), Surface);
	const FVoxelQueryResult BaseThere = Query(FVector(-900.0, 700.0, 0.0), Base);
	ASSERT_TRUE(OnBoulder.bSucceeded && BaseThere.bSucceeded);
	EXPECT_EQ(double(BaseThere.Values[0]), double(float(Voxel->GetBaseHeight(-900.0, 700.0).GetValue())));
	EXPECT_NEAR(OnBoulder.Values[0], 620.0, 60.0);
	EXPECT_LT(BaseThere.Values[0], OnBoulder.Values[0] - 200.f);
}

TEST_F(VoxelQueryTest, TheQueryRefusesWhatItCannotAnswer)
{
	UVoxelLayerStack* OtherStack = NewObject<UVoxelLayerStack>();
	OtherStack->Layers = {Surface};
	UVoxelLayer* Stray = NewObject<UVoxelLayer>();
	struct FRow
	{
		const char* Label;
		const UObject* Context;
		FVoxelStackLayer StackLayer;
		FVector Position;
		TArray<UVoxelFloatMetadata*> Metadata;
		float VoxelSize;
		const TCHAR* Error;
	};
	const std::vector<FRow> Rows = {
		{"no context", nullptr, FVoxelStackLayer(Stack, Surface), FVector::ZeroVector, {}, 100.f, TEXT("no world to query")},
		{"no stack", Voxel, FVoxelStackLayer(nullptr, Surface), FVector::ZeroVector, {}, 100.f, TEXT("no layer stack is given")},
		{"a layer the stack lacks", Voxel, FVoxelStackLayer(Stack, Stray), FVector::ZeroVector, {}, 100.f, TEXT("does not offer the layer")},
		{"no layer", Voxel, FVoxelStackLayer(Stack, nullptr), FVector::ZeroVector, {}, 100.f, TEXT("does not offer the layer (none)")},
		{"no world built from the stack", Voxel, FVoxelStackLayer(OtherStack, Surface), FVector::ZeroVector, {}, 100.f,
			TEXT("no voxel world with a runtime is built from the layer stack")},
		{"voxel size 0", Voxel, FVoxelStackLayer(Stack, Surface), FVector::ZeroVector, {}, 0.f, TEXT("the voxel size must be positive")},
		{"a null metadata entry", Voxel, FVoxelStackLayer(Stack, Surface), FVector::ZeroVector, {Forest, nullptr}, 100.f,
			TEXT("a metadata entry is null")},
		{"a column without ground", Voxel, FVoxelStackLayer(Stack, Surface), FVector(1000.0, 1000.0, 0.0), {}, 100.f,
			TEXT("the column has no ground inside the voxel world's region")},
	};
	FScopedLogCapture Log(false);
	for (const FRow& Row : Rows)
	{
		for (int32 Twice = 0; Twice < 2; ++Twice)
		{
			const FVoxelQueryResult Result =
				UVoxelQueryBlueprintLibrary::QueryVoxelLayer(Row.Context, Row.StackLayer, Row.Position, Row.Metadata, Row.VoxelSize);
			EXPECT_FALSE(Result.bSucceeded) << Row.Label;
			EXPECT_TRUE(Result.Error.Contains(Row.Error)) << Row.Label << ": " << *Result.Error;
			EXPECT_TRUE(Result.Values.IsEmpty()) << Row.Label;
		}
	}
	// Misconfigurations are logged once each; bad arguments and bare ground are the caller's to report.
	EXPECT_EQ(Log.Count(LogVoxel.GetCategoryName(), ELogVerbosity::Warning, TEXT("QueryVoxelLayer:")), 4) << *Log.ToString();
	// Once the world is gone there is nothing to query.
	Voxel->DestroyRuntime();
	EXPECT_FALSE(Query(FVector::ZeroVector, Surface).bSucceeded);
}
