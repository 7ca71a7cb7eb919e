/*
 * Builds the preview character by name lookup and rebuilds it from scratch on each change.
 * Registration, property edits, duplication, asset updates and the end of the registry scan all
 * lead to UpdateDummy, which first undoes the previous build and then assembles body, pieces,
 * animation and deform. Each successful lookup binds the actor to the option it found and records
 * that option in UsedAssets, and cleanup walks the same list to unbind. The main mesh component
 * survives rebuilds, while the generated pieces are destroyed and created anew.
 */
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationDummy.h"

#include "Engine/Animation/AnimationAsset.h"
#include "Engine/Animation/SkeletalMesh.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/AssetRegistry.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Editor/EditorFileUtils.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationCollection.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationComponent.h"
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationPreset.h"
#include "KestruneGame/Character/Customization/GX_DeformCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_ParameterCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_PostProcessAnimInstance.h"
#include "KestruneGame/Character/Customization/GX_SkeletalMeshCustomizationAsset.h"
#include "KestruneGame/GameplayTags/KestruneNativeGameplayTags.h"
#include "Engine/Materials/MaterialInstanceDynamic.h"
#include "Object/UObject/Package.h"

// Shared flags for the properties a user picks on a placed dummy; they are editable on instances
// but not on the class template.
#define KESTRUNE_DUMMY_NAME(Member) KPROPERTY(Member, CPF_Edit | CPF_DisableEditOnTemplate | CPF_BlueprintVisible)

// UsedAssets is transient because it mirrors delegate bindings that exist only in memory; the next
// rebuild fills it again.
KCLASS_DEFINE(AGX_CharacterCustomizationDummy,
	KESTRUNE_DUMMY_NAME(CustomizationData),
	KESTRUNE_DUMMY_NAME(CharacterMesh),
	KESTRUNE_DUMMY_NAME(CharacterMeshParameters),
	KESTRUNE_DUMMY_NAME(CharacterMeshDeform),
	KESTRUNE_DUMMY_NAME(Clothing),
	KESTRUNE_DUMMY_NAME(ClothingParameters),
	KESTRUNE_DUMMY_NAME(Hat),
	KESTRUNE_DUMMY_NAME(HatParameters),
	KESTRUNE_DUMMY_NAME(Hair),
	KESTRUNE_DUMMY_NAME(HairParameters),
	KESTRUNE_DUMMY_NAME(AnimationMode),
	KESTRUNE_DUMMY_NAME(AnimationToPlay),
	KESTRUNE_DUMMY_NAME(AnimBlueprintClass),
	KESTRUNE_DUMMY_NAME(ShouldAnimateInEditor),
	KPROPERTY(MainMeshComponent, CPF_Edit | CPF_DisableEditOnTemplate),
	KPROPERTY(GeneratedSkeletalMeshes, CPF_Edit | CPF_DisableEditOnTemplate),
	KPROPERTY(CustomizationComponent, CPF_Edit | CPF_DisableEditOnTemplate),
	KPROPERTY(UsedAssets, CPF_EditorOnly | CPF_Transient))

#undef KESTRUNE_DUMMY_NAME

namespace
{
	using KestruneGameplayTags::TAG_Customization_Slot_Body;
	using KestruneGameplayTags::TAG_Customization_Slot_Clothing;
	using KestruneGameplayTags::TAG_Customization_Slot_Hair;
	using KestruneGameplayTags::TAG_Customization_Slot_Hat;

	// Runs one name query over the collections and joins the answers. With two collections
	// answering A, B and B, the result is None, A, B, B. The leading None lets a user clear a
	// choice, since GetCustomizationAsset answers null for it.
	TArray<FName> GatherNames(const TFunction<TArray<FName>(const UGX_CharacterCustomizationCollection&)>& NamesOf)
	{
		TArray<FName> Names;
		Names.Add(NAME_None);
		for (const UGX_CharacterCustomizationCollection* Collection : AGX_CharacterCustomizationDummy::GetCustomizationCollections())
		{
			Names.Append(NamesOf(*Collection));
		}
		return Names;
	}

	TArray<FName> MeshNames(const FGameplayTag& Slot)
	{
		// Capturing Slot by reference is sound here because GatherNames calls the function before
		// it returns and does not keep it.
		return GatherNames([&Slot](const UGX_CharacterCustomizationCollection& Collection) { return Collection.GetAllNamesForMeshSlot(Slot); });
	}

