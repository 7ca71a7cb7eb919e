#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"

#include "Engine/GameFramework/Actor.h"

KCLASS_DEFINE(UGX_SmartObjectComponent)
