// Materials as content (parameters with defaults, instances over parents), dynamic instances and their
// parameters, and the material slots of static meshes with the component's overrides.
#include "Engine/EngineTestHelpers.h"
#include "Engine/StaticMesh/StaticMeshTestHelpers.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Materials/Material.h"
#include "Engine/Materials/MaterialInstance.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"
#include "Engine/Materials/Texture.h"
#include "Engine/StaticMesh/StaticMeshComponent.h"
#include "Physics/Queries/CollisionProfile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
	// Writes assets as JSON files into a temporary project and loads them back by object path, so
	// the tests go through the real content loader. Write() and PathOf() must agree on folder and
	// name, as a material refers to its parent or texture by the same path a test loads it with.
	class MaterialTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UCollisionProfile::Get();
			// StaticClass() is called for the asset classes before any file is loaded, since the
			// files name their class by path in "$Class".
			for (UClass* Class : {UMaterial::StaticClass(), UMaterialInstanceConstant::StaticClass(), UMaterialInstanceDynamic::StaticClass(),
					 UTexture2D::StaticClass(), UTextureCube::StaticClass(), UStaticMesh::StaticClass()})
			{
				ASSERT_NE(Class, nullptr);
			}
			ContentLoader::InstallLoaderHooks();
			// The project is optional so that it can be made here, after the loader hooks are in
			// place, and removed in TearDown() while the fixture still exists.
			Project.emplace();
			// Loaded assets stay for the run: every test writes its own folder.
			static int Counter = 0;
			Folder = "MaterialTest" + std::to_string(Counter++);
		}
		void TearDown() override { Project.reset(); }

		void Write(const std::string& Name, const std::string& Json) const
		{
			Project->Write("Content/" + Folder + "/" + Name + ".json", Json);
		}
		// The asset name appears twice, as package and as object. In folder MaterialTest0,
		// "M_Base" gives /Game/MaterialTest0/M_Base.M_Base, which belongs to the file
		// Content/MaterialTest0/M_Base.json that Write() makes.
		FString PathOf(const std::string& Name) const { return FString(("/Game/" + Folder + "/" + Name + "." + Name).c_str()); }
		template <class T>
		T* Load(const std::string& Name, FString* OutError = nullptr) const
		{
			// Returns null on failure. OutError may be left out by callers that expect success;
			// the tests of faulty assets pass it to read the reason.
			return LoadObject<T>(nullptr, PathOf(Name), OutError);
		}

		// A base material with one parameter of each kind, and a texture.
		void WriteBase() const
		{
			// The base material refers to this texture by path, so the file must be there by the
			// time the material is loaded.
			Write("T_Bark", R"({"$Class": "/Script/Engine.Texture2D", "SizeX": 256, "SizeY": 128})");
			Write("M_Base", R"({"$Class": "/Script/Engine.Material",
  "ScalarParameters": {"Roughness": 0.5, "Metallic": 0.0},
  "VectorParameters": {"Tint": {"R": 1, "G": 0, "B": 0, "A": 1}},
  "TextureParameters": {"Albedo": ")" + std::string(PathOf("T_Bark").ToStdString()) + R"("}})");
		}

		std::optional<EngineTest::FTempProject> Project;
		std::string Folder;
	};
}

