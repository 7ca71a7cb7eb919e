// Character customization: the slot entries of the customization component, the option assets and
// their validation, collections gathered through the asset manager, the deform anim instance, and the
// preview actor that assembles a character from the collections in an editor world.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Core/Misc/CoreGlobals.h"
#include "Engine/Animation/AnimationAsset.h"
#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/Animation/SkeletalMeshComponent.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/AssetRegistry.h"
#include "Engine/Editor/EditorFileUtils.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Materials/Material.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationCollection.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationComponent.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationDummy.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationPreset.h"
#include "KestruneGame/Character/Customization/GX_DeformCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_ParameterCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_PostProcessAnimInstance.h"
#include "KestruneGame/Character/Customization/GX_SkeletalMeshCustomizationAsset.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "Object/Reflection/PropertyEditing.h"
#include "Object/UObject/DataValidation.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/SoftObjectPath.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using KestruneGameplayTags::TAG_Customization_Slot_Body;
using KestruneGameplayTags::TAG_Customization_Slot_Clothing;
using KestruneGameplayTags::TAG_Customization_Slot_Hair;
using KestruneGameplayTags::TAG_Customization_Slot_Hat;

namespace
{
	FName Name(const TCHAR* Text) { return FName(Text); }

	// Gives the mesh one slot whose base material declares SkinColor as white, so a test can see
	// whether a dynamic material overrides it.
	USkeletalMesh* MakeMeshWithMaterial()
	{
		USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
		FSkeletalMaterial Slot;
		UMaterial* Material = NewObject<UMaterial>();
		Material->VectorParameters.Add(FName(TEXT("SkinColor")), FLinearColor(1.f, 1.f, 1.f, 1.f));
		Slot.MaterialInterface = Material;
		Slot.MaterialSlotName = Name(TEXT("Skin"));
		Mesh->Materials.Add(Slot);
		return Mesh;
	}

	USkeletalMeshComponent* MakeComponent(AActor* Owner)
	{
		USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>(Owner);
		Component->RegisterComponent();
		return Component;
	}

	// Reads from material slot 0. Without a component or a material the result is -1 in each
	// channel, which no colour in these tests uses, so a missing value cannot pass for a real one
	// such as black.
	FLinearColor VectorParameter(const USkeletalMeshComponent* Component, const TCHAR* Parameter)
	{
		FLinearColor Value(-1.f, -1.f, -1.f, -1.f);
		if (const UMaterialInterface* Material = Component ? Component->GetMaterial(0) : nullptr)
		{
			Material->GetVectorParameterValue(FName(Parameter), Value);
		}
		return Value;
	}
}

TEST(CustomizationSlotEntry, SlotsAreMadeOnlyForValidTagsAndHandedOutAsCopies)
{
	FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	UGX_CharacterCustomizationComponent* Customization = NewObject<UGX_CharacterCustomizationComponent>(Actor);
	Customization->RegisterComponent();

	FGX_CustomizationSlotEntry Entry;
	// The marker shows what a call does to the caller's entry: it has to survive a refused call
	// and be gone after a successful one, which overwrites the entry with the new, empty slot.
	Entry.EntryParams.Add(Name(TEXT("Marker")), FLinearColor(1.f, 0.f, 0.f, 1.f));
	EXPECT_FALSE(Customization->CreateOrGetSlotEntry(FGameplayTag(), Entry));
	EXPECT_TRUE(Customization->GetCustomizationSlots().IsEmpty());
	EXPECT_EQ(Entry.EntryParams.Num(), 1) << "a refused call leaves the entry alone";

	ASSERT_TRUE(Customization->CreateOrGetSlotEntry(TAG_Customization_Slot_Hat, Entry));
	ASSERT_EQ(Customization->GetCustomizationSlots().Num(), 1);
	EXPECT_EQ(Entry.EntryComponent, nullptr);
	EXPECT_EQ(Entry.EntryMesh, nullptr);
	EXPECT_TRUE(Entry.EntryParams.IsEmpty());

	// A copy: filling it does not fill the stored slot.
	Entry.SetComponent(MakeComponent(Actor), false);
	EXPECT_EQ(Customization->FindSlotEntry(TAG_Customization_Slot_Hat)->EntryComponent, nullptr);
	FGX_CustomizationSlotEntry Again;
	ASSERT_TRUE(Customization->CreateOrGetSlotEntry(TAG_Customization_Slot_Hat, Again));
	EXPECT_EQ(Customization->GetCustomizationSlots().Num(), 1) << "the slot is found again, not added twice";
}

TEST(CustomizationSlotEntry, ParametersGoOnOneDynamicMaterialMadeOnlyWhenThereAreAny)
{
	FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	USkeletalMeshComponent* Component = MakeComponent(Actor);
	USkeletalMesh* Mesh = MakeMeshWithMaterial();

	FGX_CustomizationSlotEntry Entry;
	// The mesh is given before there is a component. The entry has to remember it and put it on
	// the component once SetComponent is called.
	Entry.UpdateMesh(Mesh);
	EXPECT_EQ(Component->GetSkeletalMeshAsset(), nullptr) << "no component yet";
	Entry.SetComponent(Component, false);
	EXPECT_EQ(Component->GetSkeletalMeshAsset(), Mesh);
	// An empty map must not create a dynamic material, so slot 0 still shows the mesh's own
	// material.
	Entry.UpdateParams(TMap<FName, FLinearColor>());
	EXPECT_EQ(Entry.GetDynamicMaterial(), nullptr) << "no parameters, no dynamic material";
	EXPECT_EQ(Cast<UMaterialInstanceDynamic>(Component->GetMaterial(0)), nullptr);

	TMap<FName, FLinearColor> Params;
	Params.Add(Name(TEXT("SkinColor")), FLinearColor(0.5f, 0.4f, 0.3f, 1.f));
	Entry.UpdateParams(Params);
	// The pointer is kept to tell reuse from replacement: after the second colour and a further
	// apply, the same object must still be in place with the new value.
	UMaterialInstanceDynamic* Material = Entry.GetDynamicMaterial();
	ASSERT_NE(Material, nullptr);
	EXPECT_EQ(Component->GetMaterial(0), Material);
	EXPECT_EQ(VectorParameter(Component, TEXT("SkinColor")), FLinearColor(0.5f, 0.4f, 0.3f, 1.f));

	// Applying again reuses the material while it lives.
	Params.Add(Name(TEXT("SkinColor")), FLinearColor(0.1f, 0.2f, 0.3f, 1.f));
	Entry.UpdateParams(Params);
	Entry.ApplyCustomizationToMesh();
	EXPECT_EQ(Entry.GetDynamicMaterial(), Material);
	EXPECT_EQ(VectorParameter(Component, TEXT("SkinColor")), FLinearColor(0.1f, 0.2f, 0.3f, 1.f));

	// A null or destroyed mesh is ignored.
	USkeletalMesh* Gone = MakeMeshWithMaterial();
	// The pointer is still non-null after this, so a plain null check would let the dead mesh
	// through. Both calls below must leave the earlier mesh in the entry.
	Gone->MarkAsGarbage();
	Entry.UpdateMesh(Gone);
	Entry.UpdateMesh(nullptr);
	EXPECT_EQ(Entry.EntryMesh, Mesh);
}

