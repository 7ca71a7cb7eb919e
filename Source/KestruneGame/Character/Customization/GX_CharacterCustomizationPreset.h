// UGX_CharacterCustomizationPreset: a named combination of a body, a main clothing piece and a hat.
// Game thread only.
#pragma once

#include "Engine/Assets/DataAsset.h"

class UGX_CharacterMeshCustomizationAsset;
class UGX_ClothingPieceCustomizationAsset;

class UGX_CharacterCustomizationPreset : public UDataAsset
{
	KCLASS_DECLARE(UGX_CharacterCustomizationPreset, UDataAsset)

public:
	UGX_CharacterCustomizationPreset() = default;

	UGX_CharacterMeshCustomizationAsset* CharacterMesh = nullptr;
	UGX_ClothingPieceCustomizationAsset* MainClothing = nullptr;
	UGX_ClothingPieceCustomizationAsset* Hat = nullptr;
};