	TArray<FName> ParameterNames(const FGameplayTag& Slot)
	{
		return GatherNames([&Slot](const UGX_CharacterCustomizationCollection& Collection) { return Collection.GetAllNamesForParameterSlot(Slot); });
	}
}

AGX_CharacterCustomizationDummy::AGX_CharacterCustomizationDummy()
{
	// The plain scene root gives generated pieces something to attach to even when the main mesh
	// component is not valid.
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(FName(TEXT("RootComponent")));
	SetRootComponent(Root);
	MainMeshComponent = CreateDefaultSubobject<USkeletalMeshComponent>(FName(TEXT("MainMeshComponent")));
	MainMeshComponent->SetupAttachment(Root);
	CustomizationComponent = CreateDefaultSubobject<UGX_CharacterCustomizationComponent>(FName(TEXT("CustomizationComponent")));
}

TArray<FName> AGX_CharacterCustomizationDummy::GetCharacterMeshNames() const { return MeshNames(TAG_Customization_Slot_Body); }
TArray<FName> AGX_CharacterCustomizationDummy::GetCharacterMeshParameterNames() const { return ParameterNames(TAG_Customization_Slot_Body); }
TArray<FName> AGX_CharacterCustomizationDummy::GetClothingNames() const { return MeshNames(TAG_Customization_Slot_Clothing); }
TArray<FName> AGX_CharacterCustomizationDummy::GetClothingParameterNames() const { return ParameterNames(TAG_Customization_Slot_Clothing); }
TArray<FName> AGX_CharacterCustomizationDummy::GetHatNames() const { return MeshNames(TAG_Customization_Slot_Hat); }
TArray<FName> AGX_CharacterCustomizationDummy::GetHatParameterNames() const { return ParameterNames(TAG_Customization_Slot_Hat); }
TArray<FName> AGX_CharacterCustomizationDummy::GetHairNames() const { return MeshNames(TAG_Customization_Slot_Hair); }
TArray<FName> AGX_CharacterCustomizationDummy::GetHairParameterNames() const { return ParameterNames(TAG_Customization_Slot_Hair); }

TArray<FName> AGX_CharacterCustomizationDummy::GetCharacterMeshDeformNames() const
{
	return GatherNames([](const UGX_CharacterCustomizationCollection& Collection) { return Collection.GetAllNamesForDeforms(); });
}

TArray<UGX_CharacterCustomizationCollection*> AGX_CharacterCustomizationDummy::GetCustomizationCollections()
{
	TArray<UGX_CharacterCustomizationCollection*> Collections;
	UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
	TArray<FPrimaryAssetId> Ids;
	// Before the asset manager exists, or when it knows no collection, the list is empty, so name
	// lists hold only None and lookups find nothing.
	if (AssetManager == nullptr || !AssetManager->GetPrimaryAssetIdList(UGX_CharacterCustomizationCollection::GetCustomizationCollectionType(), Ids))
	{
		return Collections;
	}
	for (const FPrimaryAssetId& Id : Ids)
	{
		const FSoftObjectPath Path = AssetManager->GetPrimaryAssetPath(Id);
		// Loads on the spot. A null path, a failed load or an object of another class ends up as
		// null and is skipped, so callers can dereference each returned pointer.
		UGX_CharacterCustomizationCollection* Collection = Path.IsNull() ? nullptr : Cast<UGX_CharacterCustomizationCollection>(Path.TryLoad());
		if (IsValid(Collection))
		{
			Collections.Add(Collection);
		}
	}
	return Collections;
}

TArray<UGX_BaseCustomizationAsset*> AGX_CharacterCustomizationDummy::GetUsedAssets() const
{
	TArray<UGX_BaseCustomizationAsset*> Assets;
	for (const TWeakObjectPtr<UGX_BaseCustomizationAsset>& Used : UsedAssets)
	{
		// The list holds weak pointers, so an asset that has since been destroyed is left out of
		// the answer.
		if (UGX_BaseCustomizationAsset* Asset = Used.Get())
		{
			Assets.Add(Asset);
		}
	}
	return Assets;
}