TEST(CustomizationSlotEntry, CleaningUpDestroysOnlyTheComponentsTheSlotsOwn)
{
	FTestWorld World;
	AActor* Actor = World->SpawnActor<AActor>();
	UGX_CharacterCustomizationComponent* Customization = NewObject<UGX_CharacterCustomizationComponent>(Actor);
	Customization->RegisterComponent();
	// Borrowed and Owned are made alike. Only the flag given to SetComponent decides which of them
	// the clean-up may destroy.
	USkeletalMeshComponent* Borrowed = MakeComponent(Actor);
	USkeletalMeshComponent* Owned = MakeComponent(Actor);
	USkeletalMesh* Mesh = MakeMeshWithMaterial();
	TMap<FName, FLinearColor> Params;
	Params.Add(Name(TEXT("SkinColor")), FLinearColor(1.f, 1.f, 1.f, 1.f));

	FGX_CustomizationSlotEntry Unused;
	ASSERT_TRUE(Customization->CreateOrGetSlotEntry(TAG_Customization_Slot_Body, Unused));
	ASSERT_TRUE(Customization->CreateOrGetSlotEntry(TAG_Customization_Slot_Hat, Unused));
	// The pointers are taken after both slots exist, because adding to a map can move its entries
	// and leave an earlier pointer dangling.
	FGX_CustomizationSlotEntry* Body = Customization->FindSlotEntry(TAG_Customization_Slot_Body);
	FGX_CustomizationSlotEntry* Hat = Customization->FindSlotEntry(TAG_Customization_Slot_Hat);
	// The body gets its mesh and parameters first and its component last, the hat has no
	// parameters at all, so the clean-up is tried on both a full and a partly filled slot.
	Body->UpdateMesh(Mesh);
	Body->UpdateParams(Params);
	Body->SetComponent(Borrowed, false);
	Hat->UpdateMesh(Mesh);
	Hat->SetComponent(Owned, true);

	Customization->CleanupAllSlots();
	EXPECT_TRUE(IsValid(Borrowed)) << "a component the slot does not own stays alive";
	// Either state counts as destroyed: the object is no longer valid, or it is still valid but
	// already being destroyed.
	EXPECT_FALSE(IsValid(Owned) && !Owned->IsBeingDestroyed()) << "an owned component is destroyed";
	ASSERT_EQ(Customization->GetCustomizationSlots().Num(), 2) << "the slots stay, empty";
	for (const auto& Pair : Customization->GetCustomizationSlots())
	{
		EXPECT_EQ(Pair.Value.EntryComponent, nullptr);
		EXPECT_EQ(Pair.Value.EntryMesh, nullptr);
		EXPECT_TRUE(Pair.Value.EntryParams.IsEmpty());
		EXPECT_EQ(Pair.Value.GetDynamicMaterial(), nullptr);
	}
	// Hat can still be read because the clean-up empties the entries without removing them, as the
	// count of 2 above confirms.
	EXPECT_TRUE(Hat->OwnsComponentLifetime()) << "the lifetime flag keeps its value";
}

TEST(CustomizationDeform, ApplyingADeformReplacesTheMorphTargetsAndNullOnlyClearsThem)
{
	UGX_PostProcessAnimInstance* Instance = NewObject<UGX_PostProcessAnimInstance>();
	// A morph target from before the deform. If applying merely added to the old ones, there would
	// be two curves below instead of one.
	Instance->SetMorphTarget(Name(TEXT("Old")), 1.f);
	UGX_DeformCustomizationAsset* Deform = NewObject<UGX_DeformCustomizationAsset>();
	Deform->JawWidth = FTransform(FRotator::ZeroRotator, FVector::ZeroVector, FVector(1.2, 1.0, 1.0));
	Deform->MorphTargetValues.Add(Name(TEXT("CheekPuff")), 0.4f);

	Instance->ApplyDeformAsset(Deform);
	EXPECT_EQ(Instance->GetMorphTargetCurves().Num(), 1);
	EXPECT_FLOAT_EQ(Instance->GetMorphTarget(Name(TEXT("CheekPuff"))), 0.4f);
	EXPECT_TRUE(Instance->JawWidth.Equals(Deform->JawWidth));

	Instance->ApplyDeformAsset(nullptr);
	EXPECT_TRUE(Instance->GetMorphTargetCurves().IsEmpty());
	EXPECT_TRUE(Instance->JawWidth.Equals(Deform->JawWidth)) << "null keeps the jaw width";
}

namespace
{
	// Content of one test below /Game/Characters/Customization (the folder the asset manager scans for
	// both customization types), removed again at the end so that later engines do not see it.
	class FCustomizationContent
	{
	public:
		FCustomizationContent()
		{
			// The counter runs on for the whole program, so a later test never reuses the folder
			// or the asset paths of an earlier one. The first content gets Test0, the next Test1.
			static std::atomic<int> Counter{0};
			Folder = "Characters/Customization/Test" + std::to_string(Counter++);
		}
		~FCustomizationContent()
		{
			// Errors are swallowed because this runs in a destructor, where a thrown exception
			// would end the program.
			std::error_code Ignored;
			std::filesystem::remove_all(std::filesystem::path(std::string(*CoreFrameworkTest::ProjectDir())) / "Content" / Folder, Ignored);
		}

		// Gives the full object path, package first and object name after the dot. In folder
		// Test0, Path("SK_Hat") is "/Game/Characters/Customization/Test0/SK_Hat.SK_Hat".
		std::string Path(const std::string& Name) const { return "/Game/" + Folder + "/" + Name + "." + Name; }
		// The file lands where Path() points, with /Game standing for the project's Content
		// folder. Name "Tall" in Test0 becomes Content/Characters/Customization/Test0/Tall.json.
		void Write(const std::string& Name, const std::string& Json) const
		{
			CoreFrameworkTest::WriteProjectFile(FString(("Content/" + Folder + "/" + Name + ".json").c_str()), FString(Json.c_str()));
		}
		void Remove(const std::string& Name) const
		{
			std::filesystem::remove(std::filesystem::path(std::string(*CoreFrameworkTest::ProjectDir())) / "Content" / Folder / (Name + ".json"));
		}
		// Writes two assets: a material M_<Name> with a mid-grey BaseColor, and a mesh SK_<Name>
		// using it. Extra is spliced in ahead of "Materials", so it must hold complete JSON
		// members and end with a comma.
		void WriteMesh(const std::string& Name, const std::string& Extra = "") const
		{
			Write("M_" + Name, R"({"$Class": "/Script/Engine.Material", "VectorParameters": {"BaseColor": {"R": 0.5, "G": 0.5, "B": 0.5, "A": 1}},
				"ScalarParameters": {"Roughness": 0.5}})");
			Write("SK_" + Name, R"({"$Class": "/Script/Engine.SkeletalMesh", )" + Extra + R"("Materials": [{"MaterialSlotName": "Main", "MaterialInterface": ")" +
				Path("M_" + Name) + R"("}]})");
		}
		// An option of Class (without its script path) for the slots, showing the mesh SK_<Mesh> when given.
		void WriteOption(const std::string& Name, const std::string& Class, const std::string& Slots, const std::string& Mesh = "",
			const std::string& Extra = "") const
		{
			// Slots goes between the brackets as it is, so it must be quoted tag names separated
			// by commas. An empty string gives an empty list, an option without slots.
			std::string Json = R"({"$Class": "/Script/KestruneGame.)" + Class + R"(", "AllowedSlots": [)" + Slots + "]";
			if (!Mesh.empty())
			{
				Json += R"(, "SkeletalMesh": ")" + Path("SK_" + Mesh) + R"(")";
			}
			// Here Extra comes last and so has to begin with a comma, the opposite of what
			// WriteMesh expects.
			Json += Extra + "}";
			Write(Name, Json);
		}
		// Null when nothing loads from the path and also when the loaded object is not a T, since
		// the cast then fails.
		template <class T>
		T* Load(const std::string& Name) const
		{
			return Cast<T>(FSoftObjectPath(FString(Path(Name).c_str())).TryLoad());
		}

		std::string Folder;
	};

	// The quotes are part of these strings, so they can be placed directly into a JSON list or
	// used as a JSON key value.
	const std::string BodySlot = "\"Customization.Slot.Body\"";
	const std::string ClothingSlot = "\"Customization.Slot.Clothing\"";
	const std::string HatSlot = "\"Customization.Slot.Hat\"";
	const std::string HairSlot = "\"Customization.Slot.Hair\"";

	// Names joined with commas, for readable comparisons.
	std::string Joined(const TArray<FName>& List)
	{
		std::string Out;
		for (const FName& Item : List)
		{
			Out += (Out.empty() ? "" : ",") + std::string(*Item.ToString());
		}
		return Out;
	}
}

