// AGX_CharacterCustomizationDummy: an editor actor that assembles a customized character for preview:
// body, clothing, hat and hair with their material parameters, a face deformation and an animation, all
// chosen by name from the customization collections. Every property edit rebuilds it, and so does an
// edit of any customization asset it uses, or the asset registry finishing its first scan. The name
// properties take their drop-down lists from the Get*Names providers.
//
// Names that match nothing, options of the wrong class, assets that do not load and missing collections
// leave their part out (the body keeps the mesh it had); nothing is logged.
// Game thread only (the editor's main thread).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/Name.h"
#include "Engine/Animation/SkeletalMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/Customization/GX_BaseCustomizationAsset.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class UAnimationAsset;
class UAnimInstance;
class UGX_CharacterCustomizationCollection;
class UGX_CharacterCustomizationComponent;
class UGX_CharacterCustomizationPreset;
class UGX_ParameterCustomizationAsset;
class UGX_SkeletalMeshCustomizationAsset;

class AGX_CharacterCustomizationDummy : public AActor
{
	KCLASS_DECLARE(AGX_CharacterCustomizationDummy, AActor)

public:
	AGX_CharacterCustomizationDummy();

	UGX_CharacterCustomizationPreset* CustomizationData = nullptr;
	FName CharacterMesh;
	FName CharacterMeshParameters;
	FName CharacterMeshDeform;
	FName Clothing;
	FName ClothingParameters;
	FName Hat;
	FName HatParameters;
	FName Hair;
	FName HairParameters;
	EAnimationMode::Type AnimationMode = EAnimationMode::AnimationBlueprint;
	UAnimationAsset* AnimationToPlay = nullptr;
	TSubclassOf<UAnimInstance> AnimBlueprintClass;
	bool ShouldAnimateInEditor = true;

	// Editor buttons.
	void RefreshDummy() { UpdateDummy(); }
	// Marks the preset's package dirty and opens the editor's save prompt for it; the dummy's selection
	// is not written into the preset.
	void SaveToAsset();

	// The rebuild: cleanup, body, its parameters, clothing, hat, hair, then animation and deform.
	void UpdateDummy();

	// Options providers: None, then the names of every collection in collection order (duplicates kept).
	TArray<FName> GetCharacterMeshNames() const;
	TArray<FName> GetCharacterMeshParameterNames() const;
	TArray<FName> GetCharacterMeshDeformNames() const;
	TArray<FName> GetClothingNames() const;
	TArray<FName> GetClothingParameterNames() const;
	TArray<FName> GetHatNames() const;
	TArray<FName> GetHatParameterNames() const;
	TArray<FName> GetHairNames() const;
	TArray<FName> GetHairParameterNames() const;

	// Every "CustomizationCollection" primary asset, loaded, in the asset manager's order.
	static TArray<UGX_CharacterCustomizationCollection*> GetCustomizationCollections();

	USkeletalMeshComponent* GetMainMeshComponent() const { return MainMeshComponent; }
	UGX_CharacterCustomizationComponent* GetCustomizationComponent() const { return CustomizationComponent; }
	const TArray<USkeletalMeshComponent*>& GetGeneratedSkeletalMeshes() const { return GeneratedSkeletalMeshes; }
	TArray<UGX_BaseCustomizationAsset*> GetUsedAssets() const;

	void PostRegisterAllComponents() override;
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;
	void PreDuplicate() override;
	void PostDuplicate(bool bDuplicateForPIE) override;
	void BeginDestroy() override;

private:
	// The first collection's option of that name (slot ignored for deforms); binds the rebuild to its
	// asset-updated event and remembers it as used.
	UGX_BaseCustomizationAsset* GetCustomizationAsset(FName Name, FGameplayTag Slot, EGX_CustomizationAssetType AssetType);
	void CleanupDummy();
	void UpdateDummyAnimation();
	void UpdateDummyDeform();
	// A skeletal mesh component for a clothing, hat or hair option, attached to the main mesh at Socket
	// and posed by it; null for a null option.
	USkeletalMeshComponent* AddGeneratedMesh(const UGX_SkeletalMeshCustomizationAsset* Option, FName Socket);
	static void ApplyParametersToMesh(USkeletalMeshComponent* Mesh, const UGX_ParameterCustomizationAsset* ParameterAsset);
	void OnAssetRegistryFilesLoaded();

	USkeletalMeshComponent* MainMeshComponent = nullptr;
	TArray<USkeletalMeshComponent*> GeneratedSkeletalMeshes;
	UGX_CharacterCustomizationComponent* CustomizationComponent = nullptr;
	TArray<TWeakObjectPtr<UGX_BaseCustomizationAsset>> UsedAssets;
	bool bBoundToAssetRegistry = false;
};