UGX_BaseCustomizationAsset* AGX_CharacterCustomizationDummy::GetCustomizationAsset(FName Name, FGameplayTag Slot, EGX_CustomizationAssetType AssetType)
{
	if (Name.IsNone())
	{
		return nullptr;
	}
	// Collections are tried in order and the first valid match wins. If two collections both offer
	// the name for the slot, the later one is not consulted.
	UGX_BaseCustomizationAsset* Found = nullptr;
	for (const UGX_CharacterCustomizationCollection* Collection : GetCustomizationCollections())
	{
		switch (AssetType)
		{
		case EGX_CustomizationAssetType::Mesh:
			Found = Collection->GetCustomizationMeshAsset(Name, Slot);
			break;
		case EGX_CustomizationAssetType::Parameter:
			Found = Collection->GetCustomizationParameterAsset(Name, Slot);
			break;
		case EGX_CustomizationAssetType::Deform:
			Found = Collection->GetCustomizationDeformAsset(Name);
			break;
		}
		if (IsValid(Found))
		{
			break;
		}
		// Drops a non-null but invalid result; otherwise one from the last collection would pass
		// the null check below and be bound and returned.
		Found = nullptr;
	}
	if (Found != nullptr)
	{
		// Binding happens before the caller checks the option's class, so an option that is then
		// rejected still triggers a rebuild when it is edited.
		Found->GetOnAssetUpdated().AddUObject(this, &AGX_CharacterCustomizationDummy::RefreshDummy);
		const TWeakObjectPtr<UGX_BaseCustomizationAsset> Weak(Found);
		// One entry per asset is enough, because CleanupDummy unbinds with RemoveAll, which drops
		// all of this actor's bindings on that asset.
		if (!UsedAssets.Contains(Weak))
		{
			UsedAssets.Add(Weak);
		}
	}
	return Found;
}

void AGX_CharacterCustomizationDummy::UpdateDummy()
{
	// Must come before the lookups: it destroys the old pieces and unbinds the old assets. Run
	// later, it would undo the bindings just made; left out, pieces would pile up with each
	// rebuild.
	CleanupDummy();

	UGX_CharacterMeshCustomizationAsset* Body =
		Cast<UGX_CharacterMeshCustomizationAsset>(GetCustomizationAsset(CharacterMesh, TAG_Customization_Slot_Body, EGX_CustomizationAssetType::Mesh));
	// The cast above also rejects a mesh option that is listed under the body slot but is not a
	// character mesh option.
	if (IsValid(Body) && IsValid(MainMeshComponent))
	{
		MainMeshComponent->SetSkeletalMesh(Body->LoadSkeletalMesh(), false);
	}
	if (IsValid(MainMeshComponent))
	{
		// The main mesh outlives rebuilds, so the dynamic material of the previous build would
		// still be set on it. Clearing the overrides first means that going back to no parameter
		// option shows the mesh's own materials again.
		MainMeshComponent->EmptyOverrideMaterials();
	}
	ApplyParametersToMesh(MainMeshComponent, Cast<UGX_ParameterCustomizationAsset>(GetCustomizationAsset(CharacterMeshParameters,
		TAG_Customization_Slot_Body, EGX_CustomizationAssetType::Parameter)));

	// One row per optional piece: the chosen names, the slot to search, the class the option must
	// have and the socket on the main mesh. A new kind of piece needs a row here.
	struct FPiece
	{
		FName Option;
		FName Parameters;
		FGameplayTag Slot;
		UClass* Kind;
		FName Socket;
	};
	const FPiece Pieces[] = {
		{Clothing, ClothingParameters, TAG_Customization_Slot_Clothing, UGX_ClothingPieceCustomizationAsset::StaticClass(), NAME_None},
		{Hat, HatParameters, TAG_Customization_Slot_Hat, UGX_ClothingPieceCustomizationAsset::StaticClass(), FName(TEXT("headSocket"))},
		{Hair, HairParameters, TAG_Customization_Slot_Hair, UGX_HairStyleCustomizationAsset::StaticClass(), NAME_None},
	};
	for (const FPiece& Piece : Pieces)
	{
		// IsA accepts subclasses of Kind. A clothing option listed under the hair slot, for
		// example, is found but fails the check, so no component is made for it.
		UGX_BaseCustomizationAsset* Option = GetCustomizationAsset(Piece.Option, Piece.Slot, EGX_CustomizationAssetType::Mesh);
		USkeletalMeshComponent* Generated =
			Option && Option->IsA(Piece.Kind) ? AddGeneratedMesh(Cast<UGX_SkeletalMeshCustomizationAsset>(Option), Piece.Socket) : nullptr;
		// Without a piece the parameter option is not even looked up, so it is not bound either.
		if (Generated != nullptr)
		{
			ApplyParametersToMesh(Generated,
				Cast<UGX_ParameterCustomizationAsset>(GetCustomizationAsset(Piece.Parameters, Piece.Slot, EGX_CustomizationAssetType::Parameter)));
		}
	}

	// Runs last, so that the animation settings and the deform are applied to the body mesh chosen
	// above.
	UpdateDummyAnimation();
}

