// UMaterialInstance: a material that takes its parent's parameters and overrides some of them.
// UMaterialInstanceConstant is its content form (JSON: "Parent" and the override lists); an instance's
// overrides must name parameters the base material has, and its parent chain may not loop, else the
// load fails with an error naming the asset.
//
// Game thread only.
#pragma once

#include "Engine/Assets/AssetDataCheck.h"
#include "Core/Containers/Array.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/UObject/Class.h"
#include "Engine/Materials/MaterialInterface.h"
#include "Engine/Materials/Texture.h"

struct FScalarParameterValue
{
	KSTRUCT(FScalarParameterValue, KPROPERTY(ParameterName, CPF_Edit), KPROPERTY(ParameterValue, CPF_Edit))
	bool operator==(const FScalarParameterValue&) const = default;

	FName ParameterName;
	float ParameterValue = 0.f;
};

struct FVectorParameterValue
{
	KSTRUCT(FVectorParameterValue, KPROPERTY(ParameterName, CPF_Edit), KPROPERTY(ParameterValue, CPF_Edit))
	bool operator==(const FVectorParameterValue&) const = default;

	FName ParameterName;
	FLinearColor ParameterValue;
};

struct FTextureParameterValue
{
	KSTRUCT(FTextureParameterValue, KPROPERTY(ParameterName, CPF_Edit), KPROPERTY(ParameterValue, CPF_Edit))
	bool operator==(const FTextureParameterValue&) const = default;

	FName ParameterName;
	UTexture* ParameterValue = nullptr;
};

class UMaterialInstance : public UMaterialInterface
{
	KCLASS(UMaterialInstance, UMaterialInterface, KCLASS_PACKAGE("Engine"), KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(Parent, CPF_Edit),
		KPROPERTY(ScalarParameterValues, CPF_Edit), KPROPERTY(VectorParameterValues, CPF_Edit),
		KPROPERTY(TextureParameterValues, CPF_Edit))

public:
	UMaterialInterface* Parent = nullptr;
	TArray<FScalarParameterValue> ScalarParameterValues;
	TArray<FVectorParameterValue> VectorParameterValues;
	TArray<FTextureParameterValue> TextureParameterValues;

	UMaterialInterface* GetParent() const { return Parent; }
	using UMaterialInterface::GetMaterial;
	UMaterial* GetMaterial() override;
	bool GetScalarParameterValue(FName ParameterName, float& OutValue) const override;
	bool GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const override;
	bool GetTextureParameterValue(FName ParameterName, UTexture*& OutValue) const override;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Why the loaded data cannot be used (false with OutError), for IsDataValid.
	bool CheckData(FString& OutError) const;
};

class UMaterialInstanceConstant : public UMaterialInstance
{
	KCLASS(UMaterialInstanceConstant, UMaterialInstance, KCLASS_PACKAGE("Engine"))
};
