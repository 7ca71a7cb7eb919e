// The customization options that show a skeletal mesh. The abstract base holds the mesh; each kind is
// its own class: body meshes, clothing pieces (hats too) and hair styles.
// Validation: a mesh that is named must load as a skeletal mesh.
// Game thread only.
#pragma once

#include "KestruneGame/Character/Customization/GX_BaseCustomizationAsset.h"
#include "Object/UObject/SoftObjectPtr.h"

class USkeletalMesh;

class UGX_SkeletalMeshCustomizationAsset : public UGX_BaseCustomizationAsset
{
	KCLASS_DECLARE(UGX_SkeletalMeshCustomizationAsset, UGX_BaseCustomizationAsset)

public:
	UGX_SkeletalMeshCustomizationAsset() = default;

	TSoftObjectPtr<USkeletalMesh> SkeletalMesh;

	// The mesh, loaded now; null when none is named or it does not load as a skeletal mesh.
	USkeletalMesh* LoadSkeletalMesh() const;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;
};

class UGX_CharacterMeshCustomizationAsset : public UGX_SkeletalMeshCustomizationAsset
{
	KCLASS(UGX_CharacterMeshCustomizationAsset, UGX_SkeletalMeshCustomizationAsset)

public:
	UGX_CharacterMeshCustomizationAsset() = default;
};

class UGX_ClothingPieceCustomizationAsset : public UGX_SkeletalMeshCustomizationAsset
{
	KCLASS(UGX_ClothingPieceCustomizationAsset, UGX_SkeletalMeshCustomizationAsset)

public:
	UGX_ClothingPieceCustomizationAsset() = default;
};

class UGX_HairStyleCustomizationAsset : public UGX_SkeletalMeshCustomizationAsset
{
	KCLASS(UGX_HairStyleCustomizationAsset, UGX_SkeletalMeshCustomizationAsset)

public:
	UGX_HairStyleCustomizationAsset() = default;
};