// Creates the component, gives it its mesh, registers it, and only then ties it to the main mesh.
USkeletalMeshComponent* AGX_CharacterCustomizationDummy::AddGeneratedMesh(const UGX_SkeletalMeshCustomizationAsset* Option, FName Socket)
{
	if (!IsValid(Option))
	{
		return nullptr;
	}
	USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>(this);
	if (Component == nullptr)
	{
		return nullptr;
	}
	// This first attachment is the one that stays when there is no valid main mesh; otherwise the
	// attachment below replaces it.
	Component->AttachToComponent(GetRootComponent(), FAttachmentTransformRules::SnapToTargetIncludingScale);
	Component->SetSkeletalMesh(Option->LoadSkeletalMesh(), true);
	Component->RegisterComponent();
	// CleanupDummy finds the pieces to destroy through this array, so a component left out of it
	// would outlive the next rebuild.
	GeneratedSkeletalMeshes.Add(Component);
	if (IsValid(MainMeshComponent))
	{
		// With NAME_None the piece attaches to the main mesh component itself; the hat passes
		// headSocket and follows that socket.
		Component->AttachToComponent(MainMeshComponent, FAttachmentTransformRules::SnapToTargetIncludingScale, Socket);
		Component->SetLeaderPoseComponent(MainMeshComponent);
	}
	return Component;
}

void AGX_CharacterCustomizationDummy::ApplyParametersToMesh(USkeletalMeshComponent* Mesh, const UGX_ParameterCustomizationAsset* ParameterAsset)
{
	if (!IsValid(Mesh) || !IsValid(ParameterAsset))
	{
		return;
	}
	// Only material index 0 receives parameters. The values go into a dynamic instance made for
	// this component, so the shared material asset is not changed. Without a parameter asset the
	// method has already returned, and no instance is created.
	UMaterialInstanceDynamic* Material = Mesh->CreateDynamicMaterialInstance(0);
	if (!IsValid(Material))
	{
		return;
	}
	for (const auto& Pair : ParameterAsset->ScalarParameters)
	{
		Material->SetScalarParameterValue(Pair.Key, Pair.Value);
	}
	for (const auto& Pair : ParameterAsset->VectorParameters)
	{
		Material->SetVectorParameterValue(Pair.Key, Pair.Value);
	}
}

void AGX_CharacterCustomizationDummy::UpdateDummyAnimation()
{
	// This guard also covers UpdateDummyDeform, which uses MainMeshComponent without a check of
	// its own; call that method only from behind such a test.
	if (!IsValid(MainMeshComponent))
	{
		return;
	}
	MainMeshComponent->SetAnimationMode(AnimationMode, false);
	if (AnimationMode == EAnimationMode::AnimationBlueprint)
	{
		UClass* AnimClass = AnimBlueprintClass.Get();
		// A class that does not derive from UAnimInstance is replaced by null, which clears the
		// instance class instead of keeping the former one.
		MainMeshComponent->SetAnimInstanceClass(AnimClass && AnimClass->IsChildOf(UAnimInstance::StaticClass()) ? AnimClass : nullptr);
	}
	else if (AnimationMode == EAnimationMode::AnimationSingleNode)
	{
		MainMeshComponent->PlayAnimation(AnimationToPlay, true);
	}
	MainMeshComponent->SetUpdateAnimationInEditor(ShouldAnimateInEditor);
	UpdateDummyDeform();
}

