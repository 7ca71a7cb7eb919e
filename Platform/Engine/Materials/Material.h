// UMaterial: a base material as content (JSON): its parameters by name with their default values,
// scalar, vector (linear colour) and texture, e.g.
//     { "$Class": "Material", "ScalarParameters": { "Roughness": 0.5 },
//       "VectorParameters": { "Tint": { "R": 1, "G": 0, "B": 0, "A": 1 } },
//       "TextureParameters": { "Albedo": "/Game/Textures/T_Bark.T_Bark" } }
// A loaded material whose parameter values are not finite, or whose one name is used by two kinds,
// fails to load with an error naming the asset.
// Leaves out: the material graph, blend modes and shading models (no shading, no pixels).
//
// Game thread only.
#pragma once

#include "Engine/Assets/AssetDataCheck.h"
#include "Core/Containers/Map.h"
#include "Engine/Materials/MaterialInterface.h"
#include "Engine/Materials/Texture.h"

class UMaterial : public UMaterialInterface
{
	KCLASS(UMaterial, UMaterialInterface, KCLASS_PACKAGE("Engine"), KPROPERTY(ScalarParameters, CPF_Edit), KPROPERTY(VectorParameters, CPF_Edit),
		KPROPERTY(TextureParameters, CPF_Edit))

public:
	TMap<FName, float> ScalarParameters;
	TMap<FName, FLinearColor> VectorParameters;
	TMap<FName, UTexture*> TextureParameters;

	using UMaterialInterface::GetMaterial;
	UMaterial* GetMaterial() override { return this; }
	bool GetScalarParameterValue(FName ParameterName, float& OutValue) const override;
	bool GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const override;
	bool GetTextureParameterValue(FName ParameterName, UTexture*& OutValue) const override;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Why the loaded data cannot be used (false with OutError), for IsDataValid.
	bool CheckData(FString& OutError) const;
};