namespace
{
	// The three maps as text, in map order: "kind slot: id=path" per entry.
	std::string Describe(const UGX_CharacterCustomizationCollection& Collection)
	{
		std::string Out;
		// Writes the map key and the EntryId separately, so a mismatch between them would show. An
		// option Tall in the hat slot gives "mesh Customization.Slot.Hat: Tall=Tall@" followed by
		// its object path. Deforms have no slot in their prefix because their map is keyed by name
		// alone.
		const auto Entries = [&Out](const std::string& Prefix, const TMap<FName, FGX_CharacterCustomizationCollectionEntry>& Map)
		{
			for (const auto& Pair : Map)
			{
				Out += Prefix + ": " + std::string(*Pair.Key.ToString()) + "=" + std::string(*Pair.Value.EntryId.ToString()) + "@" +
					std::string(*Pair.Value.EntryAsset.ToSoftObjectPath().ToString()) + "\n";
			}
		};
		for (const auto& Pair : Collection.CustomizationMeshAssets)
		{
			Entries("mesh " + std::string(*Pair.Key.ToString()), Pair.Value.Map);
		}
		for (const auto& Pair : Collection.CustomizationParameterAssets)
		{
			Entries("parameter " + std::string(*Pair.Key.ToString()), Pair.Value.Map);
		}
		Entries("deform", Collection.CustomizationDeformAssets);
		return Out;
	}
}

TEST(CustomizationCollection, GatheringIndexesEveryOptionByKindSlotAndName)
{
	// Declared before the engine and therefore destroyed after it, so the files are still there
	// while the engine shuts down.
	FCustomizationContent Content;
	Content.WriteMesh("Hat");
	Content.WriteMesh("Body");
	// Two slots in one option: it must be listed under both and be found through either.
	Content.WriteOption("Tall", "GX_ClothingPieceCustomizationAsset", HatSlot + ", " + ClothingSlot, "Hat");
	Content.WriteOption("Stout", "GX_CharacterMeshCustomizationAsset", BodySlot, "Body");
	Content.WriteOption("Ruddy", "GX_ParameterCustomizationAsset", BodySlot, "",
		R"(, "VectorParameters": {"BaseColor": {"R": 0.9, "G": 0.3, "B": 0.2, "A": 1}})");
	Content.WriteOption("Grin", "GX_DeformCustomizationAsset", HairSlot, "", R"(, "MorphTargetValues": {"Smile": 0.7})");
	// Has a mesh but an empty slot list, so gathering finds no slot map to put it in.
	Content.WriteOption("Nowhere", "GX_HairStyleCustomizationAsset", "", "Hat");
	// Started once the files are written, because its asset manager has to find them before
	// gathering asks for them.
	CoreFrameworkTest::FRunningEngine Engine;

	UGX_CharacterCustomizationCollection* Collection = NewObject<UGX_CharacterCustomizationCollection>();
	EXPECT_EQ(Collection->GetPrimaryAssetId().PrimaryAssetType, FPrimaryAssetType(FName(TEXT("CustomizationCollection"))));
	Collection->GatherAllCustomizationAssets();

	EXPECT_EQ(Joined(Collection->GetAllNamesForMeshSlot(TAG_Customization_Slot_Hat)), "Tall");
	EXPECT_EQ(Joined(Collection->GetAllNamesForMeshSlot(TAG_Customization_Slot_Clothing)), "Tall") << "listed under both slots";
	EXPECT_EQ(Joined(Collection->GetAllNamesForMeshSlot(TAG_Customization_Slot_Body)), "Stout");
	EXPECT_TRUE(Collection->GetAllNamesForMeshSlot(TAG_Customization_Slot_Hair).IsEmpty()) << "an option without slots is listed nowhere";
	EXPECT_EQ(Joined(Collection->GetAllNamesForParameterSlot(TAG_Customization_Slot_Body)), "Ruddy");
	EXPECT_EQ(Joined(Collection->GetAllNamesForDeforms()), "Grin");
	EXPECT_TRUE(Collection->GetAllNamesForMeshSlot(FGameplayTag()).IsEmpty());

	UGX_SkeletalMeshCustomizationAsset* Tall = Collection->GetCustomizationMeshAsset(Name(TEXT("Tall")), TAG_Customization_Slot_Clothing);
	ASSERT_NE(Tall, nullptr);
	EXPECT_EQ(Tall->GetPrimaryAssetId(), FPrimaryAssetId(FPrimaryAssetType(FName(TEXT("CustomizationAsset"))), Name(TEXT("Tall"))));
	ASSERT_NE(Tall->LoadSkeletalMesh(), nullptr);
	UGX_DeformCustomizationAsset* Grin = Collection->GetCustomizationDeformAsset(Name(TEXT("Grin")));
	ASSERT_NE(Grin, nullptr) << "a deform is found whatever its slots";
	EXPECT_FLOAT_EQ(Grin->MorphTargetValues.FindRef(Name(TEXT("Smile"))), 0.7f);
	EXPECT_NE(Collection->GetCustomizationParameterAsset(Name(TEXT("Ruddy")), TAG_Customization_Slot_Body), nullptr);

	struct FMiss
	{
		const char* Label;
		const UObject* Result;
	};
	// Each row departs from a lookup that works by one detail. Ruddy, for instance, does exist for
	// the body slot, but in the parameter map, so asking for it as a mesh must answer null.
	const FMiss Misses[] = {
		{"a None name", Collection->GetCustomizationMeshAsset(NAME_None, TAG_Customization_Slot_Hat)},
		{"an invalid slot", Collection->GetCustomizationMeshAsset(Name(TEXT("Tall")), FGameplayTag())},
		{"another slot's option", Collection->GetCustomizationMeshAsset(Name(TEXT("Tall")), TAG_Customization_Slot_Body)},
		{"a parameter asked for as a mesh", Collection->GetCustomizationMeshAsset(Name(TEXT("Ruddy")), TAG_Customization_Slot_Body)},
		{"an unknown deform", Collection->GetCustomizationDeformAsset(Name(TEXT("Frown")))},
	};
	for (const FMiss& Miss : Misses)
	{
		EXPECT_EQ(Miss.Result, nullptr) << Miss.Label;
	}

	// An entry that points at an option of the wrong class answers null and is reported.
	FGX_CharacterCustomizationCollectionEntry Stale;
	Stale.EntryId = Name(TEXT("Ruddy"));
	// The asset itself exists and loads; only its class is wrong for the mesh map. Gathering would
	// not produce this entry, so it is put into the map by hand next to Stout.
	Stale.EntryAsset = Content.Load<UGX_BaseCustomizationAsset>("Ruddy");
	Collection->CustomizationMeshAssets.FindOrAdd(TAG_Customization_Slot_Body).Map.Add(Stale.EntryId, Stale);
	EXPECT_EQ(Collection->GetCustomizationMeshAsset(Name(TEXT("Ruddy")), TAG_Customization_Slot_Body), nullptr);
	FDataValidationContext Validation;
	EXPECT_EQ(Collection->IsDataValid(Validation), EDataValidationResult::Valid) << "a stale entry does not cost the collection";
	// The collection still counts as valid, so the warning is the only sign of the stale entry. It
	// has to name that entry, as the next check shows.
	ASSERT_EQ(Validation.GetWarnings().Num(), 1);
	EXPECT_NE(Validation.GetWarnings()[0].ToString().Find(TEXT("Ruddy")), INDEX_NONE) << *Validation.GetWarnings()[0].ToString();

	// Gathering again gives the same maps, the stale entry gone.
	Collection->GatherAllCustomizationAssets();
	// The text follows map order, so comparing two gatherings checks the order of the entries as
	// well as their content.
	const std::string First = Describe(*Collection);
	Collection->GatherAllCustomizationAssets();
	EXPECT_EQ(Describe(*Collection), First);
	// The search includes the word "mesh" because Ruddy rightly stays listed under the same slot
	// as a parameter.
	EXPECT_EQ(First.find("mesh Customization.Slot.Body: Ruddy"), std::string::npos) << First;
}

