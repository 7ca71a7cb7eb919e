// BP_CreatureBase: the class of AI-driven creatures: a character base that carries the navigation
// component ("NavigationComponent") through which other code moves it. Content classes derive from it
// and name their kind's data asset.
#pragma once

#include "KestruneGame/Character/GX_CharacterBase.h"

class UKestruneNavigationComponent;

class ABP_CreatureBase : public AGX_CharacterBase
{
	KCLASS_DECLARE(ABP_CreatureBase, AGX_CharacterBase)

public:
	ABP_CreatureBase();

	UKestruneNavigationComponent* NavigationComponent = nullptr;
};