TEST_F(MaterialTest, InstancesOverrideTheirParentsAndFallBackToTheBaseDefaults)
{
	WriteBase();
	// Builds a chain of three: MI_RoughBlue over MI_Rough over M_Base. Each level sets something
	// different, Tint in the first, Roughness in the second and the defaults in the base, so a
	// value tells which level answered.
	Write("MI_Rough", R"({"$Class": "/Script/Engine.MaterialInstanceConstant", "Parent": ")" + PathOf("M_Base").ToStdString() + R"(",
  "ScalarParameterValues": [{"ParameterName": "Roughness", "ParameterValue": 0.9}]})");
	Write("MI_RoughBlue", R"({"$Class": "/Script/Engine.MaterialInstanceConstant", "Parent": ")" + PathOf("MI_Rough").ToStdString() + R"(",
  "VectorParameterValues": [{"ParameterName": "Tint", "ParameterValue": {"R": 0, "G": 0, "B": 1, "A": 1}}]})");
	// Loading the last link brings in its parents. The pointer comparisons below also show that
	// loading a path again returns the object already loaded and not a copy.
	UMaterialInstance* Blue = Load<UMaterialInstance>("MI_RoughBlue");
	ASSERT_NE(Blue, nullptr);
	UMaterial* Base = Load<UMaterial>("M_Base");
	ASSERT_NE(Base, nullptr);
	EXPECT_EQ(Blue->GetMaterial(), Base);
	EXPECT_EQ(Blue->GetBaseMaterial(), Base);
	EXPECT_EQ(Blue->GetParent(), Load<UMaterialInterface>("MI_Rough"));

	float Scalar = -1.f;
	EXPECT_TRUE(Blue->GetScalarParameterValue(FName(TEXT("Roughness")), Scalar));
	EXPECT_FLOAT_EQ(Scalar, 0.9f) << "the parent's override";
	// Scalar still holds 0.9 from the call before, so the 0 must have been written by this one. A
	// default of zero counts as found, unlike the missing Opacity.
	EXPECT_TRUE(Blue->GetScalarParameterValue(FName(TEXT("Metallic")), Scalar));
	EXPECT_FLOAT_EQ(Scalar, 0.f) << "the base default";
	EXPECT_FALSE(Blue->GetScalarParameterValue(FName(TEXT("Opacity")), Scalar)) << "a name the base does not have";
	FLinearColor Color;
	EXPECT_TRUE(Blue->GetVectorParameterValue(FName(TEXT("Tint")), Color));
	EXPECT_EQ(Color, FLinearColor(0.f, 0.f, 1.f, 1.f));
	// A parameter is looked up by name and kind together; Roughness exists, but only as a scalar.
	EXPECT_FALSE(Blue->GetVectorParameterValue(FName(TEXT("Roughness")), Color)) << "a scalar is no vector";
	UTexture* Texture = nullptr;
	// Neither instance mentions Albedo, so the search goes up two levels to the base. The width of
	// 256 shows that the path there was resolved to the loaded texture.
	EXPECT_TRUE(Blue->GetTextureParameterValue(FName(TEXT("Albedo")), Texture));
	ASSERT_NE(Texture, nullptr);
	EXPECT_TRUE(Texture->IsA<UTexture2D>());
	EXPECT_EQ(Texture->SizeX, 256);
}

TEST_F(MaterialTest, MalformedMaterialAssetsAreRefusedNamingTheFile)
{
	// Gives the instance rows a valid parent, so that MI_Unknown and MI_WrongKind fail because of
	// their parameter and not because the parent cannot be loaded.
	WriteBase();
	struct FRow
	{
		const char* Name;
		std::string Json;
		const char* Reason;
	};
	// One fault per row. The instance rows are checked against the parent's parameters: the name
	// must exist there, and with the same kind. A material in turn may not use one name for two
	// kinds, as a lookup by name would then be ambiguous.
	const FRow Rows[] = {
		{"MI_NoParent", R"({"$Class": "/Script/Engine.MaterialInstanceConstant"})", "no parent"},
		{"MI_Unknown", R"({"$Class": "/Script/Engine.MaterialInstanceConstant", "Parent": ")" + PathOf("M_Base").ToStdString() +
				R"(", "ScalarParameterValues": [{"ParameterName": "Opacity", "ParameterValue": 1}]})",
			"'Opacity'"},
		{"MI_WrongKind", R"({"$Class": "/Script/Engine.MaterialInstanceConstant", "Parent": ")" + PathOf("M_Base").ToStdString() +
				R"(", "VectorParameterValues": [{"ParameterName": "Roughness", "ParameterValue": {"R": 1, "G": 1, "B": 1, "A": 1}}]})",
			"'Roughness'"},
		{"M_TwoKinds", R"({"$Class": "/Script/Engine.Material", "ScalarParameters": {"Tint": 1}, "VectorParameters": {"Tint": {"R": 1, "G": 1, "B": 1, "A": 1}}})",
			"two kinds"},
		{"M_BadJson", R"({"$Class": "/Script/Engine.Material", "ScalarParameters": {"Tint": "red"}})", "Tint"},
	};
	for (const FRow& Row : Rows)
	{
		Write(Row.Name, Row.Json);
		FScopedLogCapture Capture(true);
		FString Error;
		// Loaded as the common base type, which fits the rows with materials as well as those with
		// instances.
		EXPECT_EQ(Load<UMaterialInterface>(Row.Name, &Error), nullptr) << Row.Name;
		EXPECT_TRUE(Error.Contains(FString(Row.Name))) << Row.Name << ": " << *Error;
		EXPECT_TRUE(Error.Contains(FString(Row.Reason))) << Row.Name << ": " << *Error;
	}
}