TEST(CustomizationCollection, RegatheringDropsDeletedOptions)
{
	FCustomizationContent Content;
	Content.WriteMesh("Cap");
	Content.WriteOption("Beret", "GX_ClothingPieceCustomizationAsset", HatSlot, "Cap");
	Content.WriteOption("Fez", "GX_ClothingPieceCustomizationAsset", HatSlot, "Cap");
	UGX_CharacterCustomizationCollection* Collection = NewObject<UGX_CharacterCustomizationCollection>();
	{
		// The braces end this engine before the file is removed, so the second gathering works
		// with a newly started asset manager.
		CoreFrameworkTest::FRunningEngine Engine;
		Collection->GatherAllCustomizationAssets();
		EXPECT_EQ(Joined(Collection->GetAllNamesForMeshSlot(TAG_Customization_Slot_Hat)), "Beret,Fez");
	}
	// The option is deleted; the next editor session's asset manager no longer lists it.
	Content.Remove("Fez");
	CoreFrameworkTest::FRunningEngine Engine;
	// The collection still holds both hats from the first gathering. It has to drop Fez here, so
	// gathering must replace the maps and not just add to them.
	Collection->GatherAllCustomizationAssets();
	EXPECT_EQ(Joined(Collection->GetAllNamesForMeshSlot(TAG_Customization_Slot_Hat)), "Beret");
	EXPECT_EQ(Collection->GetCustomizationMeshAsset(Name(TEXT("Fez")), TAG_Customization_Slot_Hat), nullptr);
}

// Four options claim to be hair styles but only one can be used. The others each fail in their own
// way, and the log must say which asset failed and for what reason.
TEST(CustomizationCollection, BrokenOptionsAreRefusedWithAClearErrorAndLeftOut)
{
	FCustomizationContent Content;
	Content.WriteMesh("Good");
	// Despite being a real asset that loads, this is a material. It gives a different failure from
	// SK_Nothing, for which no file is written.
	Content.Write("SM_NotSkeletal", R"({"$Class": "/Script/Engine.Material"})");
	Content.WriteOption("Fine", "GX_HairStyleCustomizationAsset", HairSlot, "Good");
	// A slot outside the slot tree, a mesh that does not exist, a mesh that is no skeletal mesh.
	UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Customization.Colour.Red")));
	// The tag has just been registered, so it is a known, valid tag. The refusal is therefore
	// about its place outside "Customization.Slot" and not about an unknown name.
	Content.WriteOption("OffTree", "GX_HairStyleCustomizationAsset", "\"Customization.Colour.Red\"", "Good");
	Content.Write("Missing", R"({"$Class": "/Script/KestruneGame.GX_HairStyleCustomizationAsset", "AllowedSlots": [)" + HairSlot +
		R"(], "SkeletalMesh": ")" + Content.Path("SK_Nothing") + R"("})");
	// Written out by hand because WriteOption would put "SK_" before the mesh name and could not
	// point at the "SM_" file.
	Content.Write("WrongKind", R"({"$Class": "/Script/KestruneGame.GX_HairStyleCustomizationAsset", "AllowedSlots": [)" + HairSlot +
		R"(], "SkeletalMesh": ")" + Content.Path("SM_NotSkeletal") + R"("})");
	CoreFrameworkTest::FRunningEngine Engine;

	// Opened after the engine has started, so the messages checked below come from the gathering.
	FScopedLogCapture Log(false);
	UGX_CharacterCustomizationCollection* Collection = NewObject<UGX_CharacterCustomizationCollection>();
	Collection->GatherAllCustomizationAssets();
	EXPECT_EQ(Joined(Collection->GetAllNamesForMeshSlot(TAG_Customization_Slot_Hair)), "Fine");
	EXPECT_TRUE(Collection->GetAllNamesForMeshSlot(FGameplayTag::RequestGameplayTag(FName(TEXT("Customization.Colour.Red")))).IsEmpty());
	for (const TCHAR* Expected : {TEXT("\"Customization.Colour.Red\", which is not a \"Customization.Slot\" tag"),
			 TEXT("Missing: SkeletalMesh"), TEXT("WrongKind: SkeletalMesh")})
	{
		EXPECT_TRUE(Log.Contains(Expected)) << Expected << "\n" << *Log.ToString();
	}

	// The validation an asset made in memory gets.
	UGX_HairStyleCustomizationAsset* Hair = NewObject<UGX_HairStyleCustomizationAsset>();
	FDataValidationContext Empty;
	EXPECT_EQ(Hair->IsDataValid(Empty), EDataValidationResult::Valid);
	EXPECT_EQ(Empty.GetWarnings().Num(), 1) << "an option without a mesh shows nothing";
	// A registered tag, but a slot and not a character type. This counts as an error and makes the
	// asset invalid, whereas the missing mesh above only gave a warning.
	Hair->AllowedCharacterTypes.AddTag(TAG_Customization_Slot_Hair);
	FDataValidationContext WrongType;
	EXPECT_EQ(Hair->IsDataValid(WrongType), EDataValidationResult::Invalid);
	EXPECT_EQ(WrongType.GetNumErrors(), 1);
}

