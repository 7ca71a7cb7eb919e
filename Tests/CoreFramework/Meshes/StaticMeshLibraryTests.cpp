// The static-mesh, validation and asset-user-data libraries and the actor library's visible bounds,
// on real meshes in a world.
#include "KestruneGame/FunctionLibraries/GX_FoliageStaticMeshActorSettings.h"
#include "KestruneGame/FunctionLibraries/GX_StaticMeshActorSettings.h"
#include "KestruneGame/FunctionLibraries/GX_StaticMeshFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneActorFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneAssetUserDataBlueprintFunctionLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneBlueprintValidationLibrary.h"
#include "KestruneGame/FunctionLibraries/KestruneTagAssetUserData.h"
#include "KestruneGame/ScriptMixinLibraries/GX_ActorScriptMixinLibrary.h"

#include "CoreFramework/Meshes/MeshTestSupport.h"
#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/Animation/SkeletalMeshComponent.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Physics/Queries/CollisionProfile.h"
#include "TestSupport/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
	using MeshTest::AddMeshComponent;
	using MeshTest::MakeCubeMesh;
	using MeshTest::Trace;

	// Runs the game's mesh helpers on small cubes in a test world and checks what reaches the
	// component, the log and the traces. Mesh settings start on the mesh, in its body setup or
	// attached user data, and the library carries them to a component. Tests therefore prepare the
	// mesh first, register a component, call the library and compare. Expected log lines are
	// counted through a scoped capture that must exist before the call that writes them. The later
	// tests cover collision shape checks, tag data lookup and the box around an actor's visible
	// meshes.
	TEST(StaticMeshLibrary, BodyInstanceAndProfileOfTheMesh)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UStaticMesh* Mesh = MakeCubeMesh(World.Get());
		FBodyInstance Body;
		{
			// The block bounds the capture's life, so the count covers just the four calls made
			// inside it.
			FScopedLogCapture Capture(false);
			EXPECT_FALSE(UGX_StaticMeshFunctionLibrary::GetBodyInstance(Mesh, Body)) << "no body setup yet";
			EXPECT_FALSE(UGX_StaticMeshFunctionLibrary::GetBodyInstance(nullptr, Body));
			EXPECT_TRUE(UGX_StaticMeshFunctionLibrary::GetCollisionProfileName(Mesh).IsNone());
			EXPECT_FALSE(UGX_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(Mesh));
			// Four calls give four warnings, and the text names GetBodyInstance each time. The
			// profile getter and the custom check thus go through GetBodyInstance and inherit its
			// failure: a None name and false.
			EXPECT_EQ(Capture.Count(FName(TEXT("LogStaticMeshFunctionLibrary")), ELogVerbosity::Warning,
						  TEXT("Invalid Static Mesh or Body Setup in UGX_StaticMeshFunctionLibrary::GetBodyInstance")),
				4);
		}

		Mesh->CreateBodySetup();
		// Set before the profile on purpose. Choosing a named profile afterwards replaces this
		// single response, which is why the body is not reported as custom below.
		Mesh->GetBodySetup()->DefaultInstance.SetResponseToChannel(ECC_Camera, ECR_Overlap);
		Mesh->GetBodySetup()->DefaultInstance.SetCollisionProfileName(FName(TEXT("BlockAllDynamic")));
		ASSERT_TRUE(UGX_StaticMeshFunctionLibrary::GetBodyInstance(Mesh, Body));
		EXPECT_EQ(Body.GetCollisionProfileName(), FName(TEXT("BlockAllDynamic")));
		EXPECT_EQ(Body.GetObjectType(), ECC_WorldDynamic);
		EXPECT_EQ(UGX_StaticMeshFunctionLibrary::GetCollisionProfileName(Mesh), FName(TEXT("BlockAllDynamic")));
		EXPECT_FALSE(UGX_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(Mesh));

		// Changing one setting of a profile makes it custom.
		Mesh->GetBodySetup()->DefaultInstance.SetCollisionEnabled(ECollisionEnabled::QueryOnly, false);
		EXPECT_TRUE(UGX_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(Mesh));
		// The name changes along with the custom state: BlockAllDynamic is no longer reported once
		// a setting departs from it.
		EXPECT_EQ(UGX_StaticMeshFunctionLibrary::GetCollisionProfileName(Mesh), UCollisionProfile::CustomCollisionProfileName());
	}

	TEST(StaticMeshLibrary, DistanceFieldFlagAndBodyInstanceCopy)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UStaticMesh* Mesh = MakeCubeMesh(World.Get());
		{
			FScopedLogCapture Capture(false);
			EXPECT_FALSE(UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(nullptr));
			EXPECT_EQ(Capture.Count(FName(TEXT("LogStaticMeshFunctionLibrary")), ELogVerbosity::Warning,
						  TEXT("Invalid Static Mesh in UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField")),
				1);
		}
		EXPECT_FALSE(UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(Mesh));
		Mesh->bGenerateMeshDistanceField = true;
		EXPECT_TRUE(UGX_StaticMeshFunctionLibrary::GetGenerateMeshDistanceField(Mesh));

		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMeshComponent* Component = AddMeshComponent(Actor, Mesh);
		const FVector Start(-200.0, 0.0, 0.0);
		const FVector End(200.0, 0.0, 0.0);
		// Baseline: the cube blocks this line before the copy, so the later miss is caused by the
		// copied response.
		ASSERT_TRUE(Trace(World.Get(), Start, End).bBlockingHit);

		// A body instance that ignores visibility: the component's body stops answering visibility traces.
		FBodyInstance Source;
		Source.SetCollisionProfileName(FName(TEXT("BlockAll")));
		// Follows the profile, since naming a profile later would bring its own visibility
		// response back.
		Source.SetResponseToChannel(ECC_Visibility, ECR_Ignore);
		UGX_StaticMeshFunctionLibrary::CopyBodyInstanceToComponent(Component, Source);
		EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);
		// The object type travels with the copy too. BlockAll is a WorldStatic profile, whereas a
		// component from AddMeshComponent starts out as BlockAllDynamic.
		EXPECT_EQ(Component->GetCollisionObjectType(), ECC_WorldStatic);
		// The body still exists, as the next check shows; it just no longer answers this channel.
		// A copy that dropped the body would also make the trace miss, so both checks are needed.
		EXPECT_FALSE(Trace(World.Get(), Start, End).bBlockingHit);
		EXPECT_TRUE(Component->HasValidPhysicsState()) << "the body itself stays";

		FScopedLogCapture Capture(false);
		UGX_StaticMeshFunctionLibrary::CopyBodyInstanceToComponent(nullptr, Source);
		EXPECT_EQ(Capture.Count(FName(TEXT("LogTemp")), ELogVerbosity::Warning, TEXT("CopyBodyInstancePropertiesToMeshComponent: TargetMeshComponent is NULL!")), 1);
	}

	// A mesh with both settings objects, filled with recognisable values.
	UStaticMesh* MakeMeshWithSettings(UObject* Outer, bool bUseWorldPositionSettingsOnCPD)
	{
		UStaticMesh* Mesh = MakeCubeMesh(Outer);
		// Gives the mesh a BlockAll profile, which differs from the component's default, so a
		// profile taken from the mesh can be recognised.
		Mesh->CreateBodySetup();
		// The opposite of the component's starting bAffectDistanceFieldLighting, so the test can
		// see the flag being carried over.
		Mesh->bGenerateMeshDistanceField = false;
		UGX_FoliageStaticMeshActorSettings* Foliage = NewObject<UGX_FoliageStaticMeshActorSettings>(Mesh, UGX_FoliageStaticMeshActorSettings::StaticClass());
		Foliage->StemTint = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
		Foliage->StemGroundTint = FLinearColor(1.1f, 1.2f, 1.3f, 1.4f);
		// Single values carry their slot in the custom primitive data as the whole part: 9.5 lands
		// at index 9, 14.5 at 14, 28.5 at 28. A value written to a wrong slot is then easy to
		// trace back.
		Foliage->StremGroundTintHeight = 9.5f;
		// Colours use the whole part to tell them apart and the decimal for the channel, so 2.1 to
		// 2.4 are the four channels of this one and fill slots 10 to 13.
		Foliage->InstanceVariationColorA = FLinearColor(2.1f, 2.2f, 2.3f, 2.4f);
		Foliage->FrostTileX = 14.5f;
		Foliage->FrostTileY = 15.5f;
		Foliage->FrostLocalValue = 19.5f;
		Foliage->InstanceVariationColorB = FLinearColor(3.1f, 3.2f, 3.3f, 3.4f);
		Foliage->InstanceVariationColorStrength = 24.5f;
		Foliage->EffectorPushMaxAngle = 28.5f;
		Mesh->AddAssetUserData(Foliage);
		UGX_StaticMeshActorSettings* Settings = NewObject<UGX_StaticMeshActorSettings>(Mesh, UGX_StaticMeshActorSettings::StaticClass());
		Settings->DrawDistance = 12000.f;
		Settings->IsShadowCasting = false;
		Settings->SortTriangles = 1;
		// The fraction separates the two places this goes: the component's distance ends up as
		// 2500, while the custom data keeps 2500.75.
		Settings->WorldPositionOffsetDisableDistance = 2500.75f;
		Settings->UseWorldPositionSettingsOnCPD = bUseWorldPositionSettingsOnCPD;
		Mesh->AddAssetUserData(Settings);
		return Mesh;
	}

	TEST(StaticMeshLibrary, ActorSettingsReachTheComponent)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		struct FCase
		{
			const char* Label;
			EWorldType::Type WorldType;
			// Drives two results: whether the component evaluates world position offset, and
			// whether the offset slots are appended to the custom data.
			bool bUseWorldPositionSettingsOnCPD;
		};
		const FCase Cases[] = {
			{"game world", EWorldType::Game, true},
			{"editor world", EWorldType::Editor, true},
			{"game world without the offset on the data", EWorldType::Game, false},
		};
		for (const FCase& Case : Cases)
		{
			FTestWorld World(Case.WorldType, Case.WorldType == EWorldType::Game);
			UStaticMesh* Mesh = MakeMeshWithSettings(World.Get(), Case.bUseWorldPositionSettingsOnCPD);
			AActor* Actor = World->SpawnActor<AActor>();
			UStaticMeshComponent* Component = AddMeshComponent(Actor, Mesh);
			// Registering a component with the mesh does not pull in the mesh's BlockAll profile,
			// so the change seen below is the work of the library call.
			ASSERT_EQ(Component->GetCollisionProfileName(), FName(TEXT("BlockAllDynamic"))) << Case.Label;
			ASSERT_TRUE(Component->bAffectDistanceFieldLighting);

			UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, Component);

			EXPECT_EQ(Component->GetCollisionProfileName(), FName(TEXT("BlockAll"))) << Case.Label;
			EXPECT_FALSE(Component->CastShadow) << Case.Label;
			EXPECT_FLOAT_EQ(Component->LDMaxDrawDistance, 12000.f) << Case.Label;
			EXPECT_EQ(Component->WorldPositionOffsetDisableDistance, 2500) << Case.Label;
			EXPECT_TRUE(Component->bSortTriangles) << Case.Label;
			EXPECT_EQ(Component->bEvaluateWorldPositionOffset, Case.bUseWorldPositionSettingsOnCPD) << Case.Label;
			EXPECT_FALSE(Component->bAffectDistanceFieldLighting) << Case.Label;

			const bool bGame = Case.WorldType == EWorldType::Game;
			// A game world receives the values in the component's runtime custom data, an editor
			// world in its default custom data. The other array has to stay empty, so the two are
			// swapped by the same condition.
			const TArray<float>& Written = bGame ? Component->GetCustomPrimitiveData().Data : Component->GetDefaultCustomPrimitiveData().Data;
			const TArray<float>& Untouched = bGame ? Component->GetDefaultCustomPrimitiveData().Data : Component->GetCustomPrimitiveData().Data;
			EXPECT_TRUE(Untouched.IsEmpty()) << Case.Label;
			// With the offset the highest slot is 34, which makes 35 entries; without it the data
			// ends at slot 28, which makes 29.
			ASSERT_EQ(Written.Num(), Case.bUseWorldPositionSettingsOnCPD ? 35 : 29) << Case.Label;
			// Samples the first and last channels of the colours and the single values.
			// StemGroundTint begins at 5, so its fourth channel, 1.4, is expected at 8. Slots 0
			// and 16 get no value from the helper and are expected to be zero.
			const std::pair<int32, float> Expected[] = {{0, 0.f}, {1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 0.4f}, {5, 1.1f}, {8, 1.4f}, {9, 9.5f},
				{10, 2.1f}, {13, 2.4f}, {14, 14.5f}, {15, 15.5f}, {16, 0.f}, {19, 19.5f}, {20, 3.1f}, {23, 3.4f}, {24, 24.5f}, {28, 28.5f}};
			for (const auto& [Index, Value] : Expected)
			{
				EXPECT_FLOAT_EQ(Written[Index], Value) << Case.Label << ", index " << Index;
			}
			// Slot 34 exists just in the longer layout; reading it in the 29-entry case would run
			// past the array.
			if (Case.bUseWorldPositionSettingsOnCPD)
			{
				EXPECT_FLOAT_EQ(Written[34], 2500.75f) << Case.Label;
			}
		}
	}

	TEST(StaticMeshLibrary, ActorSettingsNeedAMeshAndAComponent)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UStaticMesh* Mesh = MakeMeshWithSettings(World.Get(), true);
		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMeshComponent* Component = AddMeshComponent(Actor, Mesh);
		FScopedLogCapture Capture(false);
		UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(nullptr, Component);
		UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Mesh, nullptr);
		EXPECT_EQ(Capture.Count(FName(TEXT("LogStaticMeshFunctionLibrary")), ELogVerbosity::Warning,
					  TEXT("Invalid Static Mesh or Static Mesh Component in UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings")),
			2);
		// The mesh asks for no shadow, so a shadow that is still on proves the rejected calls left
		// the component alone. The empty custom data and the unchanged profile show the same.
		EXPECT_TRUE(Component->CastShadow);
		EXPECT_TRUE(Component->GetCustomPrimitiveData().Data.IsEmpty());
		EXPECT_EQ(Component->GetCollisionProfileName(), FName(TEXT("BlockAllDynamic")));

		// A mesh without a body setup has no profile to give: the component keeps its own collision and
		// still takes the other settings.
		UStaticMesh* Bare = MakeCubeMesh(World.Get());
		UGX_StaticMeshActorSettings* Settings = NewObject<UGX_StaticMeshActorSettings>(Bare, UGX_StaticMeshActorSettings::StaticClass());
		Settings->IsShadowCasting = false;
		Bare->AddAssetUserData(Settings);
		// The component still displays the first mesh. Settings are read from the mesh passed in,
		// not from the one assigned to the component.
		UGX_StaticMeshFunctionLibrary::ApplyStaticMeshActorSettings(Bare, Component);
		EXPECT_EQ(Component->GetCollisionProfileName(), FName(TEXT("BlockAllDynamic")));
		EXPECT_EQ(Component->GetCollisionObjectType(), ECC_WorldDynamic);
		EXPECT_FALSE(Component->CastShadow);
		// Guards against a missing profile being applied as an empty one, which could leave the
		// component without collision.
		EXPECT_TRUE(Trace(World.Get(), FVector(-200.0, 0.0, 0.0), FVector(200.0, 0.0, 0.0)).bBlockingHit);
	}

	TEST(ValidationLibrary, CollisionBoundsOfSimpleElements)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		struct FCase
		{
			const char* Label;
			// A std::function and not a plain function pointer, because two of the cases capture
			// the Convex helper.
			std::function<void(FKAggregateGeom&)> Fill;
			bool bExpected;
		};
		auto Convex = [](const FVector& Size) {
			FKConvexElem Element;
			// Four corners: the origin and one point along each axis. A Size.Z of 0 puts the
			// fourth on the origin, so the hull becomes a flat triangle with no height.
			Element.VertexData = {FVector(0.0, 0.0, 0.0), FVector(Size.X, 0.0, 0.0), FVector(0.0, Size.Y, 0.0), FVector(0.0, 0.0, Size.Z)};
			// The vertices were assigned directly, so the element's box has to be refreshed from
			// them before anything measures the hull.
			Element.UpdateElemBox();
			return Element;
		};
		// The cases mark out the rule. A size of 0.001 passes while a radius of 0.0001 does not,
		// and one thin direction is enough to fail even when another is large, as in the capsule
		// of length 50. A capsule of length 0 passes because its radius still gives it volume. A
		// body setup with no elements passes too.
		const FCase Cases[] = {
			{"no elements", [](FKAggregateGeom&) {}, true},
			{"capsule of length 0 and radius 10", [](FKAggregateGeom& G) { G.SphylElems.Add(FKSphylElem{FVector(), FRotator(), 10.f, 0.f}); }, true},
			{"capsule of radius 0.0001", [](FKAggregateGeom& G) { G.SphylElems.Add(FKSphylElem{FVector(), FRotator(), 0.0001f, 50.f}); }, false},
			{"box of size 0 along Z", [](FKAggregateGeom& G) { G.BoxElems.Add(FKBoxElem{FVector(), FRotator(), 10.f, 10.f, 0.f}); }, false},
			{"box of size 0 along X", [](FKAggregateGeom& G) { G.BoxElems.Add(FKBoxElem{FVector(), FRotator(), 0.f, 10.f, 10.f}); }, false},
			{"box of size 0.001", [](FKAggregateGeom& G) { G.BoxElems.Add(FKBoxElem{FVector(), FRotator(), 0.001f, 0.001f, 0.001f}); }, true},
			{"sphere of radius 0.0001", [](FKAggregateGeom& G) { G.SphereElems.Add(FKSphereElem{FVector(), 0.0001f}); }, false},
			{"sphere of radius 5", [](FKAggregateGeom& G) { G.SphereElems.Add(FKSphereElem{FVector(), 5.f}); }, true},
			{"flat convex hull", [&Convex](FKAggregateGeom& G) { G.ConvexElems.Add(Convex(FVector(10.0, 10.0, 0.0))); }, false},
			{"convex hull", [&Convex](FKAggregateGeom& G) { G.ConvexElems.Add(Convex(FVector(10.0, 10.0, 10.0))); }, true},
			{"tapered capsule with one radius 0",
				[](FKAggregateGeom& G) { G.TaperedCapsuleElems.Add(FKTaperedCapsuleElem{FVector(), FRotator(), 10.f, 0.f, 20.f}); }, false},
			{"good box and a degenerate sphere",
				[](FKAggregateGeom& G) {
					// The sound box comes first, so a check that stopped at the first acceptable
					// element would wrongly pass this mesh.
					G.BoxElems.Add(FKBoxElem{FVector(), FRotator(), 10.f, 10.f, 10.f});
					G.SphereElems.Add(FKSphereElem{FVector(), 0.f});
				},
				false},
		};
		for (const FCase& Case : Cases)
		{
			// A new mesh for each case, so shapes added by one case can't affect the next.
			UStaticMesh* Mesh = MakeCubeMesh(World.Get());
			Mesh->CreateBodySetup();
			Case.Fill(Mesh->GetBodySetup()->AggGeom);
			EXPECT_EQ(UKestruneBlueprintValidationLibrary::CheckCollisionBounds(Mesh), Case.bExpected) << Case.Label;
		}

		FScopedLogCapture Capture(false);
		EXPECT_FALSE(UKestruneBlueprintValidationLibrary::CheckCollisionBounds(nullptr));
		EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error,
					  TEXT("Invalid mesh supplied to UKestruneBlueprintValidationLibrary::CheckCollisionBounds")),
			1);
		// Named so that the log line can be matched, since the message starts with the mesh's
		// name. A mesh with no body setup fails, unlike one whose setup is merely empty.
		UStaticMesh* WithoutSetup = NewObject<UStaticMesh>(World.Get(), UStaticMesh::StaticClass(), FName(TEXT("SetuplessMesh")));
		EXPECT_FALSE(UKestruneBlueprintValidationLibrary::CheckCollisionBounds(WithoutSetup));
		EXPECT_EQ(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Error, TEXT("SetuplessMesh  BodySetup is invalid")), 1);
	}

	TEST(AssetUserDataLibrary, TagUserDataIsAddedOnceAndFoundThroughActorsAndHits)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UStaticMesh* Mesh = MakeCubeMesh(World.Get());
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(Mesh), nullptr);
		UKestruneTagAssetUserData* Added = UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(Mesh);
		ASSERT_NE(Added, nullptr);
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(Mesh), Added) << "returns the one that exists";
		EXPECT_EQ(Mesh->GetAssetUserDataArray()->Num(), 1);
		EXPECT_EQ(Added->GetOuter(), Mesh);
		// Asked one flag at a time: HasAnyFlags with both combined would already be true if either
		// were set.
		EXPECT_TRUE(Added->HasAnyFlags(RF_Public) && Added->HasAnyFlags(RF_Transactional));
		const UObject* ConstMesh = Mesh;
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(ConstMesh), Added);

		// An actor stands for its root component; an actor without one and plain objects carry none.
		AActor* Actor = World->SpawnActor<AActor>();
		// The actor has no root component yet, so there is nothing to attach the data to. The same
		// call succeeds once AddMeshComponent has made its component the root.
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(Actor), nullptr);
		UStaticMeshComponent* Root = AddMeshComponent(Actor, Mesh);
		UKestruneTagAssetUserData* OnRoot = UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(Actor);
		ASSERT_NE(OnRoot, nullptr);
		// Component and mesh hold separate data objects, even though the component displays that
		// mesh. The hit checks below depend on the two being distinguishable.
		EXPECT_NE(OnRoot, Added);
		EXPECT_EQ(OnRoot->GetOuter(), Root);
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(Root), OnRoot);
		UObject* Plain = NewObject<UObject>(World.Get(), UObject::StaticClass());
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(Plain), nullptr);
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(Plain), nullptr);

		// A hit on the mesh component gives its mesh's data.
		const FHitResult OnMesh = Trace(World.Get(), FVector(-200.0, 0.0, 0.0), FVector(200.0, 0.0, 0.0));
		ASSERT_TRUE(OnMesh.bBlockingHit);
		// The component hit carries OnRoot, yet the answer is the mesh's Added: a hit is resolved
		// to the mesh asset and not to the component's own data.
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(OnMesh), Added);

		// A hit on another kind of component takes the actor's first mesh component.
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
		Box->SetupAttachment(Root);
		// Set explicitly so that the box blocks the visibility trace used below.
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
		// The cube spans Y -50 to 50, so a trace at Y = 500 can meet the box alone.
		Box->SetWorldLocation(FVector(0.0, 500.0, 0.0));
		const FHitResult OnBox = Trace(World.Get(), FVector(-200.0, 500.0, 0.0), FVector(200.0, 500.0, 0.0));
		ASSERT_TRUE(OnBox.bBlockingHit);
		ASSERT_EQ(OnBox.GetComponent(), Box);
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(OnBox), Added);

		// No mesh, no data.
		Root->SetStaticMesh(nullptr);
		// The same hit result is used again. Its box and actor are still there, but the actor's
		// mesh component has no mesh now, so the lookup follows the actor's present state.
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(OnBox), nullptr);
		// A default hit names neither a component nor an actor, and the lookup has to accept that.
		EXPECT_EQ(UKestruneAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(FHitResult()), nullptr);
	}

	TEST(ActorLibrary, VisibleBoundingBoxOfTheActorsOwnVisibleMeshes)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		UStaticMesh* Mesh = MakeCubeMesh(World.Get());
		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMeshComponent* First = AddMeshComponent(Actor, Mesh, FVector(0.0, 0.0, 0.0));
		UStaticMeshComponent* Second = AddMeshComponent(Actor, Mesh, FVector(300.0, 0.0, 0.0));
		// Has no mesh but sits at X = -1000. Were it counted, the box's minimum X would fall far
		// below the expected -50.
		UStaticMeshComponent* Empty = AddMeshComponent(Actor, nullptr, FVector(-1000.0, 0.0, 0.0));
		ASSERT_NE(Empty, nullptr);

		// A child actor's mesh does not count.
		AActor* Child = World->SpawnActor<AActor>();
		AddMeshComponent(Child, Mesh, FVector(0.0, 0.0, 2000.0));
		// Attached after its mesh was placed, and keeping the world transform, so the child's cube
		// stays around Z = 2000. Including it would lift the maximum Z to 2050 instead of 50.
		Child->AttachToActor(Actor, FAttachmentTransformRules::KeepWorldTransform);

		// The library function and the mixin share one signature, so a single loop holds both to
		// the same answers.
		for (auto* Function : {&UKestruneActorFunctionLibrary::GetVisibleBoundingBox, &UGX_ActorScriptMixinLibrary::GetVisibleBoundingBox})
		{
			const FBox Both = Function(Actor);
			ASSERT_TRUE(Both.IsValid);
			// The first cube covers X -50 to 50 and the second, centred at 300, covers 250 to 350.
			// Together they give X -50 to 350, with Y and Z unchanged.
			EXPECT_TRUE(Both.Min.Equals(FVector(-50.0, -50.0, -50.0), 1e-6));
			EXPECT_TRUE(Both.Max.Equals(FVector(350.0, 50.0, 50.0), 1e-6));
		}
		Second->SetVisibility(false);
		EXPECT_TRUE(UKestruneActorFunctionLibrary::GetVisibleBoundingBox(Actor).Max.Equals(FVector(50.0, 50.0, 50.0), 1e-6));
		// Its only mesh hidden, the actor has no visible box.
		First->SetVisibility(false);
		// Callers have to test IsValid: with no visible mesh there is no meaningful box, not a
		// zero-sized one at the actor's location.
		EXPECT_FALSE(UKestruneActorFunctionLibrary::GetVisibleBoundingBox(Actor).IsValid);
		EXPECT_FALSE(UGX_ActorScriptMixinLibrary::GetVisibleBoundingBox(Actor).IsValid);
	}

	TEST(ActorLibrary, VisibleBoundingBoxCoversStaticAndSkeletalMeshesLeavingOutHiddenOnes)
	{
		ASSERT_TRUE(MeshTest::LoadProjectCollisionProfiles());
		FTestWorld World;
		AActor* Actor = World->SpawnActor<AActor>();
		UStaticMeshComponent* Static = AddMeshComponent(Actor, MakeCubeMesh(World.Get()), FVector(0.0, 0.0, 0.0));
		USkeletalMesh* Body = NewObject<USkeletalMesh>(World.Get());
		// Set by hand, so no skeleton or geometry is needed. The box starts at Z = 0 and is not
		// centred, which lets the test notice a wrong origin.
		Body->Bounds = FBox(FVector(-20.0, -20.0, 0.0), FVector(20.0, 20.0, 180.0));
		USkeletalMeshComponent* Skeletal = NewObject<USkeletalMeshComponent>(Actor);
		Skeletal->SetupAttachment(Static);
		Skeletal->SetRelativeLocation(FVector(500.0, 0.0, 0.0));
		Skeletal->RegisterComponent();
		// Without a mesh asset the skeletal component does not count.
		USkeletalMeshComponent* Bare = NewObject<USkeletalMeshComponent>(Actor);
		Bare->SetupAttachment(Static);
		// Far out at X = -3000, so counting this component would show at once in the minimum X.
		Bare->SetRelativeLocation(FVector(-3000.0, 0.0, 0.0));
		Bare->RegisterComponent();

		for (auto* Function : {&UKestruneActorFunctionLibrary::GetVisibleBoundingBox, &UGX_ActorScriptMixinLibrary::GetVisibleBoundingBox})
		{
			// Holds on both passes because the end of the loop takes the skeletal mesh away again.
			EXPECT_TRUE(Function(Actor).Max.Equals(FVector(50.0, 50.0, 50.0), 1e-6)) << "no skeletal mesh asset yet";
			Skeletal->SetSkeletalMesh(Body);
			const FBox Both = Function(Actor);
			ASSERT_TRUE(Both.IsValid);
			EXPECT_TRUE(Both.Min.Equals(FVector(-50.0, -50.0, -50.0), 1e-6)) << *Both.Min.ToString();
			// The skeletal box moved by 500 covers X 480 to 520 and Z 0 to 180. Joined with the
			// cube, X and Z of the maximum come from the skeletal mesh and Y from the cube.
			EXPECT_TRUE(Both.Max.Equals(FVector(520.0, 50.0, 180.0), 1e-6)) << *Both.Max.ToString();

			// This hides the root while the skeletal component attached to it still counts, so
			// each component is judged by its own visibility.
			Static->SetVisibility(false);
			const FBox SkeletalOnly = Function(Actor);
			EXPECT_TRUE(SkeletalOnly.Min.Equals(FVector(480.0, -20.0, 0.0), 1e-6)) << "the hidden static mesh is left out";
			EXPECT_TRUE(SkeletalOnly.Max.Equals(FVector(520.0, 20.0, 180.0), 1e-6));
			// Shown again before the skeletal mesh is hidden, so the next box comes from the
			// static mesh alone.
			Static->SetVisibility(true);
			Skeletal->SetVisibility(false);
			EXPECT_TRUE(Function(Actor).Max.Equals(FVector(50.0, 50.0, 50.0), 1e-6)) << "the hidden skeletal mesh is left out";
			// Puts visibility and the missing asset back as they were, so the second function
			// starts from the same state as the first.
			Skeletal->SetVisibility(true);
			Skeletal->SetSkeletalMesh(nullptr);
		}
	}
}