TEST_F(MaterialTest, DynamicInstancesSetKnownParametersAndWarnOnceAboutUnknownOnes)
{
	WriteBase();
	UMaterial* Base = Load<UMaterial>("M_Base");
	ASSERT_NE(Base, nullptr);
	// Without a parent there is nothing to take parameters from, so no instance is made.
	EXPECT_EQ(UMaterialInstanceDynamic::Create(nullptr, nullptr), nullptr);
	EngineTest::FTestWorld World;
	AActor* Owner = World->SpawnActor<AActor>();
	UMaterialInstanceDynamic* Dynamic = UMaterialInstanceDynamic::Create(Base, Owner, FName(TEXT("Tinted")));
	ASSERT_NE(Dynamic, nullptr);
	EXPECT_EQ(Dynamic->GetOuter(), Owner);
	EXPECT_EQ(Dynamic->GetFName(), FName(TEXT("Tinted")));
	EXPECT_EQ(Dynamic->GetParent(), Base);
	EXPECT_EQ(Dynamic->GetBaseMaterial(), Base);

	// Roughness is set twice on purpose: the second value replaces the first override instead of
	// adding another.
	Dynamic->SetScalarParameterValue(FName(TEXT("Roughness")), 0.25f);
	Dynamic->SetVectorParameterValue(FName(TEXT("Tint")), FLinearColor(0.f, 1.f, 0.f, 1.f));
	Dynamic->SetScalarParameterValue(FName(TEXT("Roughness")), 0.75f);
	float Scalar = 0.f;
	ASSERT_TRUE(Dynamic->GetScalarParameterValue(FName(TEXT("Roughness")), Scalar));
	EXPECT_FLOAT_EQ(Scalar, 0.75f) << "the last value set";
	EXPECT_EQ(Dynamic->ScalarParameterValues.Num(), 1) << "one override per name";
	FLinearColor Color;
	ASSERT_TRUE(Dynamic->GetVectorParameterValue(FName(TEXT("Tint")), Color));
	EXPECT_EQ(Color, FLinearColor(0.f, 1.f, 0.f, 1.f));
	// Overrides live in the dynamic instance. The base is shared by whatever else uses it and must
	// not change.
	float BaseRoughness = 0.f;
	Base->GetScalarParameterValue(FName(TEXT("Roughness")), BaseRoughness);
	EXPECT_FLOAT_EQ(BaseRoughness, 0.5f) << "the base keeps its default";
	// Counts accepted changes, not overrides: two for Roughness and one for Tint give 3, although
	// just two overrides exist.
	EXPECT_EQ(Dynamic->GetParameterChangeCount(), 3);

	{
		FScopedLogCapture Capture(true);
		Dynamic->SetScalarParameterValue(FName(TEXT("Opacity")), 1.f);
		Dynamic->SetScalarParameterValue(FName(TEXT("Opacity")), 0.5f);
		// A second instance over the same base. Its warning is held back as well, so the record of
		// names already warned about belongs to the base material and not to the instance: three
		// attempts, one warning.
		UMaterialInstanceDynamic::Create(Base, Owner)->SetScalarParameterValue(FName(TEXT("Opacity")), 0.2f);
		// A known name of the wrong kind is treated like an unknown one: it is warned about and
		// stores nothing, so the vector override of Tint stays the only one.
		Dynamic->SetVectorParameterValue(FName(TEXT("Roughness")), FLinearColor::White);
		EXPECT_EQ(Capture.Count(FName(TEXT("LogEngine")), ELogVerbosity::Warning, TEXT("'Opacity'")), 1) << "once per material and name";
		EXPECT_EQ(Capture.Count(FName(TEXT("LogEngine")), ELogVerbosity::Warning, TEXT("'Roughness'")), 1);
	}
	EXPECT_FALSE(Dynamic->GetScalarParameterValue(FName(TEXT("Opacity")), Scalar));
	EXPECT_EQ(Dynamic->ScalarParameterValues.Num(), 1) << "unknown names change nothing";
	EXPECT_EQ(Dynamic->VectorParameterValues.Num(), 1);

	// Removes the overrides but keeps the parent, so Roughness goes from 0.75 back to the base's
	// 0.5.
	Dynamic->ClearParameterValues();
	ASSERT_TRUE(Dynamic->GetScalarParameterValue(FName(TEXT("Roughness")), Scalar));
	EXPECT_FLOAT_EQ(Scalar, 0.5f) << "the parent shows through again";
}

