// UCameraComponentDataAsset: the camera settings of a character kind. The camera component binds
// InputActionLook; the offset curves and post-process materials are for the scripts that handle the
// component's InitializeDataAssetBP.
#pragma once

#include "KestruneGame/Character/CharacterComponentDataAsset.h"

class UCurveFloat;
class UInputAction;
class UMaterialInterface;

class UCameraComponentDataAsset : public UCharacterComponentDataAsset
{
	KCLASS_DECLARE(UCameraComponentDataAsset, UCharacterComponentDataAsset)

public:
	UCameraComponentDataAsset() = default;

	UInputAction* InputActionLook = nullptr;
	UCurveFloat* SideOffsetCurve = nullptr;
	UCurveFloat* HeightOffsetCurve = nullptr;
	UMaterialInterface* PPVignetteMaterial = nullptr;
	UMaterialInterface* PPXRayMaterial = nullptr;
};