namespace
{
	// An editor world with the engine's asset manager, content for two collections, and a dummy.
	class CustomizationDummyTest : public ::testing::Test
	{
	protected:
		// The steps build on each other: the files come first so that the engine finds them, and
		// the editor flag is set before the editor world is made. Engine and world are optionals
		// so that they can start here, after the files, and not during member initialisation.
		CustomizationDummyTest()
		{
			// The body carries what later tests rely on: the socket hats attach to, the CheekPuff
			// morph target, and the post-process class that receives a deform. The text ends with
			// a comma, as WriteMesh requires.
			Content.WriteMesh("Body", R"("Sockets": [{"SocketName": "headSocket", "RelativeLocation": {"X": 0, "Y": 0, "Z": 90}}],
				"MorphTargets": ["CheekPuff"], "PostProcessAnimBlueprint": "/Script/KestruneGame.GX_PostProcessAnimInstance", )");
			Content.WriteMesh("Tunic");
			Content.WriteMesh("HatA");
			Content.WriteMesh("HatB");
			Content.WriteMesh("Braids");
			Content.WriteOption("Body", "GX_CharacterMeshCustomizationAsset", BodySlot, "Body");
			Content.WriteOption("Tunic", "GX_ClothingPieceCustomizationAsset", ClothingSlot, "Tunic");
			// One parameter option for two slots, and so listed for both clothing and hats. Its
			// green differs from the grey of the mesh materials, which makes it visible when it
			// has been applied.
			Content.WriteOption("Moss", "GX_ParameterCustomizationAsset", ClothingSlot + ", " + HatSlot, "",
				R"(, "VectorParameters": {"BaseColor": {"R": 0.2, "G": 0.5, "B": 0.1, "A": 1}}, "ScalarParameters": {"Roughness": 0.9})");
			Content.WriteOption("Skin", "GX_ParameterCustomizationAsset", BodySlot, "", R"(, "VectorParameters": {"BaseColor": {"R": 1, "G": 0.8, "B": 0.7, "A": 1}})");
			Content.WriteOption("Braids", "GX_HairStyleCustomizationAsset", HairSlot, "Braids");
			// Has no slots at all, because deforms are looked up by name alone.
			Content.WriteOption("Round", "GX_DeformCustomizationAsset", "", "", R"(, "MorphTargetValues": {"CheekPuff": 0.5})");
			// The same hat name in two collections, each with its own asset; a hat of the wrong class.
			Content.WriteOption("PointyA", "GX_ClothingPieceCustomizationAsset", HatSlot, "HatA");
			Content.WriteOption("PointyB", "GX_ClothingPieceCustomizationAsset", HatSlot, "HatB");
			Content.WriteOption("HairAsHat", "GX_HairStyleCustomizationAsset", HatSlot, "Braids");
			// Each mesh entry is {id, asset, slot}. The id Pointy leads to PointyA here and to
			// PointyB in CC_B, so a test can tell which collection answered by the mesh that
			// appears.
			WriteCollection("CC_A", {{"Body", "Body", BodySlot}, {"Tunic", "Tunic", ClothingSlot}, {"Pointy", "PointyA", HatSlot},
										{"HairAsHat", "HairAsHat", HatSlot}, {"Braids", "Braids", HairSlot}},
				{{"Moss", "Moss", ClothingSlot}, {"Moss", "Moss", HatSlot}, {"Skin", "Skin", BodySlot}}, {"Round"});
			WriteCollection("CC_B", {{"Pointy", "PointyB", HatSlot}}, {}, {});
			Engine.emplace();
			GIsEditor = true;
			World.emplace(EWorldType::Editor);
		}
		// Undone in reverse order: the world goes while the engine is still running, then the
		// flag, then the engine. Content is a member, so its files are removed only after this
		// body has finished.
		~CustomizationDummyTest() override
		{
			World.reset();
			GIsEditor = false;
			Engine.reset();
		}

		// Id is the name shown in the option lists, Asset the file it leads to, and Slot a tag
		// name with its quotes included, as in the constants above.
		struct FEntry
		{
			std::string Id;
			std::string Asset;
			std::string Slot;
		};
		// A collection as gathering would store it (written by hand, so two can list one name).
		void WriteCollection(const std::string& Name, const std::vector<FEntry>& Meshes, const std::vector<FEntry>& Parameters,
			const std::vector<std::string>& Deforms)
		{
			// Turns a flat list into the JSON of a map keyed by slot, which is an array of Key and
			// Value objects, while the inner map keyed by name is a plain object. In CC_A both
			// Pointy and HairAsHat end up in the one map whose key is the hat slot.
			const auto SlotMaps = [this](const std::vector<FEntry>& Entries)
			{
				// One map per slot, the slots in the order they first appear.
				std::vector<std::pair<std::string, std::string>> Slots;
				for (const FEntry& Entry : Entries)
				{
					// A linear search over a vector keeps the slots in the order of first use,
					// where a sorted map would rearrange them.
					auto Found = std::find_if(Slots.begin(), Slots.end(), [&Entry](const auto& Slot) { return Slot.first == Entry.Slot; });
					if (Found == Slots.end())
					{
						Slots.emplace_back(Entry.Slot, "");
						// Adding to the vector may have moved its elements and made the old
						// iterator invalid, so it is taken again from the end.
						Found = Slots.end() - 1;
					}
					Found->second += std::string(Found->second.empty() ? "" : ", ") + "\"" + Entry.Id + R"(": {"EntryId": ")" + Entry.Id +
						R"(", "EntryAsset": ")" + Content.Path(Entry.Asset) + R"("})";
				}
				std::string Json = "[";
				for (size_t Index = 0; Index < Slots.size(); ++Index)
				{
					Json += std::string(Index ? ", " : "") + R"({"Key": )" + Slots[Index].first + R"(, "Value": {"Map": {)" + Slots[Index].second + "}}}";
				}
				return Json + "]";
			};
			// Deforms need no grouping: one object keyed by name, in which the id and the asset
			// name are the same.
			std::string DeformJson = "{";
			for (size_t Index = 0; Index < Deforms.size(); ++Index)
			{
				DeformJson += std::string(Index ? ", " : "") + "\"" + Deforms[Index] + R"(": {"EntryId": ")" + Deforms[Index] +
					R"(", "EntryAsset": ")" + Content.Path(Deforms[Index]) + R"("})";
			}
			DeformJson += "}";
			Content.Write(Name, R"({"$Class": "/Script/KestruneGame.GX_CharacterCustomizationCollection", "CustomizationMeshAssets": )" +
				SlotMaps(Meshes) + R"(, "CustomizationParameterAssets": )" + SlotMaps(Parameters) + R"(, "CustomizationDeformAssets": )" +
				DeformJson + "}");
		}

		AGX_CharacterCustomizationDummy* SpawnDummy() { return (*World)->SpawnActor<AGX_CharacterCustomizationDummy>(); }
		// Sets a name property as the details panel does: the value, then the change notice.
		static void Edit(AGX_CharacterCustomizationDummy* Dummy, FName AGX_CharacterCustomizationDummy::*Member, const TCHAR* Property,
			const TCHAR* Value)
		{
			// A null Value selects None. The assignment alone does not rebuild the dummy; the
			// notice that follows does, which is why the tests that only set fields call
			// RefreshDummy() themselves.
			Dummy->*Member = Value ? FName(Value) : NAME_None;
			ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Dummy, FName(Property)));
		}
		// Finds the generated component showing SK_<Mesh>, or null. The first condition matters
		// when the asset cannot be loaded: without it, a component that has no mesh would equal
		// the null result and be returned.
		USkeletalMeshComponent* GeneratedWithMesh(const AGX_CharacterCustomizationDummy* Dummy, const std::string& Mesh) const
		{
			for (USkeletalMeshComponent* Component : Dummy->GetGeneratedSkeletalMeshes())
			{
				if (Component->GetSkeletalMeshAsset() && Component->GetSkeletalMeshAsset() == Content.Load<USkeletalMesh>("SK_" + Mesh))
				{
					return Component;
				}
			}
			return nullptr;
		}

		FCustomizationContent Content;
		std::optional<CoreFrameworkTest::FRunningEngine> Engine;
		std::optional<FTestWorld> World;
	};
}