TEST_F(MaterialTest, MeshSlotsShowTheirDefaultsUntilTheComponentOverridesThem)
{
	WriteBase();
	Write("M_Other", R"({"$Class": "/Script/Engine.Material", "ScalarParameters": {"Glow": 1}})");
	// The second slot has a name but no material. It still counts as a slot and can be found by
	// name, which lets a component fill it later.
	Write("SM_Two", R"({"$Class": "/Script/Engine.StaticMesh",
  "StaticMaterials": [{"MaterialSlotName": "Body", "MaterialInterface": ")" + PathOf("M_Base").ToStdString() + R"("},
                      {"MaterialSlotName": "Trim", "MaterialInterface": null}]})");
	UStaticMesh* Mesh = Load<UStaticMesh>("SM_Two");
	ASSERT_NE(Mesh, nullptr);
	UMaterial* Base = Load<UMaterial>("M_Base");
	UMaterial* Other = Load<UMaterial>("M_Other");
	ASSERT_EQ(Mesh->GetStaticMaterials().Num(), 2);
	EXPECT_EQ(Mesh->GetMaterial(0), Base);
	// An index past the last slot gives null, and an unknown name gives INDEX_NONE, so callers can
	// ask without checking first.
	EXPECT_EQ(Mesh->GetMaterial(5), nullptr);
	EXPECT_EQ(Mesh->GetMaterialIndex(FName(TEXT("Trim"))), 1);
	EXPECT_EQ(Mesh->GetMaterialIndex(FName(TEXT("Nope"))), INDEX_NONE);

	EngineTest::FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
	Actor->SetRootComponent(Component);
	Component->RegisterComponent();
	EXPECT_EQ(Component->GetNumMaterials(), 0);
	// The counter tells whether the component asked for its render state to be rebuilt. Setting
	// the mesh has to raise it, by an amount the test leaves open; a single material change
	// further down must raise it by exactly one.
	const int32 DirtyBefore = Component->GetRenderStateDirtyCount();
	Component->SetStaticMesh(Mesh);
	EXPECT_GT(Component->GetRenderStateDirtyCount(), DirtyBefore);
	EXPECT_EQ(Component->GetNumMaterials(), 2);
	EXPECT_EQ(Component->GetMaterial(0), Base);
	EXPECT_EQ(Component->GetMaterialSlotNames(), (TArray<FName>{FName(TEXT("Body")), FName(TEXT("Trim"))}));

	const int32 DirtyAtMesh = Component->GetRenderStateDirtyCount();
	// The override belongs to the component, and the mesh asset with its slots is left as it was.
	// That is why slot 0 can go on showing the mesh's default.
	Component->SetMaterialByName(FName(TEXT("Trim")), Other);
	EXPECT_EQ(Component->GetMaterial(1), Other);
	EXPECT_EQ(Component->GetMaterial(0), Base) << "the other slot keeps its default";
	EXPECT_EQ(Component->GetRenderStateDirtyCount(), DirtyAtMesh + 1);
	Component->SetMaterialByName(FName(TEXT("Nope")), Other);
	// A negative index is ignored like the unknown name before it. Neither call may mark the
	// render state dirty, as nothing visible has changed.
	Component->SetMaterial(-1, Other);
	EXPECT_EQ(Component->GetRenderStateDirtyCount(), DirtyAtMesh + 1) << "unknown slots change nothing";
	Component->SetMaterial(0, Other);
	EXPECT_EQ(Component->GetMaterials(), (TArray<UMaterialInterface*>{Other, Other}));
	// Drops the overrides of both slots. Slot 0 shows the mesh's default again, and slot 1 goes
	// back to null because the mesh gives it none.
	Component->EmptyOverrideMaterials();
	EXPECT_EQ(Component->GetMaterials(), (TArray<UMaterialInterface*>{Base, nullptr}));

	// Slots are found by name, so a name used twice would leave the second slot out of reach of
	// GetMaterialIndex(). The mesh is refused as a whole, with the file and the name in the error.
	Write("SM_Twice", R"({"$Class": "/Script/Engine.StaticMesh",
  "StaticMaterials": [{"MaterialSlotName": "Body"}, {"MaterialSlotName": "Body"}]})");
	FScopedLogCapture Capture(true);
	FString Error;
	EXPECT_EQ(Load<UStaticMesh>("SM_Twice", &Error), nullptr);
	EXPECT_TRUE(Error.Contains(TEXT("SM_Twice")) && Error.Contains(TEXT("'Body' is named twice"))) << *Error;
}

