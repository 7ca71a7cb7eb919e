// BP_CreatureBase: the class of AI-driven creatures: a character base that carries the navigation
// component ("NavigationComponent") through which other code moves it, and the navigation invoker
// ("NavigationInvoker") around which the engine navigation mesh is built. Content classes derive from
// it and name their kind's data asset.
#pragma once

#include "KestruneGame/Character/GX_CharacterBase.h"

class UKestruneNavigationComponent;
class UNavigationInvokerComponent;

class ABP_CreatureBase : public AGX_CharacterBase
{
	KCLASS_DECLARE(ABP_CreatureBase, AGX_CharacterBase)

public:
	ABP_CreatureBase();

	UKestruneNavigationComponent* NavigationComponent = nullptr;
	UNavigationInvokerComponent* NavigationInvoker = nullptr;
};