void AGX_CharacterCustomizationDummy::UpdateDummyDeform()
{
	// The tag is empty because deforms are looked up by name alone. The lookup comes before the
	// instance check, so the option is bound even when the mesh has no matching post-process
	// instance.
	UGX_DeformCustomizationAsset* Deform =
		Cast<UGX_DeformCustomizationAsset>(GetCustomizationAsset(CharacterMeshDeform, FGameplayTag(), EGX_CustomizationAssetType::Deform));
	UGX_PostProcessAnimInstance* PostProcess = Cast<UGX_PostProcessAnimInstance>(MainMeshComponent->GetPostProcessInstance());
	if (IsValid(PostProcess))
	{
		// Deform is null when no name is chosen or none matches, and that null is passed on as
		// well.
		PostProcess->ApplyDeformAsset(Deform);
	}
}

void AGX_CharacterCustomizationDummy::CleanupDummy()
{
	// Components may already have been destroyed elsewhere, so each is checked before it is
	// destroyed; the array is emptied afterwards to drop the stale pointers.
	for (USkeletalMeshComponent* Component : GeneratedSkeletalMeshes)
	{
		if (IsValid(Component))
		{
			Component->DestroyComponent();
		}
	}
	GeneratedSkeletalMeshes.Empty();
	for (const TWeakObjectPtr<UGX_BaseCustomizationAsset>& Used : UsedAssets)
	{
		if (UGX_BaseCustomizationAsset* Asset = Used.Get())
		{
			// Unbinding has to happen while UsedAssets is still filled, since it is the only
			// record of which assets hold a binding to this actor.
			Asset->GetOnAssetUpdated().RemoveAll(this);
		}
	}
	UsedAssets.Empty();
}

void AGX_CharacterCustomizationDummy::SaveToAsset()
{
	// Without a preset there is no package to save, and the call does nothing.
	UPackage* Package = IsValid(CustomizationData) ? CustomizationData->GetPackage() : nullptr;
	if (!IsValid(Package))
	{
		return;
	}
	Package->SetDirtyFlag(true);
	TArray<UPackage*> Packages;
	Packages.Add(Package);
	FEditorFileUtils::PromptForCheckoutAndSave(Packages, false, true, NSLOCTEXT("PackagesDialogModule", "PackagesDialogTitle", "Save Content"),
		NSLOCTEXT("PackagesDialogModule", "PackagesDialogMessage", "Select Content to Save"));
}

void AGX_CharacterCustomizationDummy::PostRegisterAllComponents()
{
	Super::PostRegisterAllComponents();
	// Components can be registered more than once in an actor's life. The flag keeps one registry
	// binding, where repeated ones would each schedule a rebuild when the scan ends.
	if (!bBoundToAssetRegistry)
	{
		IAssetRegistry::Get().OnFilesLoaded().AddUObject(this, &AGX_CharacterCustomizationDummy::OnAssetRegistryFilesLoaded);
		bBoundToAssetRegistry = true;
	}
	UpdateDummy();
}

void AGX_CharacterCustomizationDummy::OnAssetRegistryFilesLoaded()
{
	if (UWorld* World = GetWorld())
	{
		// The rebuild waits for the next tick instead of running inside the registry's broadcast.
		// Without a world there is no timer manager, and nothing is scheduled.
		World->GetTimerManager().SetTimerForNextTick(this, &AGX_CharacterCustomizationDummy::UpdateDummy);
	}
}

void AGX_CharacterCustomizationDummy::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
	Super::PostEditChangeProperty(PropertyChangedEvent);
	// Which property changed is not examined, so even an edit unrelated to the choices leads to a
	// full rebuild.
	UpdateDummy();
}

void AGX_CharacterCustomizationDummy::PreDuplicate()
{
	// Cleans up before the copy is made, so the duplicate does not start with generated pieces or
	// used assets taken from this actor.
	CleanupDummy();
	Super::PreDuplicate();
}

void AGX_CharacterCustomizationDummy::PostDuplicate(bool bDuplicateForPIE)
{
	Super::PostDuplicate(bDuplicateForPIE);
	// The copy does its own lookups here, which creates its own pieces and binds it, not the
	// source actor, to the assets.
	UpdateDummy();
}

void AGX_CharacterCustomizationDummy::BeginDestroy()
{
	// The registry outlives this actor, so the binding is removed before destruction continues;
	// the flag is reset to match.
	IAssetRegistry::Get().OnFilesLoaded().RemoveAll(this);
	bBoundToAssetRegistry = false;
	Super::BeginDestroy();
}
