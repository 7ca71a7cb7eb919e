// BP_GnomeBase: the gnome characters' class: a character base that carries the customization component
// ("CustomizationComponent") of a customizable character, the walk component ("WalkComponent"), the
// identity ("IdentityComponent"), the revel membership ("RevelMemberComponent"), the look input ("KestruneCamera") and the camera: a spring arm
// ("CameraBoom") on the capsule that follows the control rotation, with the view camera ("FollowCamera")
// at its end. Content classes derive from it and name the gnome's data asset.
#pragma once

#include "KestruneGame/Character/GX_CharacterBase.h"

class UCameraComponent;
class UGX_CharacterCustomizationComponent;
class UGX_OrvelIdentityComponent;
class UGX_RevelMemberComponent;
class UKestruneCameraComponent;
class UKestruneSpringArmComponent;
class UKestruneWalkComponent;

class ABP_GnomeBase : public AGX_CharacterBase
{
	KCLASS_DECLARE(ABP_GnomeBase, AGX_CharacterBase)

public:
	ABP_GnomeBase();

	UGX_OrvelIdentityComponent* IdentityComponent = nullptr;
	UGX_RevelMemberComponent* RevelMemberComponent = nullptr;
	UGX_CharacterCustomizationComponent* CustomizationComponent = nullptr;
	UKestruneWalkComponent* WalkComponent = nullptr;
	UKestruneCameraComponent* KestruneCamera = nullptr;
	UKestruneSpringArmComponent* CameraBoom = nullptr;
	UCameraComponent* FollowCamera = nullptr;
};
