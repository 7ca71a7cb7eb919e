// UGX_ParameterCustomizationAsset: a set of material parameters (scalars and colours) put on the
// material of a slot's mesh.
// Game thread only.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Math/Color.h"
#include "KestruneGame/Character/Customization/GX_BaseCustomizationAsset.h"

class UGX_ParameterCustomizationAsset : public UGX_BaseCustomizationAsset
{
	KCLASS(UGX_ParameterCustomizationAsset, UGX_BaseCustomizationAsset,
		KPROPERTY(ScalarParameters, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(VectorParameters, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

public:
	UGX_ParameterCustomizationAsset() = default;

	TMap<FName, float> ScalarParameters;
	TMap<FName, FLinearColor> VectorParameters;
};
