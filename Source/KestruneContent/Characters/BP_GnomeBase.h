// BP_GnomeBase: the gnome characters' class: a character base that carries the customization component
// ("CustomizationComponent") of a customizable character. Content classes derive from it and name the
// gnome's data asset.
#pragma once

#include "KestruneGame/Character/GX_CharacterBase.h"

class UGX_CharacterCustomizationComponent;

class ABP_GnomeBase : public AGX_CharacterBase
{
	KCLASS_DECLARE(ABP_GnomeBase, AGX_CharacterBase)

public:
	ABP_GnomeBase();

	UGX_CharacterCustomizationComponent* CustomizationComponent = nullptr;
};
