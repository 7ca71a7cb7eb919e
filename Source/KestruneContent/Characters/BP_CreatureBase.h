// BP_CreatureBase: the class of AI-driven creatures: a character base that carries the navigation
// component ("NavigationComponent") through which other code moves it, the navigation invoker
// ("NavigationInvoker") around which the engine navigation mesh is built, the identity
// ("IdentityComponent") and the revel membership ("RevelMemberComponent"). Content classes derive from
// it and name their kind's data asset.
#pragma once

#include "KestruneGame/Character/GX_CharacterBase.h"

class UGX_OrvelIdentityComponent;
class UGX_RevelMemberComponent;
class UKestruneNavigationComponent;
class UNavigationInvokerComponent;

class ABP_CreatureBase : public AGX_CharacterBase
{
	KCLASS_DECLARE(ABP_CreatureBase, AGX_CharacterBase)

public:
	ABP_CreatureBase();

	UGX_OrvelIdentityComponent* IdentityComponent = nullptr;
	UGX_RevelMemberComponent* RevelMemberComponent = nullptr;
	UKestruneNavigationComponent* NavigationComponent = nullptr;
	UNavigationInvokerComponent* NavigationInvoker = nullptr;
};