// Checks the names offered for each property. They come from both collections, and None is the
// first choice even where no collection has anything to offer, as with the hair parameters.
TEST_F(CustomizationDummyTest, OptionListsStartWithNoneAndShowEveryCollectionsNames)
{
	AGX_CharacterCustomizationDummy* Dummy = SpawnDummy();
	ASSERT_NE(Dummy, nullptr);
	EXPECT_EQ(AGX_CharacterCustomizationDummy::GetCustomizationCollections().Num(), 2);
	// CC_A is written with Pointy before HairAsHat, yet HairAsHat is expected first, so the order
	// within a collection is by name and not by place in the file.
	EXPECT_EQ(Joined(Dummy->GetHatNames()), "None,HairAsHat,Pointy,Pointy") << "the first collection's names, then the second's: duplicates are kept";
	EXPECT_EQ(Joined(Dummy->GetCharacterMeshNames()), "None,Body");
	EXPECT_EQ(Joined(Dummy->GetClothingParameterNames()), "None,Moss");
	EXPECT_EQ(Joined(Dummy->GetHatParameterNames()), "None,Moss");
	EXPECT_EQ(Joined(Dummy->GetCharacterMeshDeformNames()), "None,Round");
	EXPECT_EQ(Joined(Dummy->GetHairParameterNames()), "None");
	EXPECT_EQ(Dummy->GetMainMeshComponent()->GetAttachParent(), Dummy->GetRootComponent());
	EXPECT_EQ(Dummy->GetMainMeshComponent()->GetFName(), FName(TEXT("MainMeshComponent")));
	EXPECT_EQ(Dummy->GetCustomizationComponent()->GetFName(), FName(TEXT("CustomizationComponent")));
}

// Follows one dummy through a series of edits. Each edit rebuilds the character, so the checks
// cover both what a build produces and whether the build before it was cleared away.
TEST_F(CustomizationDummyTest, ARebuildAssemblesTheCharacterAndLeavesNothingBehind)
{
	AGX_CharacterCustomizationDummy* Dummy = SpawnDummy();
	Edit(Dummy, &AGX_CharacterCustomizationDummy::CharacterMesh, TEXT("CharacterMesh"), TEXT("Body"));
	USkeletalMeshComponent* Main = Dummy->GetMainMeshComponent();
	// Loading the path again gives the object already in memory, so comparing pointers is enough.
	EXPECT_EQ(Main->GetSkeletalMeshAsset(), Content.Load<USkeletalMesh>("SK_Body"));
	Edit(Dummy, &AGX_CharacterCustomizationDummy::CharacterMeshParameters, TEXT("CharacterMeshParameters"), TEXT("Skin"));
	EXPECT_EQ(VectorParameter(Main, TEXT("BaseColor")), FLinearColor(1.f, 0.8f, 0.7f, 1.f));

	// Clothing None: no clothing component, and its parameters have nothing to go on.
	Edit(Dummy, &AGX_CharacterCustomizationDummy::ClothingParameters, TEXT("ClothingParameters"), TEXT("Moss"));
	EXPECT_TRUE(Dummy->GetGeneratedSkeletalMeshes().IsEmpty());

	Edit(Dummy, &AGX_CharacterCustomizationDummy::Clothing, TEXT("Clothing"), TEXT("Tunic"));
	Edit(Dummy, &AGX_CharacterCustomizationDummy::Hat, TEXT("Hat"), TEXT("Pointy"));
	Edit(Dummy, &AGX_CharacterCustomizationDummy::Hair, TEXT("Hair"), TEXT("Braids"));
	// The last three edits built one, two and then three components. Had the earlier builds
	// stayed, there would be six by now.
	ASSERT_EQ(Dummy->GetGeneratedSkeletalMeshes().Num(), 3);
	USkeletalMeshComponent* Tunic = GeneratedWithMesh(Dummy, "Tunic");
	USkeletalMeshComponent* Hat = GeneratedWithMesh(Dummy, "HatA");
	ASSERT_TRUE(Tunic && Hat) << "the first collection's hat of that name is used";
	EXPECT_EQ(GeneratedWithMesh(Dummy, "HatB"), nullptr);
	EXPECT_EQ(Hat->GetAttachParent(), Main);
	// The hat hangs on the socket that the fixture gave the body mesh. The tunic uses no socket
	// and instead follows the pose of the main mesh, so it bends with the body.
	EXPECT_EQ(Hat->GetAttachSocketName(), FName(TEXT("headSocket")));
	EXPECT_EQ(Tunic->GetAttachSocketName(), NAME_None);
	EXPECT_EQ(Tunic->GetLeaderPoseComponent(), Main);
	// Moss was chosen while there was no clothing and had no effect then. The choice was kept and
	// applies now that the tunic exists.
	EXPECT_EQ(VectorParameter(Tunic, TEXT("BaseColor")), FLinearColor(0.2f, 0.5f, 0.1f, 1.f));
	// The expected grey is the BaseColor that WriteMesh puts into each material.
	EXPECT_EQ(VectorParameter(GeneratedWithMesh(Dummy, "Braids"), TEXT("BaseColor")), FLinearColor(0.5f, 0.5f, 0.5f, 1.f))
		<< "hair without parameters keeps its material";

	// A wrong class for the slot leaves the hat out; rebuilding never piles components up.
	const TArray<USkeletalMeshComponent*> Before = Dummy->GetGeneratedSkeletalMeshes();
	Edit(Dummy, &AGX_CharacterCustomizationDummy::Hat, TEXT("Hat"), TEXT("HairAsHat"));
	// The edit has already rebuilt the dummy, so this is a second build with the same choices. Two
	// components must remain, the tunic and the braids, because a hair style is not accepted as a
	// hat.
	Dummy->RefreshDummy();
	EXPECT_EQ(Dummy->GetGeneratedSkeletalMeshes().Num(), 2);
	for (USkeletalMeshComponent* Old : Before)
	{
		EXPECT_TRUE(Old->IsBeingDestroyed() || !IsValid(Old)) << "the previous build's components are destroyed";
	}
	TArray<USkeletalMeshComponent*> Attached;
	// Counts what the actor itself holds, and not just the dummy's own list. A component dropped
	// from that list but left on the actor would make this more than three.
	Dummy->GetComponents(Attached);
	EXPECT_EQ(Attached.Num(), 1 + 2) << "the main mesh and the two generated ones";

	// A body name that matches nothing keeps the body as it was.
	Edit(Dummy, &AGX_CharacterCustomizationDummy::CharacterMesh, TEXT("CharacterMesh"), TEXT("Nobody"));
	EXPECT_EQ(Main->GetSkeletalMeshAsset(), Content.Load<USkeletalMesh>("SK_Body"));
}