TEST_F(MaterialTest, ADynamicMaterialOfASlotIsMadeOnceAndReusedForItsParent)
{
	WriteBase();
	Write("M_Other", R"({"$Class": "/Script/Engine.Material", "ScalarParameters": {"Glow": 1}})");
	Write("SM_One", R"({"$Class": "/Script/Engine.StaticMesh",
  "StaticMaterials": [{"MaterialSlotName": "Body", "MaterialInterface": ")" + PathOf("M_Base").ToStdString() + R"("}]})");
	UMaterial* Base = Load<UMaterial>("M_Base");
	UMaterial* Other = Load<UMaterial>("M_Other");
	EngineTest::FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
	Actor->SetRootComponent(Component);
	// Here the mesh is set before the component is registered, the other way round from the test
	// above; slots work in both orders.
	Component->SetStaticMesh(Load<UStaticMesh>("SM_One"));
	Component->RegisterComponent();

	// With no parent given, the material the slot shows at the moment becomes the parent. The new
	// instance has the component as its outer and is put into the slot at once.
	UMaterialInstanceDynamic* First = Component->CreateDynamicMaterialInstance(0);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First->GetParent(), Base);
	EXPECT_EQ(First->GetOuter(), Component);
	EXPECT_EQ(Component->GetMaterial(0), First);
	// The slot now shows First itself. Taking that as a new parent would stack one dynamic
	// instance on another with each call, so an instance already in the slot is handed back.
	EXPECT_EQ(Component->CreateDynamicMaterialInstance(0), First) << "the slot's dynamic material is reused";
	// An explicit parent is compared with the parent of the instance in the slot, which is Base,
	// so this is a match too.
	EXPECT_EQ(Component->CreateDynamicMaterialInstance(0, Base), First) << "asked for by its parent, too";
	EXPECT_EQ(Component->CreateAndSetMaterialInstanceDynamic(0), First);

	// The parent differs, so a new instance takes the slot and First is no longer shown. Values
	// set on First would not carry over to it by way of the parent, which is now Other.
	UMaterialInstanceDynamic* Second = Component->CreateDynamicMaterialInstance(0, Other);
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second, First) << "another parent makes another instance";
	EXPECT_EQ(Second->GetParent(), Other);
	EXPECT_EQ(Component->GetMaterial(0), Second);

	// The mesh has one slot, so index 3 shows no material and there is no parent to build on; the
	// result is null, which callers must check for.
	EXPECT_EQ(Component->CreateDynamicMaterialInstance(3), nullptr) << "a slot without material has nothing to start from";
}