// The dummy has to notice changes made to the option assets themselves. This checks that it reacts
// to the options it currently uses, and to no others.
TEST_F(CustomizationDummyTest, EditingAUsedOptionRebuildsAndAnUnusedOneDoesNot)
{
	AGX_CharacterCustomizationDummy* Dummy = SpawnDummy();
	// The fields are set without notices, so the single RefreshDummy() below builds the whole
	// selection in one go.
	Dummy->CharacterMesh = Name(TEXT("Body"));
	Dummy->CharacterMeshParameters = Name(TEXT("Skin"));
	Dummy->Clothing = Name(TEXT("Tunic"));
	Dummy->ClothingParameters = Name(TEXT("Moss"));
	Dummy->RefreshDummy();
	UGX_ParameterCustomizationAsset* Moss = Content.Load<UGX_ParameterCustomizationAsset>("Moss");
	UGX_SkeletalMeshCustomizationAsset* Braids = Content.Load<UGX_SkeletalMeshCustomizationAsset>("Braids");
	ASSERT_TRUE(Moss && Braids);
	EXPECT_TRUE(Dummy->GetUsedAssets().Contains(Moss));
	EXPECT_FALSE(Dummy->GetUsedAssets().Contains(Braids));
	// Every rebuild gives the body a new dynamic material: the sign that a rebuild ran.
	const auto BodyMaterial = [Dummy]() { return Dummy->GetMainMeshComponent()->GetMaterial(0); };
	const UMaterialInterface* Built = BodyMaterial();
	ASSERT_NE(Cast<UMaterialInstanceDynamic>(Built), nullptr);

	// An unused option is edited: nothing is rebuilt.
	ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Braids, FName(TEXT("ReleasableState"))));
	// Same pointer, so no rebuild took place. A rebuild would have given the body a new dynamic
	// material.
	EXPECT_EQ(BodyMaterial(), Built);

	// The used one: the dummy is rebuilt with the new colour.
	const FLinearColor Before = Moss->VectorParameters.FindRef(Name(TEXT("BaseColor")));
	Moss->VectorParameters.Add(Name(TEXT("BaseColor")), FLinearColor(0.9f, 0.1f, 0.1f, 1.f));
	// The notice is sent to the asset and not to the dummy, so the dummy can only learn of the
	// change through the asset.
	ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Moss, FName(TEXT("VectorParameters"))));
	// The edited option colours only the clothing, yet the body's material is new too: a change to
	// one used option rebuilds the whole character.
	EXPECT_NE(BodyMaterial(), Built);
	USkeletalMeshComponent* Rebuilt = GeneratedWithMesh(Dummy, "Tunic");
	ASSERT_NE(Rebuilt, nullptr);
	EXPECT_EQ(VectorParameter(Rebuilt, TEXT("BaseColor")), FLinearColor(0.9f, 0.1f, 0.1f, 1.f));
	// Puts the old colour back in the loaded asset. No notice is sent, so this does not start
	// another rebuild.
	Moss->VectorParameters.Add(Name(TEXT("BaseColor")), Before);

	// Once the dummy no longer uses it, its edits leave the dummy alone.
	Dummy->Clothing = NAME_None;
	Dummy->RefreshDummy();
	EXPECT_FALSE(Dummy->GetUsedAssets().Contains(Moss));
	// The refresh has just made a new body material, so the comparison needs a fresh starting
	// pointer; Built is out of date.
	const UMaterialInterface* Now = BodyMaterial();
	// Announces a change directly on the asset. With the clothing set to None, Moss is no longer
	// used and the body material must stay the same.
	Moss->OnAssetUpdated();
	EXPECT_EQ(BodyMaterial(), Now);
}

// Switches one dummy from a single looping animation to blueprint mode and then to blueprint mode
// with a class. The post-process instance is checked alongside, since it carries the deform
// independently of the main animation.
TEST_F(CustomizationDummyTest, AnimationModesAndTheDeform)
{
	AGX_CharacterCustomizationDummy* Dummy = SpawnDummy();
	Dummy->CharacterMesh = Name(TEXT("Body"));
	Dummy->CharacterMeshDeform = Name(TEXT("Round"));
	UAnimSequence* Walk = NewObject<UAnimSequence>();
	Dummy->AnimationToPlay = Walk;
	Dummy->AnimationMode = EAnimationMode::AnimationSingleNode;
	// The notice names just one property, but the mesh, deform and animation set above take effect
	// with it, because the whole dummy is rebuilt.
	ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Dummy, FName(TEXT("AnimationMode"))));
	USkeletalMeshComponent* Main = Dummy->GetMainMeshComponent();
	EXPECT_EQ(Main->GetAnimationMode(), EAnimationMode::AnimationSingleNode);
	ASSERT_NE(Main->GetSingleNodeInstance(), nullptr);
	EXPECT_EQ(Main->GetSingleNodeInstance()->GetAnimationAsset(), Walk);
	EXPECT_TRUE(Main->GetSingleNodeInstance()->IsPlaying());
	EXPECT_TRUE(Main->GetSingleNodeInstance()->IsLooping());
	// The test has not touched ShouldAnimateInEditor, so this shows its default. Further down it
	// is set to false and the flag on the mesh follows.
	EXPECT_TRUE(Main->GetUpdateAnimationInEditor());

	// This instance comes from the PostProcessAnimBlueprint entry of the body mesh, so it exists
	// even though the main mesh plays a single animation. The 0.5 below is the value written for
	// Round.
	const UGX_PostProcessAnimInstance* PostProcess = Cast<UGX_PostProcessAnimInstance>(Main->GetPostProcessInstance());
	ASSERT_NE(PostProcess, nullptr);
	EXPECT_FLOAT_EQ(PostProcess->GetMorphTarget(Name(TEXT("CheekPuff"))), 0.5f);

	// Back to the animation blueprint with no class: no anim instance class; no deform clears the morphs.
	Dummy->AnimationMode = EAnimationMode::AnimationBlueprint;
	Dummy->ShouldAnimateInEditor = false;
	Dummy->CharacterMeshDeform = NAME_None;
	ASSERT_TRUE(PropertyEditing::NotifyPropertyChanged(Dummy, FName(TEXT("AnimationMode"))));
	EXPECT_EQ(Main->GetAnimationMode(), EAnimationMode::AnimationBlueprint);
	// No AnimBlueprintClass has been chosen yet. The single-node instance from before must still
	// go, which leaves the mesh without a main instance.
	EXPECT_EQ(Main->AnimClass.Get(), nullptr);
	EXPECT_EQ(Main->GetAnimInstance(), nullptr);
	EXPECT_FALSE(Main->GetUpdateAnimationInEditor());
	// Fetched again because the rebuild may have replaced the instance, in which case the earlier
	// pointer would show old values.
	PostProcess = Cast<UGX_PostProcessAnimInstance>(Main->GetPostProcessInstance());
	ASSERT_NE(PostProcess, nullptr);
	EXPECT_TRUE(PostProcess->GetMorphTargetCurves().IsEmpty());

	// The class serves here as an ordinary anim class for the main mesh. The check therefore reads
	// GetAnimInstance() and not the post-process instance.
	Dummy->AnimBlueprintClass = UGX_PostProcessAnimInstance::StaticClass();
	Dummy->RefreshDummy();
	EXPECT_NE(Cast<UGX_PostProcessAnimInstance>(Main->GetAnimInstance()), nullptr);
}

// Covers two separate things: the rebuild once the asset registry reports its files loaded, and
// what SaveToAsset() does with and without a preset.
TEST_F(CustomizationDummyTest, TheAssetRegistryScanAndTheSavePrompt)
{
	AGX_CharacterCustomizationDummy* Dummy = SpawnDummy();
	Dummy->Clothing = Name(TEXT("Tunic"));
	EXPECT_TRUE(Dummy->GetGeneratedSkeletalMeshes().IsEmpty()) << "not rebuilt by a plain assignment";
	IAssetRegistry::Get().BroadcastFilesLoaded();
	EXPECT_TRUE(Dummy->GetGeneratedSkeletalMeshes().IsEmpty()) << "the rebuild waits for the next tick";
	// The coming engine frames, in which the editor world ticks too.
	for (int32 Frame = 0; Frame < 2 && Dummy->GetGeneratedSkeletalMeshes().IsEmpty(); ++Frame)
	{
		// Engine and world each tick once per pass, and the loop stops as soon as a component
		// appears. If two passes are not enough, the count below fails.
		Engine->Tick();
		World->Tick();
	}
	EXPECT_EQ(Dummy->GetGeneratedSkeletalMeshes().Num(), 1);
	// The registry is shared by the whole program, so the state left by the broadcast is reset for
	// the tests that follow.
	IAssetRegistry::Get().ResetForTests();

	// Prompts are recorded in a global list. It is emptied here so that the counts below start
	// from zero, and again at the end for later tests.
	FEditorFileUtils::ClearRecordedPrompts();
	Dummy->SaveToAsset();
	EXPECT_TRUE(FEditorFileUtils::GetRecordedPrompts().IsEmpty()) << "no preset, no prompt";
	// The preset gets a package of its own, so the dirty mark and the package named in the prompt
	// can both be traced to it.
	UGX_CharacterCustomizationPreset* Preset =
		NewObject<UGX_CharacterCustomizationPreset>(CreatePackage(TEXT("/Game/Characters/Customization/Presets/PR_Test")), FName(TEXT("PR_Test")));
	Dummy->CustomizationData = Preset;
	Dummy->SaveToAsset();
	// Saving to the asset marks the package as changed and opens the prompt for it; the test never
	// writes a preset file.
	EXPECT_TRUE(Preset->GetPackage()->IsDirty());
	ASSERT_EQ(FEditorFileUtils::GetRecordedPrompts().Num(), 1);
	const FEditorFileUtils::FSavePrompt& Prompt = FEditorFileUtils::GetRecordedPrompts()[0];
	EXPECT_EQ(Prompt.Packages, TArray<UPackage*>({Preset->GetPackage()}));
	EXPECT_EQ(Prompt.Title.ToString(), FString(TEXT("Save Content")));
	EXPECT_EQ(Prompt.Message.ToString(), FString(TEXT("Select Content to Save")));
	EXPECT_EQ(Preset->MainClothing, nullptr) << "the selection is not written into the preset";
	FEditorFileUtils::ClearRecordedPrompts();
}

// Runs the project's real customization content inside the scratch project. The shipped collection
// is compared with a fresh gathering, so an option added or removed without gathering again makes
// this fail.
TEST(CustomizationContent, TheShippedGnomeCollectionIsWhatGatheringGivesAndEveryOptionLoads)
{
	namespace fs = std::filesystem;
	const fs::path Target = fs::path(std::string(*CoreFrameworkTest::ProjectDir())) / "Content" / "Characters" / "Customization";
	const fs::path Source = fs::path(KESTRUNE_PROJECT_DIR) / "Content" / "Characters" / "Customization";
	const std::vector<std::string> Folders = {"Meshes", "Options", "Collections"};
	for (const std::string& Folder : Folders)
	{
		// Files already in the target are overwritten, so remains of an earlier copy cannot stand
		// in for the current content.
		fs::copy(Source / Folder, Target / Folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
	}
	{
		// The inner scope shuts this engine down before the copied files are deleted at the end.
		CoreFrameworkTest::FRunningEngine Engine;
		FScopedLogCapture Log(false);
		const TArray<UGX_CharacterCustomizationCollection*> Collections = AGX_CharacterCustomizationDummy::GetCustomizationCollections();
		// Exactly one is expected because the generated content of the other tests is removed when
		// they finish. The indexing below relies on it.
		ASSERT_EQ(Collections.Num(), 1) << *Log.ToString();
		const UGX_CharacterCustomizationCollection* Shipped = Collections[0];
		FDataValidationContext Validation;
		EXPECT_EQ(Shipped->IsDataValid(Validation), EDataValidationResult::Valid);
		// Reading the first warning is fine here, because GoogleTest evaluates the streamed
		// message only when the check fails, and then there is at least one.
		EXPECT_TRUE(Validation.GetWarnings().IsEmpty()) << *Validation.GetWarnings()[0].ToString();

		UGX_CharacterCustomizationCollection* Fresh = NewObject<UGX_CharacterCustomizationCollection>();
		Fresh->GatherAllCustomizationAssets();
		// The stored maps and the gathered ones may list the same entries in a different order, so
		// the lines are sorted before they are compared.
		const auto SortedLines = [](const std::string& Text)
		{
			std::vector<std::string> Lines;
			size_t Start = 0;
			// Takes the text up to each line break, so a last line without one would be lost;
			// Describe() ends each entry with a break. For example "b\na\n" gives b and a, which
			// are then sorted to a and b.
			for (size_t End = Text.find('\n'); End != std::string::npos; Start = End + 1, End = Text.find('\n', Start))
			{
				Lines.push_back(Text.substr(Start, End - Start));
			}
			std::sort(Lines.begin(), Lines.end());
			return Lines;
		};
		EXPECT_EQ(SortedLines(Describe(*Shipped)), SortedLines(Describe(*Fresh)));

		// A body, clothing, a hat and hair for the gnome, each showing a mesh that loads.
		for (const FGameplayTag& Slot : {TAG_Customization_Slot_Body.GetTag(), TAG_Customization_Slot_Clothing.GetTag(),
				 TAG_Customization_Slot_Hat.GetTag(), TAG_Customization_Slot_Hair.GetTag()})
		{
			const TArray<FName> Options = Shipped->GetAllNamesForMeshSlot(Slot);
			// This has to stop the test when it fails, since the next line reads the first option
			// of the list.
			ASSERT_FALSE(Options.IsEmpty()) << *Slot.ToString();
			const UGX_SkeletalMeshCustomizationAsset* Option = Shipped->GetCustomizationMeshAsset(Options[0], Slot);
			ASSERT_NE(Option, nullptr) << *Slot.ToString();
			EXPECT_NE(Option->LoadSkeletalMesh(), nullptr) << *Slot.ToString();
			EXPECT_FALSE(Shipped->GetAllNamesForParameterSlot(Slot).IsEmpty()) << *Slot.ToString();
		}
		EXPECT_FALSE(Shipped->GetAllNamesForDeforms().IsEmpty());
		// Narrowed to errors that mention Customization, so an unrelated engine error does not
		// fail the test.
		EXPECT_EQ(Log.Count(NAME_None, ELogVerbosity::Error, TEXT("Customization")), 0) << *Log.ToString();
	}
	// The copies must not outlive the test: a later engine would scan them as well, and the dummy
	// tests, for instance, expect exactly two collections.
	for (const std::string& Folder : Folders)
	{
		fs::remove_all(Target / Folder);
	}
}
